import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Window 2.2

// The close button in the top-right corner of every dialog.
Button {
    id: button
    width: 40
    height: 40
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    contentItem: Image {
        source: "../assets/ic_dialog_close.svg"
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(button.width * Screen.devicePixelRatio,
                            button.height * Screen.devicePixelRatio)
    }

    background: Rectangle {
        color: button.pressed ? "#4D000000" : button.hovered ? "#1A000000" : "transparent"
    }
}
