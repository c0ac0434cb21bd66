// Mirrors the state into a QML object: after the reducer has run, every
// changed top-level key that the provider declares is written into it.

var qtObjectPattern = /^[a-zA-Z0-9_]*\(0x[0-9a-fA-F]*\)$/;

function isQtObject(value) {
    return value !== null && typeof value === "object" && qtObjectPattern.test(String(value));
}

// undefined when nothing changed, a change set for objects, else v2 itself.
// Arrays are never compared element by element: a new array is a change.
function diff(v1, v2) {
    if (v1 === v2)
        return undefined;
    if (v1 !== null && v2 !== null && typeof v1 === "object" && typeof v2 === "object"
            && !Array.isArray(v2)) {
        // Object.keys rather than for-in: for-in leaves string garbage that
        // made the collector run every few frames on a large state.
        var changes = {};
        var keys = Object.keys(v2);
        for (var k = 0; k < keys.length; k++) {
            var key = keys[k];
            var change = diff(v1[key], v2[key]);
            if (change !== undefined)
                changes[key] = change;
        }
        return changes;
    }
    return v2;
}

// `source`, when given, is the new value that `changes` came from: a
// property that is no QML object gets its whole new value from it, as a
// change set alone would leave out the keys that kept their values.
function patch(dest, changes, source) {
    if (dest === undefined || changes === undefined)
        return dest;
    for (var i in changes) {
        if (!dest.hasOwnProperty(i))
            continue;
        var value = changes[i];
        if (value !== null && typeof value === "object" && !Array.isArray(value)
                && isQtObject(dest[i])) {
            patch(dest[i], value, source === undefined ? undefined : source[i]);
        } else {
            dest[i] = source === undefined ? value : source[i];
        }
    }
    return dest;
}

function syncMiddleware(provider) {
    return function (store) {
        return function (next) {
            return function (action) {
                var previous = store.getState();
                next(action);
                var state = store.getState();
                patch(provider, diff(previous, state), state);
            };
        };
    };
}
