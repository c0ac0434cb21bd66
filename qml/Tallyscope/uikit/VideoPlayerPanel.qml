import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The video area: a click anywhere on the video plays or pauses; the content
// container takes the video output and the loading spinner; the display
// switches open at the bottom right. Without a video it says what to do.
Rectangle {
    id: panel
    default property alias content: contentContainer.data
    property alias contentContainer: contentContainer

    implicitWidth: 640
    implicitHeight: 330
    color: "#FF2E3139"

    // Not throttled: only the button and the space key share the throttle.
    MouseArea {
        id: videoMouseArea
        objectName: "videoMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        propagateComposedEvents: true
        enabled: StoreProvider.videoStatus !== "Null"
        onClicked: Actions.playPauseVideo()
    }

    Item {
        id: contentContainer
        anchors.fill: parent
    }

    VideoEmptyHint {
        anchors.centerIn: parent
    }

    VideoControlOverlay {
        id: controlOverlay
        objectName: "videoControlOverlay"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: StoreProvider.videoControlOverlayVisible
        enabled: visible
        maximumHeight: panel.height
    }
}
