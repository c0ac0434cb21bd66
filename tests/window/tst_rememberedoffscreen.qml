import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Qt.labs.settings 1.0
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// A window remembered on a screen that has gone, larger than the screen
// there is now, and maximised: it comes back maximised on the screen there
// is, never out of reach, and restores to a size that fits.
TestCase {
    name: "RememberedOffScreen"
    when: program.ready

    ProgramWindow {
        id: program
        manualBoot: true
        keepSettings: true
    }

    Settings { id: windowSettings; category: "Window" }

    Component.onCompleted: {
        ProgramHost.forgetRememberedSettings();
        windowSettings.setValue("x", 5000);
        windowSettings.setValue("y", 4000);
        windowSettings.setValue("width", 3000);
        windowSettings.setValue("height", 2000);
        windowSettings.setValue("maximized", true);
        program.boot();
    }

    function test_comesBackWithinReach() {
        var w = program.window;
        tryCompare(w, "visibility", Window.Maximized);
        program.find("titleBarMaximizeButton").clicked();
        tryCompare(w, "visibility", Window.Windowed);
        var screen = Qt.application.screens[0];
        verify(w.width <= screen.width && w.height <= screen.height, w.width + " x " + w.height);
        verify(w.width >= 1024 && w.height >= 768);
        verify(w.x < screen.virtualX + screen.width - 60 && w.y < screen.virtualY + screen.height - 20,
               w.x + ", " + w.y);
    }
}
