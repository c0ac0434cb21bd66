// Calls the proxy's signal of the same name as the action's type, with the
// action's `arguments`, after the rest of the chain has handled the action.
function signalProxyMiddleware(proxy) {
    var signals = {};
    for (var name in proxy) {
        if (typeof proxy[name] !== "function" || name.length === 0)
            continue;
        var handler = "on" + name.charAt(0).toUpperCase() + name.slice(1);
        if (typeof proxy[handler] === "object")
            signals[name] = true;
    }

    return function (store) {
        return function (next) {
            return function (action) {
                next(action);
                if (signals.hasOwnProperty(action.type))
                    proxy[action.type].apply(proxy, action.arguments || []);
            };
        };
    };
}
