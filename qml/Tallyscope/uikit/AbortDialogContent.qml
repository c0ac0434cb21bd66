import QtQuick 2.9

// "Abort manual validation?" with what it would discard, and the Abort and
// Cancel buttons; Cancel, the safe answer, is the default.
MessageDialogLayout {
    id: content
    property int discardedIn: 0
    property int discardedOut: 0
    signal abortClicked()
    signal cancelClicked()

    title: "Abort"
    message: "Abort manual validation?\n"
             + qsTr("Your manual counts, %1 in and %2 out, will be discarded.")
               .arg(content.discardedIn).arg(content.discardedOut)

    BlockButton {
        objectName: "abortButton"
        text: "Abort"
        color: "#FF878787"
        onClicked: content.abortClicked()
    }
    BlockButton {
        objectName: "cancelButton"
        text: "Cancel"
        onClicked: content.cancelClicked()
    }
}
