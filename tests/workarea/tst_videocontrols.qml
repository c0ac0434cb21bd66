import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// The controls of the video in the real window with a generated recording
// loaded: the play/pause throttle shared by the space key and the button,
// clicks on the video and on the display-switch panel, the speed control and
// its keys, and the display switches bound both ways to the state.
TestCase {
    name: "VideoControls"
    when: program.ready

    ProgramWindow { id: program }
    WorkAreaProbe { id: probe }

    function initTestCase() {
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "20", "--fps", "10", "--size", "160x120",
                                                     "--preset", "ultrafast",
                                                     "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        probe.install();
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
    }

    // The pointer on a blank spot, so that no hover look is in a picture.
    function picture(name) {
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        program.shot(name);
    }

    function keys() {
        tryVerify(program.activate);
    }

    // Lets the throttle's window of earlier presses run out.
    function throttleExpired() {
        wait(250);
    }

    function test_playPauseIsThrottled() {
        keys();
        throttleExpired();
        probe.clear();
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Space);
        compare(probe.count("playPauseVideo"), 1);
        compare(StoreProvider.videoStatus, "Playing");

        throttleExpired();
        keyClick(Qt.Key_Space);
        compare(probe.count("playPauseVideo"), 2);
        compare(StoreProvider.videoStatus, "Paused");
        picture("workarea-paused");

        // The button and the key share one throttle.
        throttleExpired();
        var button = program.find("playPauseButton");
        mouseClick(button);
        keys();
        keyClick(Qt.Key_Space);
        compare(probe.count("playPauseVideo"), 3);
        compare(StoreProvider.videoStatus, "Playing");
        compare(button.mode, "pause");
        throttleExpired();
        mouseClick(button);
        compare(StoreProvider.videoStatus, "Paused");
        compare(button.mode, "play");
    }

    function test_clicksOnTheVideo() {
        var panel = program.find("videoPlayerPanel");
        compare(StoreProvider.videoControlOverlayVisible, false);
        probe.clear();
        mouseClick(panel, 60, 60);
        compare(StoreProvider.videoStatus, "Playing");
        // Not throttled: only the double-click interval lies between these.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50);
        mouseClick(panel, 60, 60);
        compare(StoreProvider.videoStatus, "Paused");
        compare(probe.count("playPauseVideo"), 2);

        // The display-switch panel keeps its clicks from the video.
        mouseClick(program.find("propertiesButton"));
        compare(StoreProvider.videoControlOverlayVisible, true);
        var overlay = program.find("videoControlOverlay");
        verify(overlay.visible);
        mouseClick(overlay, overlay.width / 2, 10);
        mouseClick(overlay, 10, overlay.height - 5);
        compare(probe.count("playPauseVideo"), 2);
        compare(StoreProvider.videoStatus, "Paused");
        // Beside it the video still answers.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50);
        mouseClick(panel, panel.width - overlay.width - 20, panel.height - 20);
        compare(StoreProvider.videoStatus, "Playing");
        wait(Qt.styleHints.mouseDoubleClickInterval + 50);
        mouseClick(panel, 60, 60);
        compare(StoreProvider.videoStatus, "Paused");
        mouseClick(program.find("propertiesButton"));
        compare(StoreProvider.videoControlOverlayVisible, false);
    }

    function test_speedControl() {
        var speed = program.find("speedText");
        var faster = program.find("speed_inc");
        var slower = program.find("speed_dec");
        compare(speed.text, "1x");
        var seen = [];
        for (var i = 0; i < 5; i++) {
            mouseClick(faster);
            seen.push(speed.text);
        }
        compare(seen, ["2x", "4x", "8x", "8x", "8x"]);
        mouseClick(slower);
        compare(speed.text, "4x");
        mouseClick(slower);
        mouseClick(slower);
        compare(speed.text, "1x");

        // Each of the three raising keys raises once; "-" lowers.
        keys();
        probe.clear();
        keyClick(Qt.Key_Plus);
        compare(speed.text, "2x");
        keyClick(Qt.Key_Plus, Qt.ShiftModifier);
        compare(speed.text, "4x");
        keyClick(Qt.Key_Equal);
        compare(speed.text, "8x");
        compare(probe.count("changeVideoPlaySpeed"), 3);
        keyClick(Qt.Key_Minus);
        compare(speed.text, "4x");
        keyClick(Qt.Key_Minus);
        keyClick(Qt.Key_Minus);
        compare(speed.text, "1x");
    }

    function test_switches() {
        mouseClick(program.find("propertiesButton"));
        var overlay = program.find("videoControlOverlay");
        var rules = program.find("switch_preferenceAnalyticRulesVisible");
        var direction = program.find("switch_preferenceDirectionVisible");
        var lists = ["ruleList", "informationList", "sceneList", "timeList"].map(function (name) {
            return program.find(name);
        });

        // The label column fits the longest label and is never under 116.
        var widest = Math.max.apply(null, lists.map(function (list) { return list.largestTextWidth; }));
        verify(widest > 0);
        compare(overlay.labelWidth, Math.max(widest, 116));
        lists.forEach(function (list) { compare(list.width, overlay.labelWidth + 104); });
        // One column of lists, or two where the video is too low for one.
        var columns = lists[2].x > 0 ? 2 : 1;
        compare(overlay.width, columns * (overlay.labelWidth + 104) + (columns - 1) * 10);
        verify(overlay.height <= program.find("videoPlayerPanel").height);

        function toggle(field) {
            mouseClick(field, field.width - 27, field.height / 2);
        }

        compare([rules.checked, direction.checked, direction.opacity], [true, false, 1]);
        toggle(direction);
        compare(StoreProvider.preferenceDirectionVisible, true);

        // Rules off: Direction fades out, keeping its value, and ignores clicks.
        toggle(rules);
        compare(StoreProvider.preferenceAnalyticRulesVisible, false);
        wait(80);
        verify(direction.opacity > 0 && direction.opacity < 1, "fading: " + direction.opacity);
        tryCompare(direction, "opacity", 0);
        toggle(direction);
        compare(StoreProvider.preferenceDirectionVisible, true);
        toggle(rules);
        tryCompare(direction, "opacity", 1);
        compare(direction.checked, true);

        // The track of a switch that is on is the brand blue.
        waitForRendering(program.window.contentItem);
        wait(250);
        var grabbed = grabImage(rules);
        verify(Qt.colorEqual(grabbed.pixel(rules.width - 54 + 20, rules.height / 2), "#307FC6"));
        picture("workarea-switches");

        // A change in the state moves the switch; its echo changes nothing.
        var objectId = program.find("switch_preferenceObjectIdVisible");
        var notified = 0;
        var count = function () { notified++; };
        StoreProvider.preferenceObjectIdVisibleChanged.connect(count);
        probe.clear();
        Actions.setVideoPreference("preferenceObjectIdVisible", true);
        StoreProvider.preferenceObjectIdVisibleChanged.disconnect(count);
        compare(objectId.checked, true);
        compare(notified, 1);
        compare(probe.actions.length, 2);
        compare([probe.actions[1].preference, probe.actions[1].value], ["preferenceObjectIdVisible", true]);
        toggle(objectId);
        compare(StoreProvider.preferenceObjectIdVisible, false);
        mouseClick(program.find("propertiesButton"));
    }
}
