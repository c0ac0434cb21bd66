import QtQuick 2.9

// The play position on the timeline: a line over the plot band with a round
// handle right below it.
Item {
    id: needle

    property real lineHeight: 56

    width: 2
    implicitHeight: lineHeight + 20

    Rectangle {
        id: line
        width: 2
        height: needle.lineHeight
        color: "#FF1A1F21"
    }

    Rectangle {
        id: handle
        width: 20
        height: 20
        radius: 10
        x: (needle.width - width) / 2
        y: needle.lineHeight
        color: "#FF307FC6"
        antialiasing: true

        Rectangle {
            width: 8
            height: 8
            radius: 4
            anchors.centerIn: parent
            color: "#FF1A1F21"
            antialiasing: true
        }
    }
}
