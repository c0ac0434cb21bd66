import QtQuick 2.9

// The layout shared by the small dialogs: a header band with the title, the
// message below it and a row of buttons in the bottom-right corner.
Rectangle {
    id: layout
    property string title: ""
    property string message: ""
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
        objectName: "dialogMessage"
        x: (parent.width - width) / 2
        y: 70
        width: 365
        height: 90
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        color: "#FF41454D"
        text: layout.message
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
