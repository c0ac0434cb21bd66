import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The play speed: its factor in the middle, slower at the left end and
// faster at the right end.
Item {
    id: control
    width: 90
    height: 30

    Image {
        anchors.fill: parent
        source: "../assets/bg_work_speed.svg"
        sourceSize: Qt.size(control.width * Screen.devicePixelRatio,
                            control.height * Screen.devicePixelRatio)
    }

    NormalText {
        objectName: "speedText"
        anchors.centerIn: parent
        // Below 1x as a fraction: "1/2x", "1/4x".
        text: (StoreProvider.videoPlaySpeed < 0 ? "1/" + Math.pow(2, -StoreProvider.videoPlaySpeed)
                                                : Math.pow(2, StoreProvider.videoPlaySpeed)) + "x"
        color: "#FF3C5676"
    }

    Repeater {
        model: [
            { ops: "dec", tip: qsTr("Speed down"), x: 0 },
            { ops: "inc", tip: qsTr("Speed up"), x: control.width - 30 }
        ]

        MouseArea {
            id: end
            objectName: "speed_" + modelData.ops
            x: modelData.x
            width: 30
            height: 30
            hoverEnabled: true
            onClicked: Actions.changeVideoPlaySpeed(modelData.ops)

            Image {
                anchors.fill: parent
                visible: end.containsMouse || end.pressed
                source: "../assets/bg_work_speed_" + modelData.ops + "_"
                        + (end.pressed ? "pressed" : "hover") + ".svg"
                sourceSize: Qt.size(30 * Screen.devicePixelRatio, 30 * Screen.devicePixelRatio)
            }

            CustomizeToolTip {
                y: 35
                text: modelData.tip
                hovered: end.containsMouse
            }
        }
    }
}
