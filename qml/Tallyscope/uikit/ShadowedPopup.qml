import QtQuick 2.9
import QtQuick.Controls 2.2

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

    // The shadow is made of plain rectangles, so that it shows under the
    // software renderer as well (a glow needs OpenGL): rings growing by a
    // pixel, each faintly dark, offset down and right, deepest under the
    // card. A thin border over the content keeps the near-white card's edge
    // where the shadow is faint.
    background: Item {
        Repeater {
            model: 3
            Rectangle {
                readonly property int grow: index + 1
                x: 1 - grow
                y: 3 - grow
                width: popup.width + 2 * grow
                height: popup.height + 2 * grow
                radius: 3 + grow
                color: "#12000000"
            }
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

        Rectangle {
            objectName: "popupEdge"
            width: popup.width
            height: popup.height
            color: "transparent"
            border.width: 1
            border.color: "#FFCDCFD1"
        }

        CloseDialogButton {
            objectName: "closeDialogButton"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: popup.close()
        }
    }
}
