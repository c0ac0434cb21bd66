import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Qt.labs.settings 1.0
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// What the user set up comes back on the next start: the display switches
// and the window's size and place, stored under the program's own settings.
// Settings of an earlier run are written before this program starts; then
// the changes made here with the mouse are found stored.
TestCase {
    name: "Remembered"
    when: program.ready

    ProgramWindow {
        id: program
        manualBoot: true
        keepSettings: true
    }

    // The same groups as the program's, as another run would read them.
    Settings { id: preferences; category: "Preferences" }
    Settings { id: windowSettings; category: "Window" }

    Component.onCompleted: {
        ProgramHost.forgetRememberedSettings();
        preferences.setValue("preferenceAnalyticRulesVisible", false);
        preferences.setValue("preferenceObjectIdVisible", true);
        windowSettings.setValue("x", 120);
        windowSettings.setValue("y", 90);
        windowSettings.setValue("width", 1100);
        windowSettings.setValue("height", 800);
        windowSettings.setValue("maximized", false);
        program.boot();
    }

    function stored(settings, key) {
        return String(settings.value(key, ""));
    }

    function test_1_anEarlierRunsSettingsComeBack() {
        compare(StoreProvider.preferenceAnalyticRulesVisible, false);
        compare(StoreProvider.preferenceObjectIdVisible, true);
        compare(StoreProvider.preferenceDirectionVisible, false);
        var w = program.window;
        tryCompare(w, "width", 1100);
        tryCompare(w, "height", 800);
        tryCompare(w, "x", 120);
        tryCompare(w, "y", 90);
        compare(w.visibility, Window.Windowed);
    }

    function test_2_switchesAreStoredAsTheyChange() {
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "2", "--fps", "5", "--size", "64x48",
                                                     "--start", "2017-07-18T10:00:00Z"]);
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);

        mouseClick(program.find("propertiesButton"));
        var overlay = program.find("videoControlOverlay");
        tryCompare(overlay, "visible", true);
        // The switches show what came back.
        compare(program.find("switch_preferenceAnalyticRulesVisible").checked, false);
        compare(program.find("switch_preferenceObjectIdVisible").checked, true);

        var positions = program.find("switch_preferencePositionVisible");
        mouseClick(positions, positions.width - 27, positions.height / 2);
        compare(StoreProvider.preferencePositionVisible, true);
        tryVerify(function () { return stored(preferences, "preferencePositionVisible") === "true"; });
        var id = program.find("switch_preferenceObjectIdVisible");
        mouseClick(id, id.width - 27, id.height / 2);
        tryVerify(function () { return stored(preferences, "preferenceObjectIdVisible") === "false"; });
        mouseClick(program.find("propertiesButton"));
    }

    // A resize through the frame and a maximise through the title bar are
    // stored; a maximised window keeps its own size stored for the restore.
    function test_3_windowGeometryIsStored() {
        var sensor = program.find("frameSensor");
        var w = program.window;
        mousePress(sensor, w.width - 2, 300);
        mouseMove(sensor, w.width - 2 + 60, 300, -1, Qt.LeftButton);
        mouseRelease(sensor, w.width - 2 + 60, 300);
        tryCompare(w, "width", 1160);
        tryVerify(function () { return stored(windowSettings, "width") === "1160"; });
        compare(stored(windowSettings, "x"), "120");

        var maximize = program.find("titleBarMaximizeButton");
        mouseClick(maximize);
        tryCompare(w, "visibility", Window.Maximized);
        tryVerify(function () { return stored(windowSettings, "maximized") === "true"; });
        compare(stored(windowSettings, "width"), "1160");
        compare(stored(windowSettings, "height"), "800");

        mouseClick(maximize);
        tryCompare(w, "visibility", Window.Windowed);
        tryVerify(function () { return stored(windowSettings, "maximized") === "false"; });
        tryCompare(w, "width", 1160);
    }

    // A drag by the title bar is stored when the window comes to rest, not
    // only when the program ends (a crash never gets there).
    function test_4_aMovedWindowsPlaceIsStored() {
        var sensor = program.find("frameSensor");
        var w = program.window;
        var x = w.x;
        var y = w.y;
        // The pointer moves on the screen in steps; the window follows, so
        // in the window's own coordinates it is where the window left it.
        mousePress(sensor, 600, 20);
        for (var step = 1; step <= 5; step++)
            mouseMove(sensor, 600 + 8 * step - (w.x - x), 20 + 6 * step - (w.y - y), -1, Qt.LeftButton);
        mouseRelease(sensor, 600, 20);
        tryCompare(w, "x", x + 40);
        tryCompare(w, "y", y + 30);
        tryVerify(function () { return stored(windowSettings, "x") === String(x + 40); }, 3000);
        compare(stored(windowSettings, "y"), String(y + 30));
        compare(stored(windowSettings, "width"), String(w.width));
        compare(stored(windowSettings, "maximized"), "false");
    }
}
