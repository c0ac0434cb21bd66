import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Window 2.2

// A 30 x 30 icon button of the title bar, white on the brand blue.
Button {
    id: button
    property string iconSource: ""
    property string tip: ""

    width: 30
    height: 30
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    contentItem: Image {
        source: button.iconSource
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(button.width * Screen.devicePixelRatio,
                            button.height * Screen.devicePixelRatio)
    }

    background: Rectangle {
        color: button.pressed ? "#FF175793" : button.hovered ? "#FF2569A8" : "transparent"
    }

    CustomizeToolTip {
        y: 35
        text: button.tip
        hovered: button.hovered
    }
}
