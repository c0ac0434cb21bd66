import QtQuick 2.9
import Tallyscope.store 1.0

// Opened by the import when recordings were imported only up to their last
// complete fragment.
ShadowedPopup {
    id: dialog
    width: 425
    height: 300

    ImportCutShortDialogContent {
        onOkClicked: dialog.close()
    }

    Component.onCompleted: ObjectStore.importCutShortDialog = dialog
}
