import QtQuick 2.9
import QtQuick.Controls 2.2

// An on/off switch: a blue track with the knob at the right when on, grey
// with the knob at the left when off.
AbstractButton {
    id: control

    width: 54
    height: 20
    padding: 0
    checkable: true
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: 10
        color: control.checked ? "#FF307FC6" : "#FF959595"
        Behavior on color {
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }

    contentItem: Item {
        Rectangle {
            objectName: "knob"
            width: 10
            height: 10
            radius: 5
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? control.width - width - 6 : 6
            Behavior on x {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }
}
