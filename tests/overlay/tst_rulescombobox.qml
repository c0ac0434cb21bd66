import QtQuick 2.0
import QtQuick.Window 2.2
import QtTest 1.2
import Tallyscope.store 1.0
import Tallyscope.uikit 1.0

// The rule selector's items, shown text, enabled state and look, driven
// through the state mirror it reads.
TestCase {
    name: "RulesComboBox"
    when: windowShown

    Window {
        id: window
        width: 320
        height: 50
        visible: true
        color: "#ffffff"

        RulesComboBox {
            id: combo
            x: 10
            y: 10
        }
    }

    property var kept: []

    function initTestCase() {
        kept = [StoreProvider.videoStatus, StoreProvider.videoJsonRuleList, StoreProvider.currentRule];
    }

    function cleanupTestCase() {
        StoreProvider.videoStatus = kept[0];
        StoreProvider.videoJsonRuleList = kept[1];
        StoreProvider.currentRule = kept[2];
    }

    function rgb(image, x, y) {
        var c = image.pixel(x, y);
        return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255)];
    }

    function test_textsAndEnabledState_data() {
        return [
            { tag: "no video", status: "Null", rules: [], text: "Select counting rule", enabled: false },
            { tag: "video without counting rules", status: "Ready", rules: [], text: "No counting rules",
              enabled: false },
            { tag: "rules but no video", status: "Null", rules: ["Door@Counting"], text: "Door@Counting",
              enabled: false },
            { tag: "video with rules", status: "Paused", rules: ["Door@Counting", "Passage@FlowPathCounting"],
              text: "Door@Counting", enabled: true },
        ];
    }

    function test_textsAndEnabledState(data) {
        StoreProvider.videoStatus = data.status;
        StoreProvider.videoJsonRuleList = data.rules;
        compare(combo.count, data.rules.length);
        compare(combo.displayText, data.text);
        compare(combo.enabled, data.enabled);
        compare(combo.width, 300);
        compare(combo.height, 30);
    }

    // Every change of the list starts over at its first rule.
    function test_listChangeMakesTheFirstRuleCurrent() {
        StoreProvider.videoStatus = "Ready";
        StoreProvider.videoJsonRuleList = ["A@Counting", "B@Counting", "C@FlowPathCounting"];
        combo.currentIndex = 2;
        compare(combo.displayText, "C@FlowPathCounting");
        StoreProvider.videoJsonRuleList = ["B@Counting", "D@Counting"];
        compare(combo.currentIndex, 0);
        compare(combo.displayText, "B@Counting");
        compare(combo.textAt(1), "D@Counting");
    }

    // A rule chosen elsewhere (an audit of another rule, a resumed session)
    // shows here too.
    function test_followsTheCurrentRule() {
        StoreProvider.videoStatus = "Ready";
        StoreProvider.currentRule = "";
        StoreProvider.videoJsonRuleList = ["A@Counting", "B@Counting"];
        compare(combo.displayText, "A@Counting");
        StoreProvider.currentRule = "B@Counting";
        compare(combo.displayText, "B@Counting");
        StoreProvider.videoJsonRuleList = ["C@Counting", "B@Counting"];
        compare(combo.displayText, "B@Counting");
        StoreProvider.currentRule = "A@Counting";
        compare(combo.displayText, "C@Counting", "a rule not in the list: the first");
        StoreProvider.currentRule = "";
    }

    // The triangle and the frame follow the enabled state.
    function test_look() {
        StoreProvider.videoStatus = "Ready";
        StoreProvider.videoJsonRuleList = ["Door@Counting"];
        waitForRendering(combo);
        var image = grabImage(window.contentItem);
        // Triangle: 9 x 5, 10 px from the right, centred vertically.
        compare(rgb(image, 10 + 300 - 10 - 5, 10 + 13), [0x44, 0x48, 0x50]);
        compare(rgb(image, 10 + 100, 10 + 3), [0xe6, 0xec, 0xf5]);
        compare(rgb(image, 10, 10 + 15), [0xbf, 0xce, 0xe3]);
        StoreProvider.videoJsonRuleList = [];
        wait(50);
        image = grabImage(window.contentItem);
        compare(rgb(image, 10 + 300 - 10 - 5, 10 + 13), [0xaa, 0xaa, 0xaa]);
        compare(rgb(image, 10, 10 + 15), [0xda, 0xde, 0xe1]);
        verify(Math.abs(rgb(image, 10 + 100, 10 + 3)[0] - 252) <= 2, "half-transparent disabled fill");
    }
}
