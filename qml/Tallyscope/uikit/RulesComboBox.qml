import QtQuick 2.9
import QtQuick.Controls 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.fonts 1.0

// The counting-rule selector: the rules found in the imported files, the
// first one current after every change of that list, as the reducer chooses,
// and always the current rule, whoever changed it (an audit of another rule,
// a resumed session). With `selectsRule` false it only offers a choice,
// read from `currentText`, and leaves the current rule alone.
ComboBox {
    id: control
    objectName: "rulesComboBox"

    property bool selectsRule: true

    width: 300
    height: 30
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    leftPadding: 0
    rightPadding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    readonly property bool videoLoaded: StoreProvider.videoStatus !== "Null"

    textRole: "rule"
    model: ListModel { id: ruleModel }
    enabled: videoLoaded && ruleModel.count > 0
    displayText: ruleModel.count > 0 ? currentText
               : videoLoaded ? "No counting rules" : "Select counting rule"

    function resetRules() {
        ruleModel.clear();
        var list = StoreProvider.videoJsonRuleList || [];
        for (var i = 0; i < list.length; ++i)
            ruleModel.append({ rule: String(list[i]) });
        showCurrentRule();
    }

    function showCurrentRule() {
        var index = find(StoreProvider.currentRule);
        currentIndex = index >= 0 ? index : ruleModel.count > 0 ? 0 : -1;
    }

    Component.onCompleted: resetRules()

    Connections {
        target: StoreProvider
        function onVideoJsonRuleListChanged() { control.resetRules(); }
        function onCurrentRuleChanged() { control.showCurrentRule(); }
    }

    onActivated: if (selectsRule) Actions.selectRule(textAt(index))

    contentItem: NormalText {
        leftPadding: 10
        rightPadding: 29
        text: control.displayText
        color: "#FF3C5676"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    indicator: Canvas {
        id: triangle
        x: control.width - width - 10
        y: (control.height - height) / 2
        width: 9
        height: 5
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.beginPath();
            ctx.moveTo(0, 0);
            ctx.lineTo(width, 0);
            ctx.lineTo(width / 2, height);
            ctx.closePath();
            ctx.fillStyle = drawnEnabled ? "#FF444850" : "#FFAAAAAA";
            ctx.fill();
        }
        // Repainted in the colour of the new enabled state.
        readonly property bool drawnEnabled: control.enabled
        onDrawnEnabledChanged: requestPaint()
    }

    background: Rectangle {
        radius: 2
        border.width: 1
        color: !control.enabled ? "#80F9FAFC"
             : control.popup.visible ? "#FFB1C5DD"
             : control.hovered ? "#FFC7DCF2" : "#FFE6ECF5"
        border.color: !control.enabled ? "#FFDADEE1"
                    : (control.popup.visible || control.hovered) ? "#FFB1C5DD" : "#FFBFCEE3"
    }

    delegate: ItemDelegate {
        width: control.width
        height: 30
        focusPolicy: Qt.NoFocus
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: model.rule
            font.family: Roboto.fontFamily
            font.pointSize: 13
            color: "#FF444850"
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: highlighted ? "#FFFFFF" : "#DEE0E3"
        }
    }
}
