import QtQuick 2.0
import Optrix.ViewCell 1.0
import Tallyscope.system 1.0

// The software video output over the playback cell, on a background that
// shows wherever no picture is drawn.
Rectangle {
    width: 640
    height: 480
    color: "#FFFF00FF"

    property alias cell: cell
    property alias output: output

    ViewCell {
        id: cell
    }

    SoftwareVideoOutput {
        id: output
        anchors.fill: parent
        source: cell
    }
}
