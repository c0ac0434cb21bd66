import QtQuick 2.9

// A failure with the opener's title and message.
MessageDialogLayout {
    id: content
    signal okClicked()

    BlockButton {
        objectName: "okButton"
        text: "OK"
        onClicked: content.okClicked()
    }
}
