import QtQuick 2.9
import Tallyscope.fonts 1.0

// One labelled switch row of the display-switch panel.
Item {
    id: field

    property string label: ""
    property alias checked: switchButton.checked
    property int minLabelWidth: 176
    // The label's tight width, as drawn.
    readonly property real textWidth: metrics.tightBoundingRect.width

    implicitWidth: switchButton.width + 10 + Math.max(textWidth, minLabelWidth)
    implicitHeight: 30
    width: implicitWidth
    height: implicitHeight

    TextMetrics {
        id: metrics
        font.family: Roboto.fontFamily
        font.pixelSize: 13
        text: field.label
    }

    NormalText {
        anchors.verticalCenter: parent.verticalCenter
        text: field.label
        color: "white"
    }

    SwitchButton {
        id: switchButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
