import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0
import "../window"

// The resume dialog of the real window, with the program's own chain, clock
// and playback cell: it appears when the recordings of a saved session are
// imported again, and its buttons resume or discard that session.
TestCase {
    name: "ResumeWindow"
    when: program.ready

    ProgramWindow { id: program }

    property string clip: ""
    property string saved: ""

    function dialog() {
        return program.panel.dialogs.resumeDialog;
    }

    function sessionPath() {
        return ValidationSession.filePath(ValidationSession.identify([clip]).key);
    }

    function importClip() {
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(StoreProvider.videoStatus, "Ready");
    }

    function waitOpened(popup) {
        tryCompare(popup, "opened", true);
        waitForRendering(program.window.contentItem);
    }

    function initTestCase() {
        clip = SampleFiles.generate("door.mp4", ["--duration", "10", "--fps", "5", "--size", "320x240",
                                                 "--start", "2017-07-18T10:00:00.400Z", "--people", "4"]);
        verify(clip !== "");

        // A validation that the program wrote down as it went.
        importClip();
        Actions.startManualCounter();
        tryCompare(StoreProvider.hotkeyDialog, "status", "Opened");
        Actions.showHotkeyDialog({ ops: "closed" });
        Actions.jumpToVideoPlayTime(4, "Paused");
        tryCompare(StoreProvider, "videoCurrentSeqNum", 4, 5000);
        Actions.incManualCounter("in");
        Actions.incManualCounter("out");
        tryVerify(function () {
            var text = SampleFiles.read(sessionPath());
            return text !== "" && JSON.parse(text).timelines[StoreProvider.currentRule].totalOut === 1;
        }, 3000, "written within a second");
        saved = SampleFiles.read(sessionPath());
        Actions.dispatch({ type: "abortManualCounter" });
        verify(!SampleFiles.exists(sessionPath()));
    }

    // As a crash leaves it: the session file, and the recordings imported anew.
    function reimportWithSession() {
        compare(ValidationSession.save(ValidationSession.identify([clip]).key, saved), "");
        importClip();
        var popup = dialog();
        waitOpened(popup);
        return popup;
    }

    function test_resumeBringsTheCountsBack() {
        var popup = reimportWithSession();
        compare(ObjectStore.resumeDialog, popup);
        compare([popup.width, popup.height], [425, 240]);
        compare(popup.x, (program.panel.width - popup.width) / 2);
        compare(popup.y, (program.panel.height - popup.height) / 2);
        compare(program.find("dialogTitle", popup.contentItem).text, "Resume");
        compare(program.find("dialogMessage", popup.contentItem).text, "Resume manual validation?");
        program.shot("dialog-resume");

        mouseClick(program.find("resumeButton", popup.contentItem));
        tryCompare(popup, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        tryCompare(StoreProvider, "videoCurrentSeqNum", 4, 5000);
        compare(StoreProvider.manualCounterCurrentIn, 1);
        compare(StoreProvider.manualCounterCurrentOut, 1);
        compare(StoreProvider.manualCounterTotalIn, 1);
        compare(StoreProvider.videoStatus, "Paused");
        program.shot("resumed-validation");
        Actions.dispatch({ type: "abortManualCounter" });
    }

    function test_discardRemovesTheSession() {
        var popup = reimportWithSession();
        mouseClick(program.find("discardButton", popup.contentItem));
        tryCompare(popup, "visible", false);
        verify(!SampleFiles.exists(sessionPath()));
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(StoreProvider.manualCounterTotalIn, 0);
    }

    function test_closingWithoutAnswerKeepsTheSession() {
        var popup = reimportWithSession();
        tryVerify(program.activate);
        keyClick(Qt.Key_Escape);
        tryCompare(popup, "visible", false);
        compare(SampleFiles.read(sessionPath()), saved);
        compare(StoreProvider.manualCounterStatus, "Null");
        // Offered again with the next import of the same recordings.
        importClip();
        waitOpened(popup);
        mouseClick(program.find("discardButton", popup.contentItem));
        tryCompare(popup, "visible", false);
    }

    // Return gives the default answer, Resume.
    function test_returnResumes() {
        reimportWithSession();
        tryVerify(program.activate);
        keyClick(Qt.Key_Return);
        tryCompare(dialog(), "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 1);
        Actions.dispatch({ type: "abortManualCounter" });
    }

    // Closed without an answer, the saved validation is asked about again
    // when a new one starts; only "Start over" removes it.
    function test_newValidationAsksAgain_data() {
        return [
            { tag: "resume", answer: "resumeAnswer", totals: [1, 1], kept: true },
            { tag: "start over", answer: "startOverAnswer", totals: [0, 0], kept: false }
        ];
    }

    function test_newValidationAsksAgain(data) {
        var popup = reimportWithSession();
        tryVerify(program.activate);
        keyClick(Qt.Key_Escape);
        tryCompare(popup, "visible", false);

        var question = program.panel.dialogs.questionDialog;
        mouseClick(program.find("manualValidateButton"));
        waitOpened(question);
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(program.find("dialogMessage", question.contentItem).text,
                "A saved manual validation of these recordings holds 1 in, 1 out, counted up to 00:00:04.\n"
                + "Resume it, or start over and delete it?");
        compare(SampleFiles.read(sessionPath()), saved);
        if (data.kept)
            program.shot("question-resume-or-start-over");
        mouseClick(program.find(data.answer, question.contentItem));
        tryCompare(question, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], data.totals);
        if (data.kept) {
            tryCompare(StoreProvider, "videoCurrentSeqNum", 4, 5000);
            // The undo history came back with the counts.
            tryVerify(program.activate);
            keyClick(Qt.Key_Z, Qt.ControlModifier);
            compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], [1, 0]);
        } else {
            // A fresh validation, with its hotkey help; the saved one is gone.
            tryCompare(StoreProvider.hotkeyDialog, "status", "Opened");
            Actions.showHotkeyDialog({ ops: "closed" });
            tryVerify(function () {
                var text = SampleFiles.read(sessionPath());
                return text !== "" && JSON.parse(text).timelines[StoreProvider.currentRule].totalIn === 0;
            }, 3000, "the new validation replaced the saved one");
        }
        Actions.dispatch({ type: "abortManualCounter" });
    }
}
