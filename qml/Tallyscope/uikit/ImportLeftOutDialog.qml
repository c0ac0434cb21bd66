import QtQuick 2.9
import Tallyscope.store 1.0

// Opened by the import when it left recordings out.
ShadowedPopup {
    id: dialog
    width: 425
    height: 300

    ImportLeftOutDialogContent {
        onOkClicked: dialog.close()
    }

    Component.onCompleted: ObjectStore.importLeftOutDialog = dialog
}
