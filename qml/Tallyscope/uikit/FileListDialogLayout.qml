import QtQuick 2.9

// The layout of the dialogs that name files: a header band with the title,
// the message, a scrolling list of one line per file and a row of buttons
// in the bottom-right corner.
Rectangle {
    id: layout
    property string title: ""
    property string message: ""
    // The lines of the list, one per file.
    property var lines: []
    default property alias buttons: buttonRow.data

    width: 425
    height: 240
    color: "#FFF9FAFC"

    Rectangle {
        width: parent.width
        height: 40
        color: "#FFEDEFF2"

        NormalText {
            objectName: "dialogTitle"
            anchors.centerIn: parent
            font.pixelSize: 14
            color: "#FF555453"
            text: layout.title
        }
    }

    NormalText {
        id: message
        objectName: "dialogMessage"
        x: 30
        y: 60
        width: parent.width - 60
        wrapMode: Text.WordWrap
        color: "#FF41454D"
        text: layout.message
    }

    ListView {
        id: list
        objectName: "dialogFileList"
        x: 30
        anchors.top: message.bottom
        anchors.topMargin: 10
        anchors.bottom: buttonRow.top
        anchors.bottomMargin: 15
        width: parent.width - 60
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: layout.lines
        delegate: NormalText {
            objectName: "dialogFileLine"
            width: list.width
            elide: Text.ElideMiddle
            color: "#FF41454D"
            text: modelData
        }
    }

    Row {
        id: buttonRow
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 10
    }
}
