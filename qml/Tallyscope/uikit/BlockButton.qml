import QtQuick 2.9
import QtQuick.Controls 2.2

// The filled button of dialogs and the counter view.
Button {
    id: button
    property color color: "#FF307FC6"

    width: 100
    height: 30
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    // The style's insets would shrink the background inside the button.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    contentItem: NormalText {
        text: button.text
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: button.enabled ? 1 : 0.3
    }

    background: Rectangle {
        radius: 2
        color: button.color
        opacity: button.enabled ? 1 : 0.3
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: "black"
            opacity: button.pressed ? 0.3 : button.hovered ? 0.2 : 0
        }
    }
}
