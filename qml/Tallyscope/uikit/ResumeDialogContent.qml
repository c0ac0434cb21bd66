import QtQuick 2.9

// "Resume manual validation?" with the Resume and Discard buttons.
MessageDialogLayout {
    id: content
    signal resumeClicked()
    signal discardClicked()

    title: "Resume"
    message: "Resume manual validation?"

    BlockButton {
        objectName: "resumeButton"
        text: "Resume"
        onClicked: content.resumeClicked()
    }
    BlockButton {
        objectName: "discardButton"
        text: "Discard"
        color: "#FF878787"
        onClicked: content.discardClicked()
    }
}
