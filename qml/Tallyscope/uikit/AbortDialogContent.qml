import QtQuick 2.9

// "Abort manual validation?" with the Abort and Cancel buttons.
MessageDialogLayout {
    id: content
    signal abortClicked()
    signal cancelClicked()

    title: "Abort"
    message: "Abort manual validation?"

    BlockButton {
        objectName: "abortButton"
        text: "Abort"
        onClicked: content.abortClicked()
    }
    BlockButton {
        objectName: "cancelButton"
        text: "Cancel"
        color: "#FF878787"
        onClicked: content.cancelClicked()
    }
}
