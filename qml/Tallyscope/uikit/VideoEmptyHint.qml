import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0

// What an empty window asks for: recordings, dropped onto it or imported,
// and which files those are. Gone once a video is loaded or while one loads.
Column {
    id: hint
    objectName: "videoEmptyHint"

    spacing: 10
    visible: StoreProvider.videoStatus === "Null" && !StoreProvider.videoLoading

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        source: "../assets/img_empty_drop.svg"
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
    }

    MediumText {
        objectName: "videoEmptyHintText"
        anchors.horizontalCenter: parent.horizontalCenter
        color: "#FFEDEFF2"
        font.pixelSize: 16
        text: qsTr("Drop camera recordings here or press Import")
    }

    NormalText {
        objectName: "videoEmptyHintTypes"
        anchors.horizontalCenter: parent.horizontalCenter
        color: "#FF9F9DA1"
        text: qsTr("MP4 and 3GP recordings (*.mp4, *.3gp)")
    }
}
