import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// Frame steps and slow play in the real window with a generated recording
// (25 fps, a key frame every 2 s): period and comma land on the next and the
// previous frame as ffprobe lists them, also back across a key frame; "-"
// and the speed control go below 1x, and 1/2x plays at half the pace.
TestCase {
    name: "FrameStep"
    when: program.ready

    ProgramWindow { id: program }

    property string clip: ""
    // Camera times of every frame, from ffprobe's list.
    property var frames: []

    function initTestCase() {
        clip = SampleFiles.generate("clip.mp4", ["--duration", "12", "--fps", "25", "--size", "160x120",
                                                 "--preset", "ultrafast",
                                                 "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        var offsets = FrameProbe.frameOffsets(clip);
        verify(offsets.length > 250, "frames: " + offsets.length);
        frames = offsets.map(function (offset) { return StoreProvider.videoStartTimestamp + offset; });
        tryCompare(StoreProvider, "videoCurrentTimestamp", frames[0], 10000);
    }

    function keys() {
        tryVerify(program.activate);
    }

    // Presses `key` and waits until the frame `index` of ffprobe's list shows.
    function stepTo(key, index) {
        keyClick(key);
        tryCompare(StoreProvider, "videoCurrentTimestamp", frames[index], 10000);
        compare(StoreProvider.videoStatus, "Paused");
    }

    function test_1_framesForwardAndBack() {
        keys();
        // Second 10:00:02 begins with frame 40 (10:00:02.000); the key frame
        // of the second group of pictures is frame 50 (10:00:02.400).
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        tryCompare(StoreProvider, "videoCurrentTimestamp", frames[40], 10000);
        for (var i = 41; i <= 51; i++)
            stepTo(Qt.Key_Period, i);
        stepTo(Qt.Key_Comma, 50);
        // Back across the key frame: decoded from the one before.
        stepTo(Qt.Key_Comma, 49);
        stepTo(Qt.Key_Comma, 48);
        stepTo(Qt.Key_Period, 49);
        program.shot("framestep-paused");
    }

    function test_2_stepWhilePlayingPauses() {
        keys();
        keyClick(Qt.Key_Space);
        compare(StoreProvider.videoStatus, "Playing");
        tryVerify(function () { return StoreProvider.videoCurrentTimestamp > frames[60]; }, 10000);
        keyClick(Qt.Key_Comma);
        compare(StoreProvider.videoStatus, "Paused");
        var shown = StoreProvider.videoCurrentTimestamp;
        var index = frames.indexOf(shown);
        verify(index > 0, "a frame of the list: " + shown);
        tryCompare(StoreProvider, "videoCurrentTimestamp", frames[index - 1], 10000);
        wait(300);
        compare(StoreProvider.videoCurrentTimestamp, frames[index - 1]);
    }

    function test_3_speedsBelow1x() {
        var speed = program.find("speedText");
        var slower = program.find("speed_dec");
        var faster = program.find("speed_inc");
        compare(speed.text, "1x");
        keys();
        keyClick(Qt.Key_Minus);
        compare(speed.text, "1/2x");
        compare(StoreProvider.videoPlaySpeed, -1);
        mouseClick(slower);
        compare(speed.text, "1/4x");
        mouseClick(slower);
        keys();
        keyClick(Qt.Key_Minus);
        compare(speed.text, "1/4x");
        compare(StoreProvider.videoPlaySpeed, -2);
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        program.shot("speed-quarter");
        mouseClick(faster);
        compare(speed.text, "1/2x");
    }

    function test_4_halfSpeedPlaysAtHalfThePace() {
        compare(StoreProvider.videoPlaySpeed, -1);
        Actions.jumpToVideoPlayTime(1, "Paused");
        // Second 1 begins with frame 15.
        tryCompare(StoreProvider, "videoCurrentTimestamp", frames[15], 10000);
        keys();
        keyClick(Qt.Key_Space);
        compare(StoreProvider.videoStatus, "Playing");
        // Camera time against wall time over a few seconds of play.
        tryVerify(function () { return StoreProvider.videoCurrentTimestamp > frames[30]; }, 10000);
        var camera0 = StoreProvider.videoCurrentTimestamp;
        var wall0 = Date.now();
        var view = program.find("timelineView");
        var needle0 = view.needle.x;
        wait(4000);
        var camera1 = StoreProvider.videoCurrentTimestamp;
        var wall1 = Date.now();
        var needle1 = view.needle.x;
        keyClick(Qt.Key_Space);
        var pace = (camera1 - camera0) / (wall1 - wall0);
        verify(pace > 0.3 && pace < 0.65, "camera ms per wall ms at 1/2x: " + pace);
        // The needle moves by whole seconds: about 2 in 4 s of wall time (4
        // at 1x).
        var seconds = (needle1 - needle0) / (view.plotAreaWidth / (StoreProvider.videoTimelineSeqCount - 1));
        verify(seconds > 0.99 && seconds < 3.01, "seconds the needle moved: " + seconds);
    }
}
