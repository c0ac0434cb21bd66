import QtQuick 2.9
import Tallyscope.fonts 1.0

// Regular body text of the user interface.
Text {
    font.family: Roboto.fontFamily
    font.pixelSize: 13
}
