import QtQuick 2.0
import QtTest 1.2
import Tallyscope.actions 1.0
import Tallyscope.constants 1.0
import Tallyscope.reducers 1.0

// Action creators build exactly their actions; the reducer starts from a
// deep copy of the initial state.
TestCase {
    name: "Actions"

    property var dispatched: []

    function init() {
        dispatched = [];
        Actions.dispatch = function (action) { dispatched.push(action); };
    }

    function cleanup() {
        Actions.dispatch = function (action) {};
    }

    function test_creators_data() {
        return [
            { tag: "startApp", call: function () { Actions.startApp(); }, expected: { type: "startApp" } },
            { tag: "quitApp", call: function () { Actions.quitApp(); }, expected: { type: "quitApp" } },
            { tag: "importVideoFiles", call: function () { Actions.importVideoFiles(); },
              expected: { type: "importVideoFiles" } },
            { tag: "changeVideoPlaySpeed", call: function () { Actions.changeVideoPlaySpeed("inc"); },
              expected: { type: "changeVideoPlaySpeed", ops: "inc" } },
            { tag: "jumpToVideoPlayTime without status", call: function () { Actions.jumpToVideoPlayTime(12); },
              expected: { type: "jumpToVideoPlayTime", seqNum: 12 } },
            { tag: "jumpToVideoPlayTime with status",
              call: function () { Actions.jumpToVideoPlayTime(12, "Paused"); },
              expected: { type: "jumpToVideoPlayTime", seqNum: 12, videoStatus: "Paused" } },
            { tag: "jumpToVideoPlayTimeByOffset", call: function () { Actions.jumpToVideoPlayTimeByOffset(-3000); },
              expected: { type: "jumpToVideoPlayTimeByOffset", offset: -3000 } },
            { tag: "selectRule", call: function () { Actions.selectRule("Rule1@Counting"); },
              expected: { type: "selectRule", rule: "Rule1@Counting" } },
            { tag: "askToSelectRule drops its argument", call: function () { Actions.askToSelectRule("x"); },
              expected: { type: "askToSelectRule" } },
            { tag: "setVideoPreference",
              call: function () { Actions.setVideoPreference("preferenceObjectIdVisible", true); },
              expected: { type: "setVideoPreference", preference: "preferenceObjectIdVisible", value: true } },
            { tag: "incManualCounter", call: function () { Actions.incManualCounter("out"); },
              expected: { type: "incManualCounter", ops: "out" } },
            { tag: "exportCsv default", call: function () { Actions.exportCsv(); },
              expected: { type: "exportCsv", ops: "open" } },
            { tag: "exportCsv with keys", call: function () { Actions.exportCsv({ ops: "x", extra: 1 }); },
              expected: { type: "exportCsv", ops: "x", extra: 1 } },
            { tag: "showHotkeyDialog default", call: function () { Actions.showHotkeyDialog(); },
              expected: { type: "showHotkeyDialog", ops: "open" } },
            { tag: "showHotkeyDialog closed", call: function () { Actions.showHotkeyDialog({ ops: "closed" }); },
              expected: { type: "showHotkeyDialog", ops: "closed" } },
            { tag: "updateWindowStatus",
              call: function () { Actions.updateWindowStatus(Constants.windowToggleOps); },
              expected: { type: "updateWindowStatus", ops: "toggle" } },
            { tag: "resizeWindow", call: function () { Actions.resizeWindow({ width: 800, x: 5 }); },
              expected: { type: "resizeWindow", geom: { width: 800, x: 5 } } }
        ];
    }

    function test_creators(data) {
        data.call();
        compare(dispatched.length, 1);
        compare(dispatched[0], data.expected);
    }

    function test_creatorBeforeTheStoreDoesNothing() {
        Actions.dispatch = function (action) {};
        Actions.playPauseVideo();
        compare(dispatched.length, 0);
    }

    function test_constants() {
        compare([Constants.windowCloseOps, Constants.windowMinimizeOps, Constants.windowToggleOps],
                ["close", "minimize", "toggle"]);
    }

    function test_initialStateIsAFreshDeepCopy() {
        var first = App.reducer(undefined, { type: "@@INIT" });
        var second = App.reducer(null, { type: "anything" });
        compare(first, second);
        verify(first !== second);
        verify(first.videoSeqNumTable !== second.videoSeqNumTable);
        compare(first.videoStatus, "Null");
        compare(first.videoRelayPath, "recording");
        compare(first.videoPlayTimestamp, -1);
        verify(!first.hasOwnProperty("videoCameraId"));
        first.videoJsonRuleList.push("x");
        compare(App.reducer(undefined, {}).videoJsonRuleList, []);
    }
}
