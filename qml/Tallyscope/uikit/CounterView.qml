import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.fonts 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The camera's counts beside the user's for the current rule: the current
// second on the left, the totals up to it on the right.
Item {
    id: view

    readonly property int leftSectionWidth: 400
    readonly property int rightSectionWidth: 282
    readonly property bool counting: StoreProvider.manualCounterStatus === "Running"
    // The left edge of what the view shows: its rows jut out to the left of
    // the centred section.
    readonly property real contentLeft: Math.min(0, countRows.x)
    // Handed on to the audit's button: where its panel goes.
    property alias auditPanelArea: auditButton.panelArea

    implicitWidth: leftSectionWidth + rightSectionWidth
    implicitHeight: 200
    width: implicitWidth
    height: implicitHeight

    // ---- This second --------------------------------------------------------
    Item {
        id: leftSection
        width: view.leftSectionWidth
        height: 200

        MediumText {
            width: parent.width
            height: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 13
            color: "#FF9F9DA1"
            text: qsTr("This second")
        }

        Column {
            id: countRows
            anchors.right: parent.right
            y: 26
            spacing: 10

            Row {
                anchors.right: parent.right
                CounterHead { width: 80; text: qsTr("In") }
                Item { width: 40; height: 1 }
                CounterHead { width: 80; text: qsTr("Out") }
                Item { width: 100; height: 1 }
            }

            Item { width: 1; height: 5 }

            Row {
                anchors.right: parent.right
                Image {
                    width: 40
                    height: 40
                    source: "../assets/ic_work_camera.svg"
                    sourceSize: Qt.size(40 * Screen.devicePixelRatio, 40 * Screen.devicePixelRatio)
                }
                Item { width: 50; height: 1 }
                CounterNumber { objectName: "cameraCurrentIn"; text: StoreProvider.counterCurrentIn }
                Item { width: 20; height: 1 }
                CounterNumber { objectName: "cameraCurrentOut"; text: StoreProvider.counterCurrentOut }
                Item { width: 90; height: 1 }
            }

            Rectangle {
                anchors.right: parent.right
                width: 400
                height: 1
                color: "#FFCDCFD1"
            }

            Row {
                anchors.right: parent.right
                Image {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    source: "../assets/ic_work_manual_count.svg"
                    sourceSize: Qt.size(40 * Screen.devicePixelRatio, 40 * Screen.devicePixelRatio)
                }
                Item { width: 20; height: 1 }
                AuditButton {
                    id: auditButton
                    objectName: "auditButton"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: 10; height: 1 }
                ManualCounter {
                    id: manualCounter
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: 10; height: 1 }
                RectButton {
                    id: rowResetButton
                    objectName: "rowResetButton"
                    width: 80
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Reset")
                    onClicked: Actions.resetManualCounter()
                }
            }
        }
    }

    // ---- Total --------------------------------------------------------------
    Item {
        id: rightSection
        x: view.leftSectionWidth
        width: view.rightSectionWidth
        height: 200

        MediumText {
            width: parent.width
            y: 25
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: "#FF9F9DA1"
            text: qsTr("Total")
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 56
            spacing: 10

            Row {
                CounterHead { width: 50; text: qsTr("In") }
                CounterHead { width: 50; text: qsTr("Out") }
            }
            Row {
                CounterTotal { objectName: "cameraTotalIn"; text: StoreProvider.counterCurrentAccIn }
                CounterTotal { objectName: "cameraTotalOut"; text: StoreProvider.counterCurrentAccOut }
            }
            Rectangle {
                width: 100
                height: 1
                color: "#FFCDCFD1"
            }
            Row {
                id: manualTotals
                CounterTotal { objectName: "manualTotalIn"; text: StoreProvider.manualCounterCurrentAccIn }
                CounterTotal { objectName: "manualTotalOut"; text: StoreProvider.manualCounterCurrentAccOut }
            }
        }

        // The camera's accuracy over the seconds validated so far (the
        // export's formula, over the whole video, differs before the end).
        Column {
            id: accuracy
            x: totalResetButton.x + (totalResetButton.width - width) / 2
            y: 56
            spacing: 10
            CounterHead {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Accuracy")
            }
            CounterTotal {
                objectName: "runningAccuracy"
                anchors.horizontalCenter: parent.horizontalCenter
                width: implicitWidth
                text: CounterMiddleware.formatAccuracyRate(StoreProvider.manualCounterAccuracy)
            }
        }

        RectButton {
            id: totalResetButton
            objectName: "totalResetButton"
            width: 50
            height: 20
            anchors.right: parent.right
            anchors.rightMargin: 26
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 66
            text: qsTr("Reset")
            onClicked: Actions.askToClearManualCounter()
        }

        BlockButton {
            id: exportButton
            objectName: "exportButton"
            anchors.right: parent.horizontalCenter
            anchors.rightMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            text: qsTr("Export")
            onClicked: Actions.exportCsv()
        }

        // The verification report (PDF) beside the CSV; while it is made the
        // button shows how far it got.
        BlockButton {
            id: reportButton
            objectName: "reportButton"
            readonly property bool making: StoreProvider.reportProgress >= 0
            anchors.left: parent.horizontalCenter
            anchors.leftMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            text: making ? qsTr("Report %1%").arg(Math.floor(StoreProvider.reportProgress * 100))
                         : qsTr("Report")
            onClicked: if (!making) Actions.exportReport()
        }
    }

    state: counting ? "Counting" : "Initial"
    states: [
        State {
            name: "Initial"
            PropertyChanges { target: rowResetButton; enabled: false; opacity: 0 }
            PropertyChanges { target: totalResetButton; enabled: false; opacity: 0 }
            PropertyChanges { target: exportButton; enabled: false; opacity: 0 }
            PropertyChanges { target: reportButton; enabled: false; opacity: 0 }
            PropertyChanges { target: manualTotals; visible: false }
            PropertyChanges { target: accuracy; visible: false }
        },
        State {
            name: "Counting"
            PropertyChanges { target: rowResetButton; enabled: true; opacity: 1 }
            PropertyChanges { target: totalResetButton; enabled: true; opacity: 1 }
            PropertyChanges { target: exportButton; enabled: true; opacity: 1 }
            PropertyChanges { target: reportButton; enabled: true; opacity: 1 }
            PropertyChanges { target: manualTotals; visible: true }
            PropertyChanges { target: accuracy; visible: true }
        }
    ]
}
