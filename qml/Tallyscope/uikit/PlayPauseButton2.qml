import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Controls 1.4 as Controls1
import QtQuick.Window 2.2
import Backpressure 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Play/pause. A click and the space key share one throttle, so a burst of
// presses toggles once. The space key works even while the tool bar is
// disabled: the shortcut's own enabled flag is all that counts.
Button {
    id: button

    // False while a dialog is open: the space key then leaves the video be.
    property bool spaceEnabled: true
    readonly property string mode: StoreProvider.videoStatus === "Playing" ? "pause" : "play"
    readonly property string variant: button.pressed ? "pressed" : button.hovered ? "hover" : "normal"
    readonly property var togglePlay: Backpressure.oneInTime(button, 200, function () {
        Actions.playPauseVideo();
    })

    width: 30
    height: 30
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    background: null

    contentItem: Image {
        source: "../assets/ic_work_" + button.mode + "_" + button.variant + ".svg"
        sourceSize: Qt.size(30 * Screen.devicePixelRatio, 30 * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
    }

    onClicked: togglePlay()

    Controls1.Action {
        shortcut: "space"
        enabled: button.spaceEnabled
        onTriggered: button.togglePlay()
    }
}
