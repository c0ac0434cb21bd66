import QtQuick 2.0
import QtMultimedia 5.15
import Optrix.ViewCell 1.0

// A video output over the playback cell, as the program's video panel has it.
Rectangle {
    width: 640
    height: 480
    color: "#FFFF00FF"  // shows through wherever no picture is drawn

    property alias cell: cell

    ViewCell {
        id: cell
    }

    VideoOutput {
        anchors.fill: parent
        source: cell
    }
}
