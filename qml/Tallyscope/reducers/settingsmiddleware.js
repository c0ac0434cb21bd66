.pragma library
.import Backpressure 1.0 as Backpressure
.import "../actions/actiontypes.js" as ActionTypes
.import "../constants/constants.js" as Constants
.import "app.js" as App

// Remembers between runs what the user set up: the display preferences and
// the window's size, place and maximised state. The preferences are stored
// as they change; the window's geometry when it is maximised or restored
// through the title bar, resized through the frame, moved (by its title bar
// or by the window manager), and when the program ends. Everything comes
// back when the program starts.

// QWindow::Windowed and QWindow::Maximized.
var windowedVisibility = 2;
var maximizedVisibility = 4;

// Settings files give back "true" and "false" as text.
function asBool(value) {
    return value === true || value === "true";
}

function storedNumber(settings, key) {
    var value = settings.value(key, "");
    if (value === "" || value === undefined || value === null)
        return NaN;
    return Number(value);
}

// The screen the point lies on, null when none: a window placed on a
// screen that has since gone would be out of reach.
function screenAt(x, y) {
    var screens = Qt.application.screens;
    for (var i = 0; i < screens.length; i++) {
        var s = screens[i];
        if (x >= s.virtualX && x < s.virtualX + s.width && y >= s.virtualY && y < s.virtualY + s.height)
            return s;
    }
    return null;
}

// `preferences` and `windowSettings`: settings objects (value, setValue) of
// their own groups.
function create(provider, ObjectStore, preferences, windowSettings) {
    return function (store) {
        return function (next) {

            function restorePreferences() {
                if (!preferences)
                    return;
                var keys = App.preferenceKeys;
                for (var i = 0; i < keys.length; i++) {
                    var stored = preferences.value(keys[i], "");
                    if (stored === "" || stored === undefined || stored === null)
                        continue;
                    var value = asBool(stored);
                    if (value !== store.getState()[keys[i]])
                        next({ type: ActionTypes.setVideoPreference, preference: keys[i], value: value });
                }
            }

            function restoreWindow() {
                var window = ObjectStore.window;
                if (!windowSettings || !window)
                    return;
                var width = storedNumber(windowSettings, "width");
                var height = storedNumber(windowSettings, "height");
                var x = storedNumber(windowSettings, "x");
                var y = storedNumber(windowSettings, "y");
                // Read before the resize below stores the window anew.
                var maximized = asBool(windowSettings.value("maximized", false));
                var geom = {};
                // The title bar must be within reach.
                var screen = isFinite(x) && isFinite(y) ? screenAt(x + 60, y + 20) : null;
                if (screen) {
                    geom.x = x;
                    geom.y = y;
                }
                // No larger than the screen it comes back on (a smaller one
                // than it was stored on, say), no smaller than the minimum.
                screen = screen || Qt.application.screens[0];
                if (width > 0 && height > 0) {
                    geom.width = Math.max(screen ? Math.min(width, screen.width) : width, window.minimumWidth);
                    geom.height = Math.max(screen ? Math.min(height, screen.height) : height, window.minimumHeight);
                }
                if (Object.keys(geom).length > 0)
                    store.dispatch({ type: ActionTypes.resizeWindow, geom: geom });
                if (maximized)
                    maximizeWhenShown(window);
            }

            // A window maximised before it is on the screen may come up
            // windowed (X11 without a window manager), so it waits for its
            // first frame.
            function maximizeWhenShown(window) {
                var done = false;
                function maximize() {
                    if (done)
                        return;
                    done = true;
                    window.frameSwapped.disconnect(maximize);
                    if (window.visibility === windowedVisibility)
                        store.dispatch({ type: ActionTypes.updateWindowStatus, ops: Constants.windowToggleOps });
                }
                window.frameSwapped.connect(maximize);
            }

            // The geometry of a windowed window only: a maximised one has the
            // screen's, and restoring must bring back the size it had before.
            function rememberWindow() {
                var window = ObjectStore.window;
                if (!windowSettings || !window)
                    return;
                if (window.visibility === windowedVisibility) {
                    windowSettings.setValue("x", window.x);
                    windowSettings.setValue("y", window.y);
                    windowSettings.setValue("width", window.width);
                    windowSettings.setValue("height", window.height);
                    windowSettings.setValue("maximized", false);
                } else if (window.visibility === maximizedVisibility) {
                    windowSettings.setValue("maximized", true);
                }
            }

            // A move changes the place at every step of the drag, and its
            // end is not told (the window manager may do it): the place is
            // stored once it has been still for a moment, not at quit only,
            // which a crash or a power cut never reaches.
            var moveSettleMs = 500;
            var moveTimer = null;

            function moved() {
                if (moveTimer !== null)
                    Backpressure.Backpressure.clearTimeout(moveTimer);
                moveTimer = Backpressure.Backpressure.setTimeout(null, moveSettleMs, function () {
                    moveTimer = null;
                    rememberWindow();
                });
            }

            function watchMoves() {
                var window = ObjectStore.window;
                if (!windowSettings || !window)
                    return;
                window.xChanged.connect(moved);
                window.yChanged.connect(moved);
            }

            return function (action) {
                switch (action.type) {
                case ActionTypes.updateWindowStatus:
                    // Before a maximise, while the window still has its own size.
                    if (action.ops === Constants.windowToggleOps)
                        rememberWindow();
                    next(action);
                    if (action.ops === Constants.windowToggleOps)
                        rememberWindow();
                    break;
                case ActionTypes.quitApp:
                    rememberWindow();
                    next(action);
                    break;
                case ActionTypes.resizeWindow:
                    next(action);
                    rememberWindow();
                    break;
                case ActionTypes.setVideoPreference:
                    next(action);
                    if (preferences && App.preferenceKeys.indexOf(action.preference) >= 0)
                        preferences.setValue(action.preference, store.getState()[action.preference]);
                    break;
                case ActionTypes.startApp:
                    next(action);
                    restorePreferences();
                    restoreWindow();
                    watchMoves();
                    break;
                default:
                    next(action);
                }
            };
        };
    };
}
