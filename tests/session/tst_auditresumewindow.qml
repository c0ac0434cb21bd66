import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// A sampled audit in the real window, counted with the keys into its second
// clip and then lost as in a crash: importing the same recording again and
// "Resume" bring it back at that clip, with the same clips and seed, and the
// first clip's counts go into the result.
TestCase {
    name: "AuditResumeWindow"
    when: program.ready

    ProgramWindow { id: program }

    property string recording: ""

    function initTestCase() {
        recording = SampleFiles.generate("audit.mp4", ["--duration", "120", "--fps", "2", "--size", "160x120",
                                                      "--preset", "ultrafast", "--people", "40", "--seed", "3",
                                                      "--start", "2017-07-18T10:00:00.000Z"]);
        verify(recording !== "");
    }

    function find(name, root) {
        var item = program.find(name, root);
        verify(item, name);
        return item;
    }

    function sessionPath() {
        return ValidationSession.filePath(ValidationSession.identify([recording]).key);
    }

    function importRecording() {
        DialogDriver.choose([recording]);
        mouseClick(find("importButton"));
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        tryVerify(function () { return StoreProvider.videoTimelineSeqCount > 0; }, 20000);
    }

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

    function second(timestamp) {
        return timestamp - timestamp % 1000;
    }

    // The frame of this second is shown.
    function waitShown(timestamp) {
        tryVerify(function () { return second(StoreProvider.videoCurrentTimestamp) === timestamp; }, 10000,
                  "the frame of " + timestamp + " is shown");
    }

    // `steps` seconds on with the Right key, then the counting keys.
    function countAfter(steps, keys) {
        tryVerify(program.activate);
        var target = second(StoreProvider.videoCurrentTimestamp) + steps * 1000;
        for (var i = 0; i < steps; i++)
            keyClick(Qt.Key_Right);
        waitShown(target);
        for (var k = 0; k < keys.length; k++)
            keyClick(keys[k]);
        return target;
    }

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 300);
        waitForRendering(program.window.contentItem);
        program.shot(name);
    }

    function test_auditResumesAtTheClipBeingCounted() {
        importRecording();
        mouseClick(find("auditButton"));
        tryCompare(find("auditPanel"), "opened", true);
        // 45 s in clips of 15 s: three clips.
        typeInto("auditTotalField", "0.75");
        typeInto("auditClipField", "0.25");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Running");
        var seed = StoreProvider.auditSeed;
        var clips = StoreProvider.auditDraw.clips;
        compare(clips.length, 3);
        var seedText = find("auditSeedText").text;

        waitShown(clips[0].startTimestamp);
        countAfter(2, [Qt.Key_Up, Qt.Key_Up, Qt.Key_Down]);
        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditClipIndex, 1);
        var clipText = find("auditClipText").text;
        compare(clipText.indexOf("Clip 2 of 3, "), 0);
        waitShown(clips[1].startTimestamp);
        var lastCount = countAfter(3, [Qt.Key_Up]);
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], [3, 1]);
        tryVerify(function () {
            var text = SampleFiles.read(sessionPath());
            return text !== "" && JSON.parse(text).timelines[StoreProvider.auditRule].totalIn === 3;
        }, 3000, "the last count written within a second");

        // The crash: only the session file is left; the recording is
        // imported again.
        var saved = SampleFiles.read(sessionPath());
        Actions.dispatch({ type: "abortManualCounter" });
        compare(StoreProvider.auditStatus, "Null");
        compare(ValidationSession.save(ValidationSession.identify([recording]).key, saved), "");
        importRecording();
        var dialog = program.panel.dialogs.resumeDialog;
        tryCompare(dialog, "opened", true);
        mouseClick(find("resumeButton", dialog.contentItem));
        tryCompare(dialog, "visible", false);

        compare(StoreProvider.auditStatus, "Running");
        compare(StoreProvider.auditSeed, seed);
        compare(StoreProvider.auditDraw.clips, clips);
        var panel = find("auditPanel");
        tryCompare(panel, "opened", true);
        compare(find("auditClipText").text, clipText);
        compare(find("auditSeedText").text, seedText);
        waitShown(lastCount);
        compare(StoreProvider.videoStatus, "Paused");
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], [3, 1]);
        picture("audit-resumed");

        // Counting goes on in the clip; the first clip's counts are in the
        // result.
        countAfter(1, [Qt.Key_Down]);
        mouseClick(find("auditNextButton"));
        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditStatus, "Done");
        var result = StoreProvider.auditResult;
        compare(result.clips[0].manualIn, 2);
        compare(result.clips[0].manualOut, 1);
        compare([result.manualIn, result.manualOut], [3, 2]);
        compare(find("auditAccuracyText").text, "Accuracy over 3 clips: "
                + (result.accuracy * 100).toFixed(2) + "%");
        picture("audit-resumed-done");

        mouseClick(find("auditNewButton"));
        compare(StoreProvider.auditStatus, "Null");
        mouseClick(find("auditCloseButton"));
        Actions.dispatch({ type: "abortManualCounter" });
    }
}
