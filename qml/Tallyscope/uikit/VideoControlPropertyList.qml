import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// A titled list of display switches, each bound both ways to its preference
// in the state.
Item {
    id: list

    property string title: ""
    // Records of `label`, `prop` (the preference's state key) and, for a
    // row that shows the preference's opposite, `inverted`.
    property var fields: []
    property int labelWidth: 160
    property int largestTextWidth: 0
    readonly property alias repeater: repeater

    width: labelWidth + 104
    height: 20 + 30 * fields.length

    MediumText {
        x: 20
        height: 20
        verticalAlignment: Text.AlignVCenter
        text: list.title
        color: "#FF2497FF"
    }

    Column {
        x: 20
        y: 20

        Repeater {
            id: repeater
            model: list.fields

            SwitchField {
                id: field
                objectName: "switch_" + modelData.prop + (modelData.inverted === true ? "_off" : "")
                label: modelData.label
                minLabelWidth: list.labelWidth
                // A change from the state dispatches the value the state
                // already holds: nothing changes, and the loop ends there.
                // An `inverted` row is on while its preference is off: the
                // two rows of a choice between two.
                readonly property bool inverted: modelData.inverted === true
                checked: inverted ? !StoreProvider[modelData.prop] : StoreProvider[modelData.prop]
                onCheckedChanged: Actions.setVideoPreference(modelData.prop, inverted ? !checked : checked)

                onTextWidthChanged: list.raiseLargestTextWidth(textWidth)
                Component.onCompleted: list.raiseLargestTextWidth(textWidth)

                Behavior on opacity {
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    function raiseLargestTextWidth(width) {
        var rounded = Math.ceil(width);
        if (rounded > largestTextWidth)
            largestTextWidth = rounded;
    }
}
