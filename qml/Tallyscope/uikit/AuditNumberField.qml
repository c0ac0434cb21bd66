import QtQuick 2.9
import Tallyscope.fonts 1.0

// A framed one-line field for a number in the audit's settings.
TextInput {
    id: input
    width: 80
    height: 26
    leftPadding: 6
    rightPadding: 6
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    clip: true
    color: "#FF3C5676"
    font.family: Roboto.fontFamily
    font.pixelSize: 13

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: 2
        color: "white"
        border.width: 1
        border.color: input.activeFocus ? "#FF307FC6" : "#FFCDCFD1"
    }
}
