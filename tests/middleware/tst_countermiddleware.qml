import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The counter stage: the abort check in front of import, quit and rule
// selection while a manual validation runs, the hotkey help at its start,
// and the export's failure paths. The file dialogs are Qt's own, answered
// by DialogDriver.
TestCase {
    name: "CounterMiddleware"
    when: windowShown

    StoreChain { id: chain }

    // The state at the moments the file dialog appeared and the engine was
    // asked to quit.
    property var statusAtDialog: []
    property var statusAtQuit: []

    Connections {
        target: DialogDriver
        function onFileDialogShown() { statusAtDialog.push(StoreProvider.manualCounterStatus); }
    }
    Connections {
        target: QuitProbe
        function onQuitCountChanged() { statusAtQuit.push(StoreProvider.manualCounterStatus); }
    }

    function initTestCase() {
        chain.build();
    }

    function init() {
        DialogDriver.reset();
        statusAtDialog = [];
        statusAtQuit = [];
    }

    function cleanup() {
        if (StoreProvider.manualCounterStatus !== "Null")
            Actions.dispatch({ type: "abortManualCounter" });
        compare(DialogDriver.pendingAnswers, 0, "every queued dialog answer was used");
    }

    // A running validation with two manual "in" counts.
    function startCounting() {
        Actions.startManualCounter();
        Actions.incManualCounter("in");
        Actions.incManualCounter("in");
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 2);
    }

    function fileDialogCount() {
        return DialogDriver.handled.length;
    }

    function test_importWithoutValidationAsksForFiles() {
        var opened = chain.abortDialog.openCount;
        DialogDriver.cancelNext();
        Actions.importVideoFiles();
        compare(fileDialogCount(), 1);
        compare(DialogDriver.handled[0].title, "Video");
        compare(DialogDriver.handled[0].save, false);
        compare(chain.abortDialog.openCount, opened);
    }

    function test_askToSelectRuleWithoutValidationDoesNothing() {
        var before = chain.state();
        var opened = chain.abortDialog.openCount;
        Actions.askToSelectRule("Door@Counting");
        verify(chain.state() === before);
        compare(chain.abortDialog.openCount, opened);
    }

    function test_heldBackDuringValidation_data() {
        return [
            { tag: "import", request: function () { Actions.importVideoFiles(); },
              held: [{ type: "abortManualCounter" }, { type: "importVideoFiles" }] },
            { tag: "quit", request: function () { Actions.quitApp(); },
              held: [{ type: "abortManualCounter" }, { type: "quitApp" }] },
            { tag: "rule selection", request: function () { Actions.askToSelectRule("Door@Counting"); },
              held: [{ type: "abortManualCounter" }] }
        ];
    }

    // "Cancel" keeps the validation and its counts and carries nothing out.
    function test_heldBackDuringValidation(data) {
        startCounting();
        var opened = chain.abortDialog.openCount;
        var quits = QuitProbe.quitCount;
        data.request();
        compare(chain.abortDialog.openCount, opened + 1);
        compare(chain.abortDialog.abortActions, data.held);
        chain.abortDialog.cancel();
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 2);
        compare(fileDialogCount(), 0);
        compare(QuitProbe.quitCount, quits);
    }

    function test_abortThenImportAsksForFiles() {
        startCounting();
        Actions.importVideoFiles();
        compare(fileDialogCount(), 0);
        DialogDriver.cancelNext();
        chain.abortDialog.abort();
        compare(fileDialogCount(), 1);
        compare(statusAtDialog, ["Null"]);
        compare(StoreProvider.manualCounterTotalIn, 0);
    }

    function test_abortThenQuitQuits() {
        startCounting();
        var quits = QuitProbe.quitCount;
        Actions.quitApp();
        compare(QuitProbe.quitCount, quits);
        chain.abortDialog.abort();
        compare(QuitProbe.quitCount, quits + 1);
        compare(statusAtQuit, ["Null"]);
        compare(StoreProvider.manualCounterTotalIn, 0);
    }

    function test_abortFromTheRuleSelectorOnlyEndsTheValidation() {
        startCounting();
        var quits = QuitProbe.quitCount;
        Actions.askToSelectRule("Door@Counting");
        chain.abortDialog.abort();
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(fileDialogCount(), 0);
        compare(QuitProbe.quitCount, quits);
    }

    function test_startingAValidationOpensTheHotkeyHelp() {
        Actions.showHotkeyDialog({ ops: "closed" });
        var changes = [];
        var onStatus = function () { changes.push("status " + StoreProvider.manualCounterStatus); };
        var onHotkeys = function () { changes.push("hotkeys " + StoreProvider.hotkeyDialog.status); };
        StoreProvider.manualCounterStatusChanged.connect(onStatus);
        StoreProvider.hotkeyDialogChanged.connect(onHotkeys);
        Actions.startManualCounter();
        StoreProvider.manualCounterStatusChanged.disconnect(onStatus);
        StoreProvider.hotkeyDialogChanged.disconnect(onHotkeys);
        compare(changes, ["status Running", "hotkeys Opened"]);
    }

    function test_exportOnlyForOpen() {
        Actions.exportCsv({ ops: "closed" });
        compare(fileDialogCount(), 0);
    }

    function test_cancelledExportWritesNothing() {
        var opened = chain.errorDialog.openCount;
        DialogDriver.cancelNext();
        Actions.exportCsv();
        compare(fileDialogCount(), 1);
        compare(DialogDriver.handled[0].title, "Export File Name");
        compare(DialogDriver.handled[0].save, true);
        compare(chain.errorDialog.openCount, opened);
    }

    // Without a video the title and the rule are empty: the proposed name
    // is only the hyphen.
    function test_exportProposesTheNameInTheDefaultFolder() {
        DialogDriver.cancelNext();
        Actions.exportCsv();
        compare(DialogDriver.handled[0].fileName, "-.csv");
        compare(DialogDriver.handled[0].directory, File.prepareDefaultExportFolder());
    }

    function test_unwritableTargetShowsTheSaveError() {
        startCounting();
        var target = SampleFiles.folder + "/missing folder/result.csv";
        var expectedError = File.save(target, "x");
        verify(expectedError !== "");
        var opened = chain.errorDialog.openCount;
        DialogDriver.choose([target]);
        Actions.exportCsv();
        compare(chain.errorDialog.openCount, opened + 1);
        compare(chain.errorDialog.title, "Export CSV Error");
        // The path and the reason.
        compare(chain.errorDialog.message, "Could not write " + target + ": " + expectedError);
        verify(!SampleFiles.exists(target));
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 2);
    }
}
