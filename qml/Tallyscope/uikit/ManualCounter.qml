import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The user's counts of the current second, under the button that starts a
// manual validation.
Item {
    id: counter
    width: 220
    height: 40

    Row {
        id: numbers
        spacing: 20

        Repeater {
            model: [StoreProvider.manualCounterCurrentIn, StoreProvider.manualCounterCurrentOut]

            CounterNumber {
                objectName: index === 0 ? "manualCurrentIn" : "manualCurrentOut"
                height: counter.height
                color: "#FF307FC6"
                text: modelData
            }
        }
    }

    BlockButton {
        id: startButton
        objectName: "manualValidateButton"
        width: 150
        height: 30
        anchors.centerIn: parent
        text: qsTr("Manual validate")
        onClicked: Actions.startManualCounter()
    }

    state: StoreProvider.manualCounterStatus === "Running" ? "Counting" : "Initial"
    states: [
        State {
            name: "Initial"
            PropertyChanges { target: numbers; opacity: 0 }
            PropertyChanges { target: startButton; visible: true; enabled: true }
        },
        State {
            name: "Counting"
            PropertyChanges { target: numbers; opacity: 1 }
            PropertyChanges { target: startButton; visible: false; enabled: false }
        }
    ]
}
