import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.system 1.0
import Tallyscope.uikit 1.0

// The frameless main window. A close request becomes quitApp, so that a
// running validation can hold it back.
Window {
    id: mainWindow
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
    width: 1024
    height: 768
    minimumWidth: 1024
    minimumHeight: 768
    color: "#FFEDEFF2"
    title: "Countproof"

    readonly property alias mainPanel: mainPanel

    // The playback cell; it registers itself in ObjectStore.viewCell.
    MainViewCell {
        id: viewCellHolder
    }

    ResizableFrame {
        id: resizableFrame
        objectName: "resizableFrame"
        anchors.fill: parent
        target: mainWindow

        MainPanel {
            id: mainPanel
            anchors.fill: parent
        }
    }

    MainVideoOutput {
        parent: mainPanel.videoContainer
        anchors.fill: parent
        viewcell: viewCellHolder.viewcell
    }

    onClosing: {
        close.accepted = false;
        Actions.quitApp();
    }

    Component.onCompleted: ObjectStore.window = mainWindow
}
