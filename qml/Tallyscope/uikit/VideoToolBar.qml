import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The bar under the video: the time range, play/pause with the speed, where
// the video is, the jumps between the camera's counts and the display-switch
// button.
Item {
    id: toolBar
    // False while a dialog is open: play/pause leaves its key alone.
    property bool keysEnabled: true
    implicitWidth: 962
    implicitHeight: 40

    NormalText {
        objectName: "timeRangeText"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: StoreProvider.videoStartLocaleText + " ~ " + StoreProvider.videoEndLocaleText
        color: "#FF9F9DA1"
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        PlayPauseButton2 {
            id: playPauseButton
            objectName: "playPauseButton"
            spaceEnabled: toolBar.keysEnabled
        }

        VideoSpeedControl {
            id: speedControl
            objectName: "speedControl"
        }
    }

    // Where the video is, right of the play controls.
    VideoTimeReadout {
        id: timeReadout
        keysEnabled: toolBar.keysEnabled
        anchors.left: parent.horizontalCenter
        anchors.leftMargin: 75
        anchors.verticalCenter: parent.verticalCenter
    }

    CountJumper {
        id: countJumper
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Row {
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter

            RectButton {
                objectName: "previousCountButton"
                opacity: enabled ? 1 : 0.5
                width: 30
                iconSource: Qt.resolvedUrl("../assets/ic_work_count_previous.svg")
                tip: qsTr("Previous count")
                enabled: countJumper.hasPrevious
                onClicked: countJumper.previous()
            }

            RectButton {
                objectName: "nextCountButton"
                opacity: enabled ? 1 : 0.5
                width: 30
                iconSource: Qt.resolvedUrl("../assets/ic_work_count_next.svg")
                tip: qsTr("Next count")
                enabled: countJumper.hasNext
                onClicked: countJumper.next()
            }
        }

        RectButton {
            objectName: "propertiesButton"
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            iconSource: Qt.resolvedUrl("../assets/ic_work_properties.svg")
            tip: qsTr("Custom properties")
            checked: StoreProvider.videoControlOverlayVisible
            onClicked: Actions.toggleVideoControlOverlayVisible()
        }
    }
}
