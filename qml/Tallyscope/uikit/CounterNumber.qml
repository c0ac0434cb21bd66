import QtQuick 2.9
import Tallyscope.fonts 1.0

// A camera count of the current second, large.
Text {
    width: 100
    height: 40
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.family: Roboto.mediumFontFamily
    font.pixelSize: 38
    color: "#FF3B4048"
}
