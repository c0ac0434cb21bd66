import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../reducers/disagreements.js" as Disagreements

// How far apart a manual count and the camera's may lie and still match,
// for the disagreement marks: "−" and "+" step through the choices.
Row {
    id: control
    objectName: "matchToleranceControl"
    spacing: 4

    readonly property var choices: Disagreements.tolerances
    readonly property int index: choices.indexOf(StoreProvider.manualCounterTolerance)

    function step(by) {
        var current = index >= 0 ? index : choices.indexOf(Disagreements.defaultTolerance);
        var next = Math.max(0, Math.min(choices.length - 1, current + by));
        if (choices[next] !== StoreProvider.manualCounterTolerance)
            Actions.setManualCounterTolerance(choices[next]);
    }

    NormalText {
        anchors.verticalCenter: parent.verticalCenter
        color: "#FF9F9DA1"
        text: qsTr("Marks match within")
    }

    Repeater {
        model: [
            { name: "matchToleranceDown", label: "\u2212", by: -1 },
            { name: "matchToleranceValue", label: "", by: 0 },
            { name: "matchToleranceUp", label: "+", by: 1 }
        ]

        Rectangle {
            objectName: modelData.name
            width: modelData.by === 0 ? valueText.implicitWidth + 8 : 16
            height: 16
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: modelData.by !== 0 && area.containsMouse ? "#FFC7DCF2" : "transparent"
            border.width: modelData.by !== 0 ? 1 : 0
            border.color: "#FFBFCEE3"
            opacity: modelData.by === 0 || enabled ? 1 : 0.4
            enabled: modelData.by < 0 ? control.index > 0
                                      : modelData.by > 0 ? control.index < control.choices.length - 1 : true

            NormalText {
                id: valueText
                anchors.centerIn: parent
                color: "#FF3C5676"
                text: modelData.by === 0
                      ? "\u00b1" + StoreProvider.manualCounterTolerance / 1000 + " s"
                      : modelData.label
            }

            MouseArea {
                id: area
                anchors.fill: parent
                enabled: modelData.by !== 0
                hoverEnabled: true
                onClicked: control.step(modelData.by)
            }
        }
    }
}
