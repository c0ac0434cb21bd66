.pragma library

// Hands every action on unchanged.
function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {
            return function (action) {
                next(action);
            };
        };
    };
}
