import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// Counting work is never lost or distorted, in the real window with real key
// events: a held key counts once, keys rest behind dialogs, the Reset of the
// totals asks first, undo and redo (also in the session file), the accuracy
// over what was validated, and the export's question and notice. The tests
// build on each other, in the order of their names.
TestCase {
    id: testCase
    name: "CountingSafety"
    when: program.ready

    ProgramWindow { id: program }

    property string clip: ""

    function initTestCase() {
        clip = SampleFiles.generate("safety.mp4", ["--duration", "12", "--fps", "5", "--size", "160x120",
                                                   "--preset", "ultrafast", "--people", "5", "--seed", "3",
                                                   "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        tryCompare(StoreProvider, "videoCurrentSeqNum", 0, 5000);
    }

    function text(objectName) {
        return program.find(objectName).text;
    }

    function keys() {
        tryVerify(program.activate);
    }

    function dialogs() {
        return program.panel.dialogs;
    }

    function question() {
        return dialogs().questionDialog;
    }

    function messageOf(popup) {
        return program.find("dialogMessage", popup.contentItem).text;
    }

    function waitOpened(popup) {
        tryCompare(popup, "opened", true);
        waitForRendering(program.window.contentItem);
    }

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        program.shot(name);
    }

    function goTo(seqNum) {
        Actions.jumpToVideoPlayTime(seqNum, "Paused");
        tryCompare(StoreProvider, "videoCurrentSeqNum", seqNum, 5000);
    }

    function sessionFile() {
        var text = SampleFiles.read(ValidationSession.filePath(ValidationSession.identify([clip]).key));
        return text === "" ? null : JSON.parse(text);
    }

    function savedTotals() {
        var saved = sessionFile();
        if (!saved)
            return "none";
        var timeline = saved.timelines[saved.currentRule];
        return timeline.totalIn + " " + timeline.totalOut;
    }

    function counts() {
        return [StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut];
    }

    function test_1_heldKeyCountsOnce() {
        // The repeats do step: stepping keys may keep repeating.
        keys();
        KeyHold.hold(program.window, Qt.Key_Right, 1000, 660, 100);
        tryCompare(KeyHold, "holding", false, 5000);
        verify(KeyHold.repeats >= 3);
        tryVerify(function () { return StoreProvider.videoCurrentSeqNum >= 3; }, 5000,
                  "stepped with the repeats, now at " + StoreProvider.videoCurrentSeqNum);

        goTo(2);
        mouseClick(program.find("manualValidateButton"));
        var hotkeys = dialogs().hotkeyDialog;
        waitOpened(hotkeys);
        keys();
        keyClick(Qt.Key_Escape);
        tryCompare(hotkeys, "visible", false);
        keys();

        // X's repeat delay, then a repeat every 40 ms: 1.5 s gives some 20,
        // unmarked as Qt mostly passes X's repeat on, or marked.
        var table = [[Qt.Key_Up, false, [1, 0]], [Qt.Key_Down, true, [1, 1]]];
        for (var i = 0; i < table.length; i++) {
            KeyHold.hold(program.window, table[i][0], 1500, 660, 40, table[i][1]);
            tryCompare(KeyHold, "holding", false, 5000);
            verify(KeyHold.repeats >= 15, "repeats sent: " + KeyHold.repeats);
            compare(counts(), table[i][2]);
        }

    }

    function test_2_keysRestBehindDialogs() {
        var hotkeys = dialogs().hotkeyDialog;
        mouseClick(program.find("titleBarHotkeyButton"));
        waitOpened(hotkeys);
        keys();
        var before = [counts(), StoreProvider.videoCurrentSeqNum, StoreProvider.videoPlaySpeed,
                      StoreProvider.videoStatus];
        var presses = [[Qt.Key_Up, 0], [Qt.Key_Down, 0], [Qt.Key_Right, 0], [Qt.Key_Left, Qt.ShiftModifier],
                       [Qt.Key_Plus, 0], [Qt.Key_Minus, 0], [Qt.Key_Space, 0], [Qt.Key_Z, Qt.ControlModifier],
                       [Qt.Key_Right, Qt.ControlModifier]];
        for (var i = 0; i < presses.length; i++)
            keyClick(presses[i][0], presses[i][1]);
        wait(300);
        compare([counts(), StoreProvider.videoCurrentSeqNum, StoreProvider.videoPlaySpeed,
                 StoreProvider.videoStatus], before);
        verify(hotkeys.opened);

        // Closed, the same key counts again.
        keyClick(Qt.Key_Escape);
        tryCompare(hotkeys, "visible", false);
        keys();
        keyClick(Qt.Key_Up);
        compare(counts(), [2, 1]);
    }

    function test_3_totalResetAsksFirst() {
        tryCompare(testCase, "savedTotalsNow", "2 1", 3000);
        var popup = question();
        // Keep by the button, by Return (the default) and by Escape.
        var keeps = ["button", "return", "escape"];
        for (var i = 0; i < keeps.length; i++) {
            mouseClick(program.find("totalResetButton"));
            waitOpened(popup);
            compare(program.find("dialogTitle", popup.contentItem).text, "Reset");
            compare(messageOf(popup), "Clear all manual counts: 2 in, 1 out?");
            if (i === 0) {
                picture("question-clear-counts");
                mouseClick(program.find("keepAnswer", popup.contentItem));
            } else {
                keys();
                keyClick(keeps[i] === "return" ? Qt.Key_Return : Qt.Key_Escape);
            }
            tryCompare(popup, "visible", false);
            compare(counts(), [2, 1], keeps[i]);
            compare(StoreProvider.videoCurrentSeqNum, 2, keeps[i]);
        }
        wait(1200);
        compare(savedTotals(), "2 1");

        mouseClick(program.find("totalResetButton"));
        waitOpened(popup);
        mouseClick(program.find("clearAnswer", popup.contentItem));
        tryCompare(popup, "visible", false);
        compare(counts(), [0, 0]);
        compare(StoreProvider.manualCounterStatus, "Running");
        // Paused, the Reset rewinds the video.
        tryCompare(StoreProvider, "videoCurrentSeqNum", 0, 5000);
        tryCompare(testCase, "savedTotalsNow", "0 0", 3000);
    }

    // The session file's totals, read anew at every look of tryCompare.
    property string savedTotalsNow: ""
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: testCase.savedTotalsNow = testCase.savedTotals()
    }

    function test_4_undoAndRedo() {
        keys();
        // Undo brings the cleared counts back, in the session file too.
        keyClick(Qt.Key_Z, Qt.ControlModifier);
        compare(counts(), [2, 1]);
        // ... and the video to the second the Reset was made at.
        tryCompare(StoreProvider, "videoCurrentSeqNum", 2, 5000);
        tryCompare(testCase, "savedTotalsNow", "2 1", 3000);
        compare(sessionFile().history.undone.length, 1);

        // Redo clears again; undo again restores.
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier);
        compare(counts(), [0, 0]);
        keyClick(Qt.Key_Z, Qt.ControlModifier);
        compare(counts(), [2, 1]);

        // A count and the Reset of a second are steps too.
        goTo(4);
        keys();
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        compare(counts(), [4, 1]);
        mouseClick(program.find("rowResetButton"));
        compare(counts(), [2, 1]);
        keys();
        keyClick(Qt.Key_Z, Qt.ControlModifier);
        compare(counts(), [4, 1]);
        compare(StoreProvider.manualCounterCurrentIn, 2);
        keyClick(Qt.Key_Z, Qt.ControlModifier);
        compare(counts(), [3, 1]);
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier);
        compare(counts(), [4, 1]);
        // A new count ends what could be redone.
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier);
        compare(counts(), [4, 2]);
        tryCompare(testCase, "savedTotalsNow", "4 2", 3000);
        var saved = sessionFile();
        compare(saved.history.undone.length, 0);
        compare(saved.history.done[saved.history.done.length - 1],
                { type: "count", rule: StoreProvider.currentRule, second: saved.lastCountTimestamp, "in": 0, out: 1 });
    }

    // The validation began at second 2, and the Reset of the totals went
    // back to the start: it has shown seconds 0 to 4, and the accuracy
    // compares the camera's counts of those seconds only.
    function test_5_accuracyCoversTheValidatedSeconds() {
        var camera = StoreProvider.timelineRecords;
        var first = Date.UTC(2017, 6, 18, 10, 0, 0);
        var current = Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000;
        var cameraIn = 0;
        var cameraOut = 0;
        for (var i = 0; i < camera.length; i++) {
            if (camera[i].timestamp >= first && camera[i].timestamp <= current) {
                cameraIn += camera[i]["in"];
                cameraOut += camera[i].out;
            }
        }
        var manualIn = 4;
        var manualOut = 2;
        var rate = 1 - (Math.abs(cameraIn - manualIn) + Math.abs(cameraOut - manualOut)) / (manualIn + manualOut);
        compare(text("runningAccuracy"), (rate * 100).toFixed(2) + "%");
    }

    function test_6_exportPartWayAsksFirst() {
        var popup = question();
        var target = SampleFiles.folder + "/part way #1/validation.csv";
        verify(FileFixtures.makeFolder(SampleFiles.folder + "/part way #1"));
        DialogDriver.reset();

        // Cancel: no file dialog.
        mouseClick(program.find("exportButton"));
        waitOpened(popup);
        compare(program.find("dialogTitle", popup.contentItem).text, "Export");
        compare(messageOf(popup), "Counted up to 00:00:04 of 00:00:12: the camera's totals cover the whole video.");
        picture("question-export-part-way");
        mouseClick(program.find("cancelExportAnswer", popup.contentItem));
        tryCompare(popup, "visible", false);
        compare(DialogDriver.handled.length, 0);

        // Go on: the file is written, and the notice says where.
        DialogDriver.choose([target]);
        mouseClick(program.find("exportButton"));
        waitOpened(popup);
        mouseClick(program.find("exportAnswer", popup.contentItem));
        tryCompare(DialogDriver, "pendingAnswers", 0);
        verify(SampleFiles.exists(target));
        waitOpened(popup);
        compare(messageOf(popup), "Saved to " + target);
        picture("notice-export-saved");
        UrlOpenProbe.clear();
        mouseClick(program.find("openFolderAnswer", popup.contentItem));
        tryCompare(popup, "visible", false);
        compare(UrlOpenProbe.opened, [SampleFiles.folder + "/part way #1"]);

        // The CSV keeps the whole video's formula.
        var lines = SampleFiles.read(target).split("\n");
        var totals = lines[lines.length - 3].split(",");
        compare(totals.slice(3), ["4", "2"]);
        compare(totals.slice(1, 3), [String(StoreProvider.counterTotalIn), String(StoreProvider.counterTotalOut)]);
    }

    function test_7_exportErrorNamesThePath() {
        var popup = question();
        var error = dialogs().errorDialog;
        var target = SampleFiles.folder + "/no such folder/validation.csv";
        DialogDriver.choose([target]);
        mouseClick(program.find("exportButton"));
        waitOpened(popup);
        keys();
        keyClick(Qt.Key_Return);
        waitOpened(error);
        var message = messageOf(error);
        verify(message.indexOf("Could not write " + target + ": ") === 0, message);
        verify(message.length > ("Could not write " + target + ": ").length, message);
        picture("dialog-export-error-path");
        keys();
        keyClick(Qt.Key_Return);
        tryCompare(error, "visible", false);
        compare(counts(), [4, 2]);
    }

    function test_8_abortSaysWhatItDiscards() {
        var abort = dialogs().abortDialog;
        // An import would discard the counts (another rule keeps them).
        mouseClick(program.find("importButton"));
        waitOpened(abort);
        compare(messageOf(abort), "Abort manual validation?\nYour manual counts, 4 in and 2 out, will be discarded.");
        picture("dialog-abort-counts");
        // Return gives the safe answer.
        keys();
        keyClick(Qt.Key_Return);
        tryCompare(abort, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(counts(), [4, 2]);
        Actions.dispatch({ type: "abortManualCounter" });
    }

    // A validation begun after the camera's first count: the accuracy on
    // screen leaves the seconds before it out, where the totals of the
    // whole video so far would not.
    function test_9_accuracyOfAValidationBegunMidVideo() {
        var records = StoreProvider.timelineRecords;
        var start = -1;
        for (var i = 0; i < records.length && start < 0; i++) {
            if (records[i].accIn + records[i].accOut > 0 && records[i]["in"] + records[i].out === 0)
                start = i;
        }
        verify(start > 0, "a second without camera counts after the first count");
        goTo(records[start].seqNum);
        mouseClick(program.find("manualValidateButton"));
        tryCompare(StoreProvider.hotkeyDialog, "status", "Opened");
        keys();
        keyClick(Qt.Key_Escape);
        tryCompare(dialogs().hotkeyDialog, "visible", false);
        keys();
        keyClick(Qt.Key_Up);
        // Camera 0 in, 0 out against 1 in over the validated second.
        compare(text("runningAccuracy"), "0.00%");
        var before = 1 - (Math.abs(records[start].accIn - 1) + records[start].accOut) / 1;
        verify((before * 100).toFixed(2) + "%" !== "0.00%", "the whole video so far would read otherwise");
        Actions.dispatch({ type: "abortManualCounter" });
    }
}
