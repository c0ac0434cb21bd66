import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Window 2.2

// The light framed button of the tool rows: an optional icon left of the
// text, both centred as one row.
Button {
    id: button
    property string iconSource: ""
    property string tip: ""

    width: 150
    height: 30
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    // The style's insets would shrink the background inside the button.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            Image {
                visible: button.iconSource !== ""
                width: 30
                height: 30
                source: button.iconSource
                sourceSize: Qt.size(30 * Screen.devicePixelRatio, 30 * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectFit
            }
            NormalText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.enabled ? "#FF3C5676" : "#FFAAAAAA"
            }
        }
    }

    background: Rectangle {
        radius: 2
        border.width: 1
        border.color: !button.enabled ? "#FFDADEE1"
                    : (button.pressed || button.checked) ? "#FF307FC6"
                    : button.hovered ? "#FFB1C5DD" : "#FFBFCEE3"
        color: !button.enabled ? "#FFF9FAFC"
             : (button.pressed || button.checked) ? "#FF96C0EE"
             : button.hovered ? "#FFC7DCF2" : "#FFE6ECF5"
    }

    CustomizeToolTip {
        y: button.height + 5
        text: button.tip
        hovered: button.hovered
    }
}
