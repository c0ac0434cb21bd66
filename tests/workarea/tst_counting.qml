import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// Counting by hand in the real window on a generated doorway recording whose
// camera counted every crossing exactly once: the counting keys, the Reset
// buttons, stepping and jumping between the camera's counts, the running
// accuracy against the exported CSV, and the rule selector while counting. The
// tests build on each other, in the order of their names.
TestCase {
    name: "Counting"
    when: program.ready

    ProgramWindow { id: program }
    WorkAreaProbe { id: probe }

    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)
    // Seconds (ms) in which somebody crossed, ascending, from the truth file.
    property var truthSeconds: []
    property string clip: ""

    function initTestCase() {
        var truth = SampleFiles.folder + "/doorway-truth.csv";
        clip = SampleFiles.generate("doorway.mp4", ["--duration", "30", "--fps", "10", "--size", "160x120",
                                                    "--preset", "ultrafast", "--people", "7", "--seed", "5",
                                                    "--miss-rate", "0", "--double-rate", "0",
                                                    "--truth", truth,
                                                    "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        var lines = SampleFiles.read(truth).split("\n");
        compare(lines[0], "Second,In,Out");
        var seconds = [];
        for (var i = 1; i < lines.length; i++) {
            if (lines[i] !== "")
                seconds.push(Number(lines[i].split(",")[0]) * 1000);
        }
        truthSeconds = seconds;
        verify(truthSeconds.length >= 3, "a few counted seconds");
        verify(truthSeconds[0] > second(start), "the first count is not in the first second");
        probe.install();
    }

    function second(timestamp) {
        return Math.floor(timestamp / 1000) * 1000;
    }

    function text(objectName) {
        return program.find(objectName).text;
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

    // Waits until the cell shows a frame of the given second.
    function waitForSecond(ms) {
        tryVerify(function () { return second(StoreProvider.videoCurrentTimestamp) === ms; }, 10000,
                  "shows " + new Date(ms).toISOString());
    }

    // The accuracy over the totals shown, up to the current second.
    function expectedAccuracy() {
        var cameraIn = Number(text("cameraTotalIn"));
        var cameraOut = Number(text("cameraTotalOut"));
        var manualIn = Number(text("manualTotalIn"));
        var manualOut = Number(text("manualTotalOut"));
        var manual = manualIn + manualOut;
        var rate = manual === 0 ? 0
                 : 1 - (Math.abs(cameraIn - manualIn) + Math.abs(cameraOut - manualOut)) / manual;
        return (rate * 100).toFixed(2) + "%";
    }

    function test_1_keysDoNothingWithoutVideo() {
        keys();
        probe.clear();
        keyClick(Qt.Key_Left);
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right, Qt.ShiftModifier);
        keyClick(Qt.Key_Right, Qt.ControlModifier);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        compare(probe.actions.length, 0);
        compare(StoreProvider.videoStatus, "Null");

        // Space works without a video too, as the button's shortcut; the
        // state has nothing to toggle.
        keyClick(Qt.Key_Space);
        compare(probe.count("playPauseVideo"), 1);
        compare(StoreProvider.videoStatus, "Null");

        // The speed keys are heard, but before a video is there they change
        // nothing: the first video still starts at 1x.
        keyClick(Qt.Key_Plus);
        compare(probe.count("changeVideoPlaySpeed"), 1);
        compare(StoreProvider.videoPlaySpeed, 0);
        keyClick(Qt.Key_Minus);
        compare(StoreProvider.videoPlaySpeed, 0);
    }

    function test_2_importShowsTheFirstFrame() {
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        waitForSecond(second(start));
        compare(StoreProvider.currentRule, "Door@Counting");
        picture("workarea-video-loaded");
    }

    function test_3_countingKeysAndResets() {
        keys();
        probe.clear();
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        compare(probe.count("incManualCounter"), 0);
        compare(StoreProvider.manualCounterCurrentAccIn, 0);

        mouseClick(program.find("manualValidateButton"));
        compare(StoreProvider.manualCounterStatus, "Running");
        var hotkeys = program.panel.dialogs.hotkeyDialog;
        tryCompare(hotkeys, "opened", true);
        keys();
        keyClick(Qt.Key_Escape);
        tryCompare(hotkeys, "visible", false);

        // Two in and one out within the first second.
        var first = second(StoreProvider.videoCurrentTimestamp);
        keys();
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        compare(probe.count("incManualCounter"), 3);
        compare([text("manualCurrentIn"), text("manualCurrentOut")], ["2", "1"]);
        compare([text("manualTotalIn"), text("manualTotalOut")], ["2", "1"]);

        // Right moves one whole second; a count there adds to the totals.
        keyClick(Qt.Key_Right);
        waitForSecond(first + 1000);
        compare([text("manualCurrentIn"), text("manualCurrentOut")], ["0", "0"]);
        keyClick(Qt.Key_Up);
        compare([text("manualCurrentIn"), text("manualTotalIn"), text("manualTotalOut")], ["1", "3", "1"]);

        // The row's Reset undoes this second only.
        mouseClick(program.find("rowResetButton"));
        compare([text("manualCurrentIn"), text("manualCurrentOut")], ["0", "0"]);
        compare([text("manualTotalIn"), text("manualTotalOut")], ["2", "1"]);
        keys();
        keyClick(Qt.Key_Left);
        waitForSecond(first);
        compare([text("manualCurrentIn"), text("manualCurrentOut")], ["2", "1"]);
    }

    function test_4_stepsAreWholeSeconds() {
        keys();
        var from = second(StoreProvider.videoCurrentTimestamp);
        keyClick(Qt.Key_Right, Qt.ShiftModifier);
        waitForSecond(from + 3000);
        keyClick(Qt.Key_Left);
        waitForSecond(from + 2000);
        keyClick(Qt.Key_Left, Qt.ShiftModifier);
        waitForSecond(second(start));
    }

    function test_5_jumpsVisitEveryCountedSecond() {
        compare(second(StoreProvider.videoCurrentTimestamp), second(start));
        var next = program.find("nextCountButton");
        var previous = program.find("previousCountButton");
        compare(previous.enabled, false);
        keys();
        for (var i = 0; i < truthSeconds.length; i++) {
            keyClick(Qt.Key_Right, Qt.ControlModifier);
            waitForSecond(truthSeconds[i]);
            compare(StoreProvider.videoStatus, "Paused");
            verify(Number(text("cameraCurrentIn")) + Number(text("cameraCurrentOut")) > 0);
            compare(text("runningAccuracy"), expectedAccuracy());
        }
        // Nothing after the last one.
        compare(next.enabled, false);
        probe.clear();
        keyClick(Qt.Key_Right, Qt.ControlModifier);
        wait(300);
        compare(probe.count("jumpToVideoPlayTime"), 0);
        compare(second(StoreProvider.videoCurrentTimestamp), truthSeconds[truthSeconds.length - 1]);

        // Back again, by the key and by the tool bar's button.
        keyClick(Qt.Key_Left, Qt.ControlModifier);
        waitForSecond(truthSeconds[truthSeconds.length - 2]);
        compare(previous.tip, "Previous count");
        compare(next.tip, "Next count");
        mouseClick(next);
        waitForSecond(truthSeconds[truthSeconds.length - 1]);
    }

    function test_6_runningAccuracyMatchesTheExport() {
        // At the last count every camera count lies behind the position;
        // the manual counts of the earlier tests do too.
        keys();
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        var shown = text("runningAccuracy");
        verify(shown !== "0.00%", shown);
        picture("workarea-validation");

        var target = SampleFiles.folder + "/validation.csv";
        DialogDriver.reset();
        DialogDriver.choose([target]);
        mouseClick(program.find("exportButton"));
        // Not at the end of the video: the export asks first.
        var question = program.panel.dialogs.questionDialog;
        tryCompare(question, "opened", true);
        mouseClick(program.find("exportAnswer", question.contentItem));
        compare(DialogDriver.handled.length, 1);
        tryCompare(question, "opened", true);
        mouseClick(program.find("okAnswer", question.contentItem));
        tryCompare(question, "visible", false);
        var lines = SampleFiles.read(target).split("\n");
        var totals = lines[lines.length - 3].split(",");
        compare(totals.slice(3), [text("manualTotalIn"), text("manualTotalOut")]);
        compare(totals.slice(1, 3), [text("cameraTotalIn"), text("cameraTotalOut")]);
        compare(lines[lines.length - 1].split(",")[4], shown);
    }

    // Every rule keeps its own counts, so the selector works during a
    // validation: it opens its list instead of asking to end the validation.
    function test_7_ruleSelectorWorksWhileCounting() {
        var abort = program.panel.dialogs.abortDialog;
        var selector = program.find("rulesComboBox");
        verify(selector.enabled);
        compare(StoreProvider.manualCounterStatus, "Running");
        mouseClick(selector);
        tryCompare(selector.popup, "visible", true);
        compare(abort.opened, false);
        mouseClick(selector);
        tryCompare(selector.popup, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
    }
}
