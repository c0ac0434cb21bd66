import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// A running manual validation guards the window: the close button and the
// import button ask first through the abort dialog; "Cancel" keeps the
// validation, "Abort" ends it and then does what was asked.
TestCase {
    name: "ValidationGuard"
    when: program.ready

    ProgramWindow { id: program }

    property string first: ""
    property string second: ""

    function recording(name, start) {
        var path = SampleFiles.generate(name, ["--duration", "2", "--fps", "5", "--size", "64x48",
                                               "--preset", "ultrafast", "--start", start]);
        verify(path !== "");
        return path;
    }

    function initTestCase() {
        first = recording("first.mp4", "2017-07-18T10:00:00Z");
        second = recording("second.mp4", "2017-07-19T10:00:00Z");
        DialogDriver.choose([first]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(StoreProvider.videoTitle, "first.mp4");
    }

    function init() {
        DialogDriver.reset();
        tryVerify(program.activate);
        Actions.startManualCounter();
        compare(StoreProvider.manualCounterStatus, "Running");
        // Starting a validation opens the hotkey help; put it away.
        var hotkeys = program.panel.dialogs.hotkeyDialog;
        tryCompare(hotkeys, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(hotkeys, "visible", false);
    }

    function cleanup() {
        var abort = program.panel.dialogs.abortDialog;
        if (abort.visible) {
            abort.close();
            tryCompare(abort, "visible", false);
        }
        if (StoreProvider.manualCounterStatus !== "Null")
            Actions.dispatch({ type: "abortManualCounter" });
    }

    function button(name) {
        return program.find(name, program.panel.dialogs.abortDialog.contentItem);
    }

    function openAbortDialogWith(requester) {
        var abort = program.panel.dialogs.abortDialog;
        mouseClick(program.find(requester));
        tryCompare(abort, "opened", true);
        return abort;
    }

    function test_closeButtonAsksAndCancelKeepsTheValidation() {
        var quits = QuitProbe.quitCount;
        var abort = openAbortDialogWith("titleBarCloseButton");
        program.shot("dialog-abort-on-close");
        verify(program.window.visible);
        compare(QuitProbe.quitCount, quits);

        mouseClick(button("cancelButton"));
        tryCompare(abort, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(QuitProbe.quitCount, quits);
        verify(program.window.visible);
        compare(DialogDriver.handled.length, 0);
    }

    function test_closeButtonThenAbortQuits() {
        var quits = QuitProbe.quitCount;
        var abort = openAbortDialogWith("titleBarCloseButton");
        mouseClick(button("abortButton"));
        tryCompare(abort, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(QuitProbe.quitCount, quits + 1);
    }

    function test_importThenCancelKeepsTheValidation() {
        var title = StoreProvider.videoTitle;
        var abort = openAbortDialogWith("importButton");
        // No file chooser before the user has answered.
        compare(DialogDriver.handled.length, 0);
        mouseClick(button("cancelButton"));
        tryCompare(abort, "visible", false);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(DialogDriver.handled.length, 0);
        compare(StoreProvider.videoTitle, title);
    }

    function test_importThenAbortEndsTheValidationThenChooses() {
        var statusAtChooser = "";
        var onShown = function () { statusAtChooser = StoreProvider.manualCounterStatus; };
        DialogDriver.fileDialogShown.connect(onShown);
        var abort = openAbortDialogWith("importButton");
        DialogDriver.choose([second]);
        mouseClick(button("abortButton"));
        DialogDriver.fileDialogShown.disconnect(onShown);

        tryCompare(abort, "visible", false);
        compare(DialogDriver.handled.length, 1);
        compare(statusAtChooser, "Null");
        compare(StoreProvider.manualCounterStatus, "Null");
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        tryCompare(StoreProvider, "videoTitle", "second.mp4");
    }
}
