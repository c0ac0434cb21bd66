import QtQuick 2.9
import QtQuick.Layouts 1.3
import Tallyscope.store 1.0

// Lays out every view of the window: the title bar, the video work area, the
// counter view and the timeline, plus the dialogs centred on the panel.
Rectangle {
    id: mainPanel
    objectName: "mainPanel"
    color: "#FFEDEFF2"

    // Where the main window puts the video output.
    readonly property alias videoContainer: videoPlayerPanel.contentContainer
    readonly property alias dialogs: dialogs

    HotkeyShortcuts {
        id: hotkeyShortcuts
        objectName: "hotkeyShortcuts"
        dialogOpen: dialogs.anyOpen
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        WindowTitleBar {
            id: titleBar
            objectName: "titleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
        }

        ColumnLayout {
            id: workArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 31
            Layout.rightMargin: 31

            VideoToolButtonGroup {
                id: toolButtonGroup
                objectName: "toolButtonGroup"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
            }

            VideoPlayerPanel {
                id: videoPlayerPanel
                objectName: "videoPlayerPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true

                // Under the spinner and its text, over the picture and its
                // overlay: keeps both readable on any picture.
                Rectangle {
                    id: importBackdrop
                    objectName: "importBackdrop"
                    readonly property real spinnerHalf: loadingSpinner.width * loadingSpinner.scale / 2
                    readonly property real contentLeft: Math.min(loadingSpinner.x + loadingSpinner.width / 2 - spinnerHalf,
                                                                 importProgress.visible ? importProgress.x : Infinity)
                    readonly property real contentBottom: importProgress.visible
                                                          ? importProgress.y + importProgress.height
                                                          : loadingSpinner.y + loadingSpinner.height / 2 + spinnerHalf
                    x: contentLeft - 20
                    y: loadingSpinner.y + loadingSpinner.height / 2 - spinnerHalf - 16
                    width: parent.width - 2 * x
                    height: contentBottom + 16 - y
                    radius: 4
                    color: "#FF262A31"
                    z: 99
                    visible: loadingSpinner.visible
                }

                LoadingSpinner {
                    id: loadingSpinner
                    objectName: "loadingSpinner"
                    anchors.centerIn: parent
                    scale: 1.3
                    z: 100
                    running: StoreProvider.videoLoading
                    visible: running
                }

                ImportProgressText {
                    id: importProgress
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: loadingSpinner.bottom
                    anchors.topMargin: 16
                    z: 100
                }
            }

            VideoToolBar {
                id: videoToolBar
                objectName: "videoToolBar"
                keysEnabled: !dialogs.anyOpen
                Layout.fillWidth: true
                Layout.preferredHeight: 40
            }

            Item {
                Layout.preferredHeight: 20
            }

            Item {
                id: counterArea
                objectName: "counterArea"
                Layout.fillWidth: true
                Layout.preferredHeight: 200

                CounterView {
                    id: counterView
                    objectName: "counterView"
                    x: (counterArea.width - counterView.leftSectionWidth) / 2
                    auditPanelArea: auditPanelArea
                }
            }

            TimelineView {
                id: timelineView
                objectName: "timelineView"
                Layout.fillWidth: true
                Layout.preferredHeight: 92
            }

            Item {
                Layout.preferredHeight: 10
            }
        }
    }

    // The sampled audit's panel stays open while clips are counted: it goes
    // left of the counts, below the player's controls, down to the bottom.
    Item {
        id: auditPanelArea
        objectName: "auditPanelArea"
        x: 10
        y: workArea.y + counterArea.y
        width: workArea.x + counterArea.x + counterView.x + counterView.contentLeft - 12 - x
        height: mainPanel.height - y - 10
    }

    VideoDropArea {
        objectName: "videoDropArea"
        anchors.fill: parent
        highlightTop: titleBar.height
        messageCentreY: workArea.y + videoPlayerPanel.y + videoPlayerPanel.height / 2
    }

    DialogLayer {
        id: dialogs
        anchors.fill: parent
    }

    states: State {
        name: "Null"
        when: StoreProvider.videoStatus === "Null"
        PropertyChanges { target: videoToolBar; opacity: 0; enabled: false }
        PropertyChanges { target: counterArea; opacity: 0; enabled: false }
        PropertyChanges { target: timelineView; opacity: 0; enabled: false }
    }
}
