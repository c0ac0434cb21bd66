import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// The window over a whole 1920 x 1080 screen: a long title fits whole, the
// display switches stay in one column, and the main states are pictured.
TestCase {
    name: "FullHd"
    when: program.ready

    ProgramWindow { id: program }

    readonly property string longName: "entrance-north-door-camera-03-continuous-recording-of-the-whole-afternoon-shift-from-twelve-to-six-2017-07-18.mp4"

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 900);
        wait(300);
        waitForRendering(program.window.contentItem);
        program.shot("fullhd-" + name);
    }

    function initTestCase() {
        compare([Screen.width, Screen.height], [1920, 1080]);
        Actions.resizeWindow({ x: 0, y: 0, width: 1920, height: 1080 });
        tryCompare(program.window, "width", 1920);
        tryCompare(program.window, "height", 1080);
        tryCompare(program.find("frameSensor"), "height", 1080);
    }

    function test_1_noVideo() {
        picture("no-video");
    }

    function test_2_videoLoaded() {
        var first = SampleFiles.generate(longName, ["--duration", "30", "--fps", "5", "--size", "640x480",
                                                    "--preset", "ultrafast", "--start", "2017-07-18T08:00:00Z"]);
        var second = SampleFiles.generate("later.mp4", ["--duration", "30", "--fps", "5", "--size", "640x480",
                                                        "--preset", "ultrafast", "--seed", "2",
                                                        "--start", "2017-07-18T09:00:00Z"]);
        DialogDriver.choose([second, first]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
        tryCompare(StoreProvider, "videoLoading", false, 30000);
        var title = program.find("titleBarTitle");
        compare(title.text, longName);
        verify(!title.truncated);
        Actions.jumpToVideoPlayTime(12);
        tryVerify(function () { return StoreProvider.videoCurrentSeqNum === 12; }, 10000);
        picture("video");
    }

    function test_3_switches() {
        mouseClick(program.find("propertiesButton"));
        var overlay = program.find("videoControlOverlay");
        tryCompare(overlay, "visible", true);
        // Room enough for one column.
        compare(program.find("sceneList").x, 0);
        verify(overlay.height <= program.find("videoPlayerPanel").height);
        picture("switches");
        mouseClick(program.find("propertiesButton"));
        tryCompare(overlay, "visible", false);
    }

    function test_4_dialog() {
        mouseClick(program.find("titleBarHotkeyButton"));
        var dialog = program.panel.dialogs.hotkeyDialog;
        tryCompare(dialog, "opened", true);
        picture("hotkey-dialog");
        keyClick(Qt.Key_Escape);
        tryCompare(dialog, "visible", false);
    }

    function test_5_dragOver() {
        var clip = SampleFiles.generate("dragged.mp4", ["--duration", "2", "--fps", "5", "--size", "64x48"]);
        verify(FileDrop.hover(program.window, 900, 400, [clip]));
        picture("drag-over");
        FileDrop.leave(program.window);
    }
}
