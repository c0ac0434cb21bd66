import QtQuick 2.9

// Tells that an import failed on a damaged file.
MessageDialogLayout {
    id: content
    signal okClicked()

    title: "Damaged video"
    message: "The file is damaged and could not be imported"

    BlockButton {
        objectName: "okButton"
        text: "OK"
        onClicked: content.okClicked()
    }
}
