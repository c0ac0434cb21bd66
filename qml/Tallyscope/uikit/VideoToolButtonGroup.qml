import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The row above the video: the import button and the rule selector. While a
// validation runs, a click area over the selector asks to end it first.
Item {
    id: group
    implicitWidth: 962
    implicitHeight: 50

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10

        RectButton {
            id: importButton
            objectName: "importButton"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Import")
            iconSource: Qt.resolvedUrl("../assets/ic_work_import.svg")
            onClicked: {
                Actions.importVideoFiles();
                // The file dialog took the keyboard: give it back to the
                // window so that the shortcuts work at once.
                if (group.Window.window) {
                    group.Window.window.requestActivate();
                    group.Window.contentItem.forceActiveFocus();
                }
            }
        }

        RulesComboBox {
            id: rulesComboBox
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: ruleGuard
        objectName: "ruleGuard"
        x: row.x + rulesComboBox.x
        y: row.y + rulesComboBox.y
        width: rulesComboBox.width
        height: rulesComboBox.height
        enabled: StoreProvider.manualCounterStatus !== "Null"
        onClicked: Actions.askToSelectRule()
    }
}
