import QtQuick 2.9
import Tallyscope.store 1.0

// Opened by the import when any of its files could not be read.
ShadowedPopup {
    id: dialog
    width: 425
    height: 240

    ImportErrorDialogContent {
        onOkClicked: dialog.close()
        onImportOthersClicked: dialog.close()
    }

    Component.onCompleted: ObjectStore.importErrorDialog = dialog
}
