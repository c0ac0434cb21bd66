import QtQuick 2.9
import Tallyscope.store 1.0

// A generic failure; the opener sets `title` and `message`, then opens it.
ShadowedPopup {
    id: dialog
    property string title: "Damaged video"
    property string message: "Error Message"

    width: 425
    height: 240

    ErrorDialogContent {
        title: dialog.title
        message: dialog.message
        onOkClicked: dialog.close()
    }

    Component.onCompleted: ObjectStore.errorDialog = dialog
}
