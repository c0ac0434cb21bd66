import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The keyboard shortcuts. Its open state lives in the store: it follows
// StoreProvider.hotkeyDialog and reports every close back.
ShadowedPopup {
    id: dialog
    width: 860
    height: 430

    HotkeyDialogContent {}

    function follow() {
        if (StoreProvider.hotkeyDialog && StoreProvider.hotkeyDialog.status === "Opened")
            open();
        else
            close();
    }

    Connections {
        target: StoreProvider
        function onHotkeyDialogChanged() { dialog.follow(); }
    }

    onClosed: {
        if (StoreProvider.hotkeyDialog && StoreProvider.hotkeyDialog.status === "Opened")
            Actions.showHotkeyDialog({ ops: "closed" });
    }
}
