import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The dialogs of the real window: opened the way the user or the program
// opens them, centred on the panel, with their texts; a picture of each.
TestCase {
    name: "Dialogs"
    when: program.ready

    ProgramWindow { id: program }

    function dialog(name) {
        return program.panel.dialogs[name];
    }

    function waitOpened(popup) {
        tryCompare(popup, "opened", true);
        waitForRendering(program.window.contentItem);
    }

    function closeWithEscape(popup) {
        tryVerify(program.activate);
        keyClick(Qt.Key_Escape);
        tryCompare(popup, "visible", false);
    }

    function verifyCentred(popup) {
        compare(popup.x, (program.panel.width - popup.width) / 2);
        compare(popup.y, (program.panel.height - popup.height) / 2);
    }

    function test_aboutShowsTheVersion() {
        var about = dialog("aboutDialog");
        mouseClick(program.find("titleBarInformationButton"));
        waitOpened(about);
        compare([about.width, about.height], [460, 200]);
        verifyCentred(about);
        compare(program.find("aboutVersion", about.contentItem).text, "v1.0.0.23");
        compare(program.find("aboutCopyright", about.contentItem).text, "\u00A9 2026 Arvelo. All rights reserved.");
        program.shot("dialog-about");
        mouseClick(program.find("closeDialogButton", about.contentItem));
        tryCompare(about, "visible", false);
    }

    function test_hotkeyDialogFollowsTheStore() {
        var hotkeys = dialog("hotkeyDialog");
        mouseClick(program.find("titleBarHotkeyButton"));
        compare(StoreProvider.hotkeyDialog.status, "Opened");
        waitOpened(hotkeys);
        compare([hotkeys.width, hotkeys.height], [860, 430]);
        verifyCentred(hotkeys);
        // Every key's line, undo and redo too, lies wholly inside the dialog
        // and below the pictures.
        var content = hotkeys.contentItem;
        var pictures = program.find("hotkeyPictures", content);
        var picturesBottom = pictures.mapToItem(content, 0, pictures.height).y;
        [["hotkeyCameraCountLine", "Ctrl+Left / Ctrl+Right: previous / next camera count"],
         ["hotkeyFrameStepLine", "Comma / Period: previous / next frame"],
         ["hotkeyGoToTimeLine", "Ctrl+G: go to a time"],
         ["hotkeyUndoLine", "Ctrl+Z / Ctrl+Shift+Z: undo / redo a manual count"]].forEach(function (line) {
            var item = program.find(line[0], content);
            verify(item !== null, line[0]);
            compare(item.text, line[1]);
            var box = item.mapToItem(content, 0, 0, item.width, item.height);
            verify(box.x >= 8 && box.x + box.width <= content.width - 8, line[0] + " " + box);
            verify(box.y >= picturesBottom && box.y + box.height <= content.height - 4, line[0] + " " + box);
        });
        program.shot("dialog-hotkeys");

        closeWithEscape(hotkeys);
        compare(StoreProvider.hotkeyDialog.status, "Closed");

        // The title bar's button opens it again.
        mouseClick(program.find("titleBarHotkeyButton"));
        compare(StoreProvider.hotkeyDialog.status, "Opened");
        waitOpened(hotkeys);

        // A press outside closes it too, and the store follows.
        mouseClick(program.window.contentItem, 20, 700);
        tryCompare(hotkeys, "visible", false);
        compare(StoreProvider.hotkeyDialog.status, "Closed");
    }

    function test_startingAValidationOpensTheHotkeys() {
        var hotkeys = dialog("hotkeyDialog");
        Actions.startManualCounter();
        waitOpened(hotkeys);
        closeWithEscape(hotkeys);
        compare(StoreProvider.hotkeyDialog.status, "Closed");
        Actions.dispatch({ type: "abortManualCounter" });
        compare(StoreProvider.manualCounterStatus, "Null");
    }

    function test_exportErrorShowsTheSaveError() {
        var error = dialog("errorDialog");
        compare(ObjectStore.errorDialog, error);
        var target = SampleFiles.folder + "/missing folder/result.csv";
        DialogDriver.choose([target]);
        Actions.exportCsv();
        waitOpened(error);
        verifyCentred(error);
        compare(program.find("dialogTitle", error.contentItem).text, "Export CSV Error");
        var message = program.find("dialogMessage", error.contentItem).text;
        verify(message !== "" && message !== "Error Message", message);
        compare(message, error.message);
        program.shot("dialog-export-error");
        mouseClick(program.find("okButton", error.contentItem));
        tryCompare(error, "visible", false);
    }

    function test_importErrorAndAbortTexts_data() {
        return [
            { tag: "import error", name: "importErrorDialog", title: "Damaged video",
              message: "The file is damaged and could not be imported", shot: "dialog-import-error" },
            { tag: "abort", name: "abortDialog", title: "Abort", message: "Abort manual validation?\nYour manual counts, 0 in and 0 out, will be discarded.",
              shot: "dialog-abort" }
        ];
    }

    function test_importErrorAndAbortTexts(data) {
        var popup = dialog(data.name);
        compare(ObjectStore[data.name], popup);
        popup.open();
        waitOpened(popup);
        compare([popup.width, popup.height], [425, 240]);
        verifyCentred(popup);
        compare(program.find("dialogTitle", popup.contentItem).text, data.title);
        compare(program.find("dialogMessage", popup.contentItem).text, data.message);
        program.shot(data.shot);
        closeWithEscape(popup);
    }
}
