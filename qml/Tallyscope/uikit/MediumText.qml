import QtQuick 2.9
import Tallyscope.fonts 1.0

// Medium-weight text for headings and titles.
Text {
    font.family: Roboto.mediumFontFamily
    font.pixelSize: 14
}
