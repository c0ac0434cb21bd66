import QtQuick 2.12
import QtQuick.Window 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.constants 1.0

// The window's own title bar: the maker's mark, the video title and the
// window buttons. It handles no presses itself, so that the frame below it
// moves the window and toggles it on a double click.
Rectangle {
    id: titleBar
    implicitWidth: 1024
    implicitHeight: 40
    color: "#FF307FC6"

    readonly property bool windowed: Window.visibility === Window.Windowed

    Image {
        objectName: "titleBarLogo"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 107
        height: 17
        source: "../assets/logo_arvelo_mark.svg"
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
    }

    // Centred in the bar, but never over the logo or the buttons: a long
    // name loses its middle, and the whole name shows in the tool tip.
    NormalText {
        id: title
        objectName: "titleBarTitle"
        readonly property int gap: 10
        readonly property int leftRoom: titleBar.width / 2 - (15 + 107) - gap
        readonly property int rightRoom: titleBar.width / 2 - (195 + 30) - gap
        anchors.centerIn: parent
        width: Math.max(0, Math.min(implicitWidth, 2 * Math.min(leftRoom, rightRoom)))
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        color: "white"
        text: StoreProvider.videoTitle

        HoverHandler {
            id: titleHover
        }

        CustomizeToolTip {
            objectName: "titleBarTitleTip"
            y: 35
            text: title.truncated ? title.text : ""
            hovered: titleHover.hovered
        }
    }

    TitleBarIconButton {
        objectName: "titleBarHotkeyButton"
        anchors { right: parent.right; rightMargin: 195; verticalCenter: parent.verticalCenter }
        iconSource: "../assets/ic_title_hotkeys.svg"
        tip: "Hotkeys"
        onClicked: Actions.showHotkeyDialog()
    }

    TitleBarIconButton {
        objectName: "titleBarInformationButton"
        anchors { right: parent.right; rightMargin: 145; verticalCenter: parent.verticalCenter }
        iconSource: "../assets/ic_title_information.svg"
        tip: "Information"
        onClicked: Actions.showAboutDialog()
    }

    TitleBarIconButton {
        objectName: "titleBarMinimizeButton"
        anchors { right: parent.right; rightMargin: 65; verticalCenter: parent.verticalCenter }
        iconSource: "../assets/ic_title_minimize.svg"
        onClicked: Actions.updateWindowStatus(Constants.windowMinimizeOps)
    }

    TitleBarIconButton {
        objectName: "titleBarMaximizeButton"
        anchors { right: parent.right; rightMargin: 35; verticalCenter: parent.verticalCenter }
        iconSource: titleBar.windowed ? "../assets/ic_title_maximize.svg" : "../assets/ic_title_restore.svg"
        onClicked: Actions.updateWindowStatus(Constants.windowToggleOps)
    }

    TitleBarIconButton {
        objectName: "titleBarCloseButton"
        anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
        iconSource: "../assets/ic_title_close.svg"
        onClicked: Actions.updateWindowStatus(Constants.windowCloseOps)
    }
}
