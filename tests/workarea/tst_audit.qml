import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// A sampled audit in the real window on a generated two-minute recording:
// the panel's settings and the drawing's answer to wrong ones, the clips
// drawn, play held inside the current clip, counting with the hotkeys,
// "Next clip" and the result. The tests build on each other, in the order of
// their names.
TestCase {
    name: "Audit"
    when: program.ready

    ProgramWindow { id: program }

    property string recording: ""

    function initTestCase() {
        recording = SampleFiles.generate("audit.mp4", ["--duration", "120", "--fps", "2", "--size", "160x120",
                                                      "--preset", "ultrafast", "--people", "40", "--seed", "3",
                                                      "--start", "2017-07-18T10:00:00.000Z"]);
        verify(recording !== "");
    }

    function find(name) {
        var item = program.find(name);
        verify(item, name);
        return item;
    }

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 300);
        waitForRendering(program.window.contentItem);
        program.shot(name);
    }

    // Replaces a field's text as the user does: click, select all, type.
    function typeInto(name, text) {
        var field = find(name);
        mouseClick(field);
        tryVerify(function () { return field.activeFocus; });
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; i++)
            keyClick(text.charAt(i));
        compare(field.text, text);
    }

    function clock(timestamp) {
        return Qt.formatTime(new Date(timestamp), "hh:mm:ss");
    }

    function test_1_settingsAndWrongInput() {
        DialogDriver.choose([recording]);
        mouseClick(find("importButton"));
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        tryVerify(function () { return StoreProvider.videoTimelineSeqCount > 0; }, 20000);

        var panel = find("auditPanel");
        verify(!panel.visible);
        mouseClick(find("auditButton"));
        tryCompare(panel, "opened", true);
        compare(find("auditTotalField").text, "30");
        compare(find("auditClipField").text, "5");
        picture("audit-settings");

        // The defaults ask for more than two minutes of video.
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Null");
        verify(StoreProvider.auditError !== "");
        var error = find("auditErrorText");
        compare(error.text, StoreProvider.auditError);
        verify(error.visible);
        picture("audit-error");

        // Not a number: the drawing's answer too, no audit.
        typeInto("auditClipField", "x");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Null");
        verify(find("auditErrorText").text !== "");
    }

    function test_2_clipsAreCountedOneByOne() {
        // 45 s in clips of 15 s: three clips.
        typeInto("auditTotalField", "0.75");
        typeInto("auditClipField", "0.25");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditError, "");
        compare(StoreProvider.auditStatus, "Running");
        compare(StoreProvider.manualCounterStatus, "Running");
        var clips = StoreProvider.auditDraw.clips;
        compare(clips.length, 3);
        verify(find("auditSeedText").text.indexOf(String(StoreProvider.auditSeed)) >= 0);
        compare(find("auditClipText").text, "Clip 1 of 3, " + clock(clips[0].startTimestamp) + "-"
                + clock(clips[0].endTimestamp + 1000));
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === clips[0].startTimestamp;
        }, 10000, "the first clip is shown");
        picture("audit-running");

        // Play runs to the clip's end and pauses there.
        tryVerify(program.activate);
        keyClick(Qt.Key_Space);
        tryCompare(StoreProvider, "videoStatus", "Playing");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        tryCompare(StoreProvider, "videoStatus", "Paused", 40000);
        compare(StoreProvider.videoPlayTimestamp, clips[0].endTimestamp);
        compare(StoreProvider.auditClipIndex, 0);

        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditClipIndex, 1);
        compare(find("auditClipText").text, "Clip 2 of 3, " + clock(clips[1].startTimestamp) + "-"
                + clock(clips[1].endTimestamp + 1000));
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === clips[1].startTimestamp;
        }, 10000, "the second clip is shown");

        // A step back from the clip's first second stays in the clip.
        tryVerify(program.activate);
        keyClick(Qt.Key_Left);
        verify(StoreProvider.videoPlayTimestamp >= clips[1].startTimestamp);

        mouseClick(find("auditNextButton"));
        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditStatus, "Done");
        var result = StoreProvider.auditResult;
        compare([result.manualIn, result.manualOut], [1, 1]);
        compare(find("auditAccuracyText").text, "Accuracy over 3 clips: "
                + (result.accuracy * 100).toFixed(2) + " %");
        verify(find("auditResult").visible);
        var ratio = result.ratio.all;
        verify(ratio.low !== null && ratio.high !== null, "two clips in the stratum give an interval");
        compare(find("auditRatioText").text, "Whole video, true/camera: " + ratio.estimate.toFixed(3)
                + " (95 %: " + ratio.low.toFixed(3) + " to " + ratio.high.toFixed(3) + ")");
        verify(find("auditTotalsText").text.indexOf("Estimated true totals: in ") === 0);
        picture("audit-done");

        mouseClick(find("auditCloseButton"));
        compare(StoreProvider.auditStatus, "Null");
        tryCompare(find("auditPanel"), "visible", false);
    }
}
