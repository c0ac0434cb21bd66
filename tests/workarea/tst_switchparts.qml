import QtQuick 2.9
import QtTest 1.2
import "qrc:///Tallyscope/uikit"

// The display switches on their own: the switch's knob and track, a row's
// width, and a list whose label column grows with its longest label.
TestCase {
    name: "SwitchParts"
    when: windowShown
    width: 600
    height: 300
    visible: true

    SwitchButton { id: button }

    VideoControlPropertyList {
        id: list
        y: 40
        title: "Rule"
        labelWidth: Math.max(largestTextWidth, 116)
        fields: [
            { label: "Rules", prop: "preferenceAnalyticRulesVisible" },
            { label: "A label much longer than any of the program's", prop: "preferenceDirectionVisible" }
        ]
    }

    function knob() {
        return button.contentItem.children[0];
    }

    function test_switchButton() {
        compare([button.width, button.height], [54, 20]);
        compare(button.focusPolicy, Qt.NoFocus);
        compare(button.checked, false);
        compare(knob().x, 6);
        verify(Qt.colorEqual(button.background.color, "#FF959595"));
        mouseClick(button);
        compare(button.checked, true);
        tryCompare(knob(), "x", 54 - 10 - 6);
        tryVerify(function () { return Qt.colorEqual(button.background.color, "#FF307FC6"); });
        compare(button.activeFocus, false);
        mouseClick(button);
        tryCompare(knob(), "x", 6);
    }

    function test_labelColumnGrows() {
        var longRow = list.repeater.itemAt(1);
        var shortRow = list.repeater.itemAt(0);
        verify(longRow.textWidth > 116);
        compare(list.largestTextWidth, Math.ceil(longRow.textWidth));
        compare(list.labelWidth, list.largestTextWidth);
        compare(list.width, list.labelWidth + 104);
        compare(list.height, 20 + 30 * 2);
        // Every row is as wide as the column: switch, gap, label column.
        compare(shortRow.width, 54 + 10 + list.labelWidth);
        compare(longRow.width, shortRow.width);
    }
}
