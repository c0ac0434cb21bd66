import QtQuick 2.9
import QtQuick.Controls 1.4 as Controls1
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.fonts 1.0
import "videotime.js" as VideoTime

// Where the video is: the clock time of the frame shown, to the millisecond,
// and the position in the play sequence against the video's length. Ctrl+G
// or a click on the time opens a field to type a clock time and go there.
Item {
    id: readout
    objectName: "videoTimeReadout"

    readonly property bool videoLoaded: StoreProvider.videoStatus !== "Null"
    // Off while a dialog is open: the keys belong to the dialog.
    property bool keysEnabled: true
    readonly property bool editing: field.visible
    readonly property string clockText: VideoTime.clockText(StoreProvider.videoCurrentTimestamp,
                                                                      StoreProvider.videoClockZones)
    readonly property string positionText:
        VideoTime.durationText(Math.max(0, StoreProvider.videoCurrentSeqNum)) + " / "
        + VideoTime.durationText(StoreProvider.videoTimelineSeqCount - 1)

    implicitWidth: row.width
    implicitHeight: 30

    function openField() {
        if (!videoLoaded)
            return;
        input.text = clockText.slice(0, 8);
        errorText.text = "";
        field.visible = true;
        input.selectAll();
        input.forceActiveFocus();
    }

    function closeField() {
        if (!field.visible)
            return;
        field.visible = false;
        errorText.text = "";
        // Keys go back to the window, whose shortcuts act again.
        input.focus = false;
    }

    function go() {
        var result = VideoTime.parseClockTime(input.text, StoreProvider.videoStartTimestamp,
                                              StoreProvider.videoEndTimestamp, StoreProvider.videoClockZones);
        if (result.error !== undefined) {
            errorText.text = result.error;
            return;
        }
        closeField();
        Actions.jumpToVideoPlayTimestamp(result.timestamp);
    }

    Controls1.Action {
        shortcut: "ctrl+g"
        enabled: readout.videoLoaded && readout.keysEnabled
        onTriggered: readout.openField()
    }

    Row {
        id: row
        spacing: 10
        anchors.verticalCenter: parent.verticalCenter

        Item {
            width: clock.width
            height: 30

            NormalText {
                id: clock
                objectName: "currentClockText"
                anchors.verticalCenter: parent.verticalCenter
                visible: !field.visible
                color: "#FF3C5676"
                font.family: Roboto.mediumFontFamily
                text: readout.clockText
            }

            MouseArea {
                anchors.fill: parent
                enabled: readout.videoLoaded
                hoverEnabled: true
                cursorShape: Qt.IBeamCursor
                onClicked: readout.openField()

                CustomizeToolTip {
                    y: 35
                    text: qsTr("Go to a time (Ctrl+G)")
                    hovered: parent.containsMouse && !field.visible
                }
            }

            // The field over the time while the user types.
            Rectangle {
                id: field
                objectName: "goToTimeField"
                visible: false
                anchors.verticalCenter: parent.verticalCenter
                x: -4
                z: 2
                // Room for a date too.
                width: 150
                height: 24
                radius: 2
                color: "#FFFFFFFF"
                border.width: 1
                border.color: errorText.text !== "" ? "#FFE5603B" : "#FF307FC6"

                TextInput {
                    id: input
                    objectName: "goToTimeInput"
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    verticalAlignment: TextInput.AlignVCenter
                    font.family: Roboto.fontFamily
                    font.pixelSize: 13
                    color: "#FF3C5676"
                    selectByMouse: true
                    selectionColor: "#FF307FC6"
                    selectedTextColor: "#FFFFFFFF"
                    clip: true
                    onAccepted: readout.go()
                    onTextEdited: errorText.text = ""
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            readout.closeField();
                    }
                    Keys.onEscapePressed: readout.closeField()
                    // Every key belongs to the field while it is open, none
                    // to the window's shortcuts.
                    Keys.onShortcutOverride: event.accepted = true
                }
            }
        }

        NormalText {
            objectName: "videoPositionText"
            anchors.verticalCenter: parent.verticalCenter
            // Under the wider field while it is open.
            opacity: field.visible ? 0 : 1
            color: "#FF9F9DA1"
            text: readout.positionText
        }
    }

    // Why a typed time was not taken, under the field.
    Rectangle {
        objectName: "goToTimeErrorBox"
        x: -4
        y: 30
        z: 2
        width: errorText.implicitWidth + 12
        height: 22
        radius: 2
        visible: field.visible && errorText.text !== ""
        color: "#FFFFFFFF"
        border.width: 1
        border.color: "#FFE5603B"

        NormalText {
            id: errorText
            objectName: "goToTimeError"
            anchors.centerIn: parent
            font.pixelSize: 12
            color: "#FFE5603B"
        }
    }
}
