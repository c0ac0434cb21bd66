.pragma library

// The store library for QML: Redux 3.6.0 and immutability-helper 2.0.0
// (bundled from npm at build time) plus the glue that mirrors the state
// into QML objects.
Qt.include("signalproxymiddleware.js");
Qt.include("syncmiddleware.js");
Qt.include("redux.js");
Qt.include("immutabilityhelper.js");

var createStore = Redux.createStore;
var combineReducers = Redux.combineReducers;
var bindActionCreators = Redux.bindActionCreators;
var applyMiddleware = Redux.applyMiddleware;
var compose = Redux.compose;

var update = ImmutabilityHelper.newContext();

// A reducer that handles the action types that are own keys of `table`.
function mapReducers(table) {
    return function (state, action) {
        if (table.hasOwnProperty(action.type))
            return table[action.type](state, action);
        return state;
    };
}

// A reducer that passes the state through every reducer of the list.
function chainReducers(reducers) {
    return function (state, action) {
        for (var i in reducers)
            state = reducers[i](state, action);
        return state;
    };
}

// Deep merge of the sources into the target; merge({}, x) is a deep copy.
function merge(target) {
    for (var s = 1; s < arguments.length; s++) {
        var source = arguments[s];
        if (source === undefined || source === null)
            continue;
        for (var p in source) {
            var v = source[p];
            if (Array.isArray(v)) {
                target[p] = v.map(function (element) {
                    return typeof element === "object" ? merge({}, element) : element;
                });
            } else if (typeof v === "object") {
                var current = target[p];
                if (current === undefined || current === null)
                    current = {};
                target[p] = merge(current, v);
            } else {
                target[p] = v;
            }
        }
    }
    return target;
}
