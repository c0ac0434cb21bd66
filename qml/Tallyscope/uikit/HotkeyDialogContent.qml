import QtQuick 2.9
import QtQuick.Window 2.2

// The keyboard shortcuts as pictures of their keys, four to a row.
Rectangle {
    width: 860
    height: 430
    color: "#FFF9FAFC"

    readonly property var cells: [
        { title: "Manual count in", picture: "img_manual_count_in.svg", width: 140 },
        { title: "Manual count out", picture: "img_manual_count_out.svg", width: 140 },
        { title: "Play / Pause video", picture: "img_manual_space.svg", width: 180 },
        { title: "Speed up/down", picture: "img_manual_speed.svg", width: 140 },
        { title: "Previous second", picture: "img_manual_previous.svg", width: 140 },
        { title: "Previous 3 seconds", picture: "img_manual_previous_3.svg", width: 180 },
        { title: "Next second", picture: "img_manual_next.svg", width: 140 },
        { title: "Next 3 seconds", picture: "img_manual_next_3.svg", width: 180 }
    ]

    Grid {
        id: grid
        objectName: "hotkeyPictures"
        // Up a little, to leave two lines for the keys without pictures.
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        columns: 4
        rowSpacing: 40

        Repeater {
            model: cells
            Item {
                width: 200
                height: 160

                NormalText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 29
                    font.pixelSize: 14
                    color: "#FF3B4048"
                    text: modelData.title
                }

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 60
                    width: modelData.width
                    height: 75
                    source: "../assets/" + modelData.picture
                    sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                }
            }
        }
    }

    // Between the two rows of pictures.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: grid.y + 160 + grid.rowSpacing / 2
        width: 800
        height: 1
        color: "#FFCDCFD1"
    }

    // The keys without pictures, in two lines under the grid.
    Column {
        objectName: "hotkeyTextLines"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: grid.bottom
        anchors.topMargin: 4
        spacing: 6

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 28

            NormalText {
                objectName: "hotkeyCameraCountLine"
                color: "#FF828795"
                text: "Ctrl+Left / Ctrl+Right: previous / next camera count"
            }

            NormalText {
                objectName: "hotkeyFrameStepLine"
                color: "#FF828795"
                text: "Comma / Period: previous / next frame"
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 28

            NormalText {
                objectName: "hotkeyGoToTimeLine"
                color: "#FF828795"
                text: "Ctrl+G: go to a time"
            }

            NormalText {
                objectName: "hotkeyUndoLine"
                color: "#FF828795"
                text: "Ctrl+Z / Ctrl+Shift+Z: undo / redo a manual count"
            }
        }
    }
}
