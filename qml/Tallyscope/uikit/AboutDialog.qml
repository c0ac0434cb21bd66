import QtQuick 2.9
import Tallyscope.store 1.0

// Opens whenever the store signals showAboutDialog.
ShadowedPopup {
    id: dialog
    width: 460
    height: 200

    AboutDialogContent {}

    Connections {
        target: StoreProvider
        function onShowAboutDialog() { dialog.open(); }
    }
}
