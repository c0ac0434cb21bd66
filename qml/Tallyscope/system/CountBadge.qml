import QtQuick 2.9
import Tallyscope.fonts 1.0

// A count on the picture: white bold text on a rounded patch of its colour,
// centred on a point of the overlay, kept inside it.
Rectangle {
    property alias text: caption.text
    property color colour: "#FF2660B7"
    // The point (pixels) to centre on; none hides it.
    property var centre: null

    width: caption.implicitWidth + 14
    height: caption.implicitHeight + 6
    radius: height / 2
    color: colour
    border.color: "#CCFFFFFF"
    border.width: 1
    x: centre ? Math.max(0, Math.min(parent.width - width, centre.x - width / 2)) : 0
    y: centre ? Math.max(0, Math.min(parent.height - height, centre.y - height / 2)) : 0

    Text {
        id: caption
        anchors.centerIn: parent
        font.family: Roboto.mediumFontFamily
        font.pixelSize: 15
        font.bold: true
        color: "white"
    }
}
