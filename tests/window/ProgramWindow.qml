import QtQuick 2.9
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The real program inside a QML test: loads the program's root document from
// the resources, so the test drives the real MainWindow with the real store
// chain, dialogs and playback cell, exactly as the program boots them.
//
// Use (one program per test file: StoreProvider and ObjectStore are the
// engine's singletons, so the program cannot be loaded twice in one file):
//
//     import "../window"                  // from another test folder
//     TestCase {
//         when: program.ready             // window shown, active, store built
//         ProgramWindow { id: program }
//         function test_something() {
//             var button = program.find("titleBarHotkeyButton");
//             mouseClick(button);         // real events on the real window
//             program.shot("hotkey-dialog");   // <COUNTPROOF_SHOT_DIR>/hotkey-dialog.png
//             var image = grabImage(program.window.contentItem);  // pixels
//         }
//     }
//
// - `window`: the MainWindow (ObjectStore.window); `panel`: its MainPanel.
// - `find(objectName[, root])`: the first object below `root` (default: the
//   window) with that objectName, popups and their content included; null
//   when there is none.
// - `shot(name)`: saves what the window shows now as <name>.png into the
//   folder of COUNTPROOF_SHOT_DIR and returns its path.
// - `startupFiles`: set it where the fixture is declared to start the
//   program as `countproof FILE...` does.
// - `place(x, y)`: puts the window, windowed, at a known spot of the screen.
// - `manualBoot`: set it where the fixture is declared to start the program
//   only when the test calls `boot()`; `keepSettings` keeps the settings
//   that earlier programs remembered (otherwise each starts afresh).
// - `activate()`: asks for the main window to become the active window and
//   tells whether it is; `tryVerify(program.activate)` before key events.
// Keyboard events of TestCase go to the focus window; the fixture activates
// the main window before it reports ready, but a native file dialog that
// closes leaves no window active under Xvfb.
Item {
    id: program

    readonly property var window: ObjectStore.window
    readonly property var panel: window ? window.mainPanel : null
    // Once true it stays true. Also true when the document failed to load,
    // so that the tests start and fail on the missing window instead of
    // waiting for it.
    readonly property bool ready: loadFailed || booted
    readonly property bool loadFailed: loader.status === Loader.Error
                                       || (loader.status === Loader.Ready && loader.item === null)

    // The recordings the program gets on its command line (local paths).
    property var startupFiles: []

    property bool booted: false
    property bool storeBuilt: false
    property bool framed: false

    // Keep what earlier programs of this test folder remembered (window
    // geometry, preferences) instead of starting as on a first run; then
    // the test may also write settings of its own before `boot()`.
    property bool keepSettings: false
    property bool manualBoot: false

    function boot() {
        if (!keepSettings)
            ProgramHost.forgetRememberedSettings();
        loader.source = "qrc:/Tallyscope/main.qml";
    }

    Component.onCompleted: {
        if (!manualBoot)
            boot();
    }

    Loader {
        id: loader
        onLoaded: {
            ProgramHost.finishLoading();
            // What the host does with the program's arguments.
            if (program.startupFiles.length > 0)
                item.startupFiles = program.startupFiles;
        }
    }

    // The boot sets Actions.dispatch once it has built the store and then
    // dispatches startApp; the test starts one event-loop turn later.
    Connections {
        target: Actions
        function onDispatchChanged() {
            Qt.callLater(function () { program.storeBuilt = true; });
        }
    }

    Connections {
        target: program.window
        ignoreUnknownSignals: true
        function onFrameSwapped() {
            if (!program.framed) {
                program.framed = true;
                program.window.requestActivate();
            }
        }
    }

    Timer {
        interval: 20
        repeat: true
        running: !program.booted
        onTriggered: {
            if (program.storeBuilt && program.framed && program.window !== null && program.window.active)
                program.booted = true;
        }
    }

    function find(objectName, root) {
        var visited = [];
        function walk(object) {
            if (!object || visited.indexOf(object) >= 0)
                return null;
            visited.push(object);
            if (object.objectName === objectName)
                return object;
            var lists = [object.data, object.contentItem, object.item];
            for (var i = 0; i < lists.length; i++) {
                var value = lists[i];
                if (!value)
                    continue;
                if (value.length !== undefined && typeof value !== "string") {
                    for (var j = 0; j < value.length; j++) {
                        var found = walk(value[j]);
                        if (found)
                            return found;
                    }
                } else {
                    var inner = walk(value);
                    if (inner)
                        return inner;
                }
            }
            return null;
        }
        return walk(root || window);
    }

    function shot(name) {
        return WindowShots.save(window, name);
    }

    function activate() {
        if (!window.active)
            window.requestActivate();
        return window.active;
    }

    function place(x, y) {
        window.showNormal();
        window.x = x;
        window.y = y;
    }
}
