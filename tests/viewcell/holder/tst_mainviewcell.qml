import QtQuick 2.0
import QtTest 1.2
import Tallyscope.store 1.0
import Tallyscope.system 1.0

// The full holder: one cell, bound to the video state, registered for the
// video middleware.
TestCase {
    id: testCase
    name: "MainViewCell"

    MainViewCell {
        id: holder
    }

    function test_registersItsCell() {
        verify(holder.viewcell !== null && holder.viewcell !== undefined);
        verify(ObjectStore.viewCell === holder.viewcell);
        compare(holder.viewcell.playState, 1, "a new cell is stopped");
    }

    function test_followsTheVideoState_data() {
        return [
            { tag: "camera", key: "videoCameraId", value: "7", property: "cameraID", expected: "7" },
            { tag: "store folder", key: "videoRelayPath", value: "/tmp/elsewhere/recording",
              property: "relayPath", expected: "/tmp/elsewhere/recording" },
            { tag: "play start", key: "videoPlayTimestamp", value: 1600000000123,
              property: "startTimestamp", expected: 1600000000123 },
            { tag: "end one second later", key: "videoEndTimestamp", value: 1600000060000,
              property: "endTimestamp", expected: 1600000061000 },
            { tag: "speed", key: "videoPlaySpeed", value: 3, property: "playspeed", expected: 3 },
            { tag: "local time", key: "videoIsLocalTime", value: true, property: "isLocalTime",
              expected: true },
            { tag: "rules", key: "videoJsonRules", value: "{\"Counting\":{}}",
              property: "jsonRulesResponse", expected: "{\"Counting\":{}}" },
        ];
    }

    function test_followsTheVideoState(row) {
        var saved = StoreProvider[row.key];
        StoreProvider[row.key] = row.value;
        var seen = holder.viewcell[row.property];
        StoreProvider[row.key] = saved;
        compare(seen, row.expected);
    }

    function test_rulesAreParsed() {
        var saved = StoreProvider.videoJsonRules;
        StoreProvider.videoJsonRules = "{\"Counting\":{\"Door\":{\"Line\":[[{\"x\":1,\"y\":2}]]}}}";
        var parsed = holder.viewcell.jsonRules;
        StoreProvider.videoJsonRules = "not json";
        var broken = holder.viewcell.jsonRules;
        StoreProvider.videoJsonRules = saved;
        compare(parsed.Counting.Door.Line[0][0].y, 2);
        compare(Object.keys(broken).length, 0);
        compare(Object.keys(holder.viewcell.rules).length, 0);
    }

    function test_overlayDefaults() {
        var cell = holder.viewcell;
        compare(cell.motionDetectionAlerts.length, 0);
        compare(cell.isStereoCamera, false);
        compare(Object.keys(cell.metj).length, 0);
        compare(Object.keys(cell.metadata).length, 0);
    }
}
