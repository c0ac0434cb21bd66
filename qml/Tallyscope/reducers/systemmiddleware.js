.pragma library
.import Tallyscope.system 1.0 as System
.import "../actions/actiontypes.js" as ActionTypes
.import "../constants/constants.js" as Constants

// Window operations of the frameless main window, the application's end,
// the About signal, and a guard that logs errors of the later stages.

// The frameless window does not repaint reliably after a state or geometry
// change, so it is asked to repaint a few times while the change settles.
var repaintDelays = [200, 400, 600, 800];

// QWindow::Windowed: neither minimised, maximised nor full screen.
var windowedVisibility = 2;

var geometryNames = ["width", "height", "x", "y"];

function forceRepaints(window) {
    if (!window)
        return;
    for (var i = 0; i < repaintDelays.length; i++)
        System.WindowHelper.requestUpdate(window, repaintDelays[i]);
}

function updateWindowStatus(window, ops) {
    if (window) {
        if (ops === Constants.windowCloseOps)
            window.close();
        else if (ops === Constants.windowMinimizeOps)
            window.showMinimized();
        else if (ops === Constants.windowToggleOps) {
            if (window.visibility === windowedVisibility)
                window.showMaximized();
            else
                window.showNormal();
        }
    }
    forceRepaints(window);
}

function resizeWindow(window, geom) {
    if (window && geom) {
        for (var i = 0; i < geometryNames.length; i++) {
            var name = geometryNames[i];
            if (geom.hasOwnProperty(name))
                window[name] = geom[name];
        }
    }
    forceRepaints(window);
}

// "file:line:text"; a thrown value that is not an error object has no
// location, so only its text is meaningful then.
function describeError(error) {
    if (error !== null && typeof error === "object" && error.message !== undefined)
        return [error.fileName, error.lineNumber, error.message].join(":");
    return [undefined, undefined, String(error)].join(":");
}

function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {
            return function (action) {
                if (action.type === ActionTypes.updateWindowStatus) {
                    updateWindowStatus(ObjectStore.window, action.ops);
                    return;
                }
                if (action.type === ActionTypes.resizeWindow) {
                    resizeWindow(ObjectStore.window, action.geom);
                    return;
                }

                try {
                    next(action);
                } catch (error) {
                    console.warn(describeError(error));
                }

                // Quit and About happen even when a later stage failed.
                if (action.type === ActionTypes.quitApp)
                    Qt.quit();
                else if (action.type === ActionTypes.showAboutDialog)
                    provider.showAboutDialog();
            };
        };
    };
}
