import QtQuick 2.9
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

    NormalText {
        objectName: "titleBarTitle"
        anchors.centerIn: parent
        color: "white"
        text: StoreProvider.videoTitle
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
