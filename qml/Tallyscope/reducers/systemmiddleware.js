.pragma library

// Ends the application once quitApp has passed the chain.
function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {
            return function (action) {
                next(action);
                if (action.type === "quitApp")
                    Qt.quit();
            };
        };
    };
}
