import QtQuick 2.9
import QtQuick.Controls 2.2
import QtGraphicalEffects 1.0

// The frame of every dialog: a white modal card with a soft shadow and a
// close button in its top-right corner. Escape or a press outside closes it
// (each dialog's safe answer); Return gives its default answer.
Popup {
    id: popup
    default property alias content: holder.data
    // What Return does; a dialog with a question sets its default answer.
    property var defaultAnswer: function () { popup.close(); }

    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    dim: false
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Item {
        RectangularGlow {
            x: 1
            y: 3
            width: popup.width
            height: popup.height
            spread: 0.05
            color: "#33000000"
            glowRadius: 3
            cornerRadius: 3
        }
        Rectangle {
            width: popup.width
            height: popup.height
            color: "white"
        }
    }

    contentItem: Item {
        // Takes the popup's focus, so that it hears Return.
        focus: true
        Keys.onReturnPressed: popup.defaultAnswer()
        Keys.onEnterPressed: popup.defaultAnswer()
        implicitWidth: holder.childrenRect.width
        implicitHeight: holder.childrenRect.height

        Item {
            id: holder
            width: popup.width
            height: popup.height
        }

        CloseDialogButton {
            objectName: "closeDialogButton"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: popup.close()
        }
    }
}
