import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The row above the video: the import button and the rule selector. The
// selector works during a validation too: every rule keeps its own counts.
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
}
