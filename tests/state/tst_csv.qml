import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// The CSV text of a validation. The tests run in Asia/Taipei (UTC+8), so
// local times differ from UTC ones.
TestCase {
    name: "Csv"

    function test_formatDate_data() {
        return [
            { tag: "local time", date: F.at(10, 0, 3, 999), expected: "2017-07-18T10:00:03" },
            { tag: "a Date", date: new Date(2017, 0, 2, 3, 4, 5), expected: "2017-01-02T03:04:05" },
            { tag: "UTC instant shown in the local zone", date: 1500357518000, expected: "2017-07-18T13:58:38" },
            { tag: "midnight", date: new Date(2017, 11, 31, 0, 0, 0), expected: "2017-12-31T00:00:00" }
        ];
    }
    function test_formatDate(data) {
        compare(CounterMiddleware.formatDate(data.date), data.expected);
    }

    function test_formatDate_pads_the_year() {
        var date = new Date(2017, 6, 18, 10, 0, 0);
        date.setFullYear(987);
        compare(CounterMiddleware.formatDate(date), "0987-07-18T10:00:00");
    }

    function record(timestamp, countIn, countOut) {
        return { timestamp: timestamp, "in": countIn, out: countOut };
    }

    // camera/manual: [second, in, out] of rule "r@Counting" (null: no timeline)
    function test_convertToCsv_data() {
        var rateLine = function (rate) { return "Camera Accuracy Rate,,,," + rate; };
        var header = "Current Time,Camera In,Camera Out,Manual In,Manual Out";
        return [
            { tag: "example",
              // Camera records as the import pads them, with zero seconds around each count.
              camera: [[F.at(10, 0, 2), 0, 0], [F.at(10, 0, 3), 1, 0], [F.at(10, 0, 4), 0, 0],
                       [F.at(10, 0, 6), 0, 0], [F.at(10, 0, 7), 2, 1], [F.at(10, 0, 8), 0, 0]],
              manual: [[F.at(10, 0, 3), 1, 0], [F.at(10, 0, 5), 0, 1]],
              lines: [header,
                      "\"2017-07-18T10:00:03\",1,0,1,0",
                      "\"2017-07-18T10:00:05\",0,0,0,1",
                      "\"2017-07-18T10:00:07\",2,1,0,0",
                      "Total,3,1,1,1",
                      " ",
                      rateLine("0.00%")] },
            { tag: "negative rate",
              camera: [[F.at(10, 0, 1), 10, 0]], manual: [[F.at(10, 0, 1), 2, 0]],
              lines: [header, "\"2017-07-18T10:00:01\",10,0,2,0", "Total,10,0,2,0", " ", rateLine("-300.00%")] },
            { tag: "exact match",
              camera: [[F.at(10, 0, 1), 1, 0], [F.at(10, 0, 2), 0, 2]],
              manual: [[F.at(10, 0, 1), 1, 0], [F.at(10, 0, 2), 0, 2]],
              lines: [header, "\"2017-07-18T10:00:01\",1,0,1,0", "\"2017-07-18T10:00:02\",0,2,0,2",
                      "Total,1,2,1,2", " ", rateLine("100.00%")] },
            { tag: "rounded to two decimals",
              camera: [[F.at(10, 0, 1), 2, 1]], manual: [[F.at(10, 0, 1), 3, 0]],
              lines: [header, "\"2017-07-18T10:00:01\",2,1,3,0", "Total,2,1,3,0", " ", rateLine("33.33%")] },
            { tag: "manual before and after the camera, reset second left out",
              camera: [[F.at(10, 0, 5), 1, 0]],
              manual: [[F.at(10, 0, 1), 0, 1], [F.at(10, 0, 4), 0, 0], [F.at(10, 0, 9), 1, 0]],
              lines: [header, "\"2017-07-18T10:00:01\",0,0,0,1", "\"2017-07-18T10:00:05\",1,0,0,0",
                      "\"2017-07-18T10:00:09\",0,0,1,0", "Total,1,0,1,1", " ", rateLine("50.00%")] },
            { tag: "a manual total of one",
              camera: [[F.at(10, 0, 1), 1, 0]], manual: [[F.at(10, 0, 1), 1, 0]],
              lines: [header, "\"2017-07-18T10:00:01\",1,0,1,0", "Total,1,0,1,0", " ", rateLine("100.00%")] },
            { tag: "no manual counts",
              camera: [[F.at(10, 0, 1), 4, 0]], manual: null,
              lines: [header, "\"2017-07-18T10:00:01\",4,0,0,0", "Total,4,0,0,0", " ", rateLine("0.00%")] },
            { tag: "no camera timeline",
              camera: null, manual: [[F.at(10, 0, 2), 1, 0]],
              lines: [header, "\"2017-07-18T10:00:02\",0,0,1,0", "Total,0,0,1,0", " ", rateLine("0.00%")] },
            { tag: "nothing at all", camera: null, manual: null,
              lines: [header, "Total,0,0,0,0", " ", rateLine("0.00%")] }
        ];
    }
    function test_convertToCsv(data) {
        var timeline = function (rows) {
            var records = rows.map(function (r) { return record(r[0], r[1], r[2]); });
            return { "r@Counting": { totalIn: 0, totalOut: 0, records: records } };
        };
        var state = App.assign({}, F.initial(), {
            currentRule: "r@Counting",
            videoTimelines: data.camera ? timeline(data.camera) : {},
            manualCounterTimelines: data.manual ? timeline(data.manual) : {}
        });
        var text = CounterMiddleware.convertToCsv(state);
        compare(text.split("\n"), data.lines);
        verify(text.charAt(text.length - 1) !== "\n", "no line feed after the last line");
    }

    // Only the current rule is exported.
    function test_convertToCsv_uses_the_current_rule() {
        var state = App.assign({}, F.initial(), {
            currentRule: "b@Counting",
            videoTimelines: { "a@Counting": { records: [record(F.at(10, 0, 1), 5, 5)] },
                              "b@Counting": { records: [record(F.at(10, 0, 2), 1, 0)] } },
            manualCounterTimelines: { "a@Counting": { records: [record(F.at(10, 0, 1), 5, 5)] } }
        });
        compare(CounterMiddleware.convertToCsv(state).split("\n")[1], "\"2017-07-18T10:00:02\",1,0,0,0");
    }

    // From import to export through the reducer.
    function test_convertToCsv_after_counting() {
        var state = F.imported([F.reply("a.mp4", F.at(10, 0, 0), F.at(10, 0, 9), "",
                                        { "r@Counting": [F.sample(F.at(10, 0, 3, 200), 1, 0),
                                                         F.sample(F.at(10, 0, 7, 100), 2, 1)] })]);
        var dispatch = function (action) { state = App.reducer(state, action); };
        dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, 3, 500) });
        dispatch({ type: "startManualCounter" });
        dispatch({ type: "incManualCounter", ops: "in" });
        dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, 5, 500) });
        dispatch({ type: "incManualCounter", ops: "out" });
        compare(CounterMiddleware.convertToCsv(state).split("\n"), [
            "Current Time,Camera In,Camera Out,Manual In,Manual Out",
            "\"2017-07-18T10:00:03\",1,0,1,0",
            "\"2017-07-18T10:00:05\",0,0,0,1",
            "\"2017-07-18T10:00:07\",2,1,0,0",
            "Total,3,1,1,1",
            " ",
            "Camera Accuracy Rate,,,,0.00%"]);
    }

    // With the camera's zone chosen, each line's time is the clock of the
    // camera that recorded that second: here one at UTC+2 and one at UTC-5,
    // with this computer at UTC+8. The computer's zone is the default.
    function test_convertToCsv_in_the_cameras_zone_data() {
        return [
            { tag: "computer's zone", camera: false,
              times: ["2017-07-18T10:00:03", "2017-07-18T10:00:17"] },
            { tag: "camera's zone", camera: true,
              times: ["2017-07-18T04:00:03", "2017-07-17T21:00:17"] }
        ];
    }
    function test_convertToCsv_in_the_cameras_zone(data) {
        var east = F.reply("east.mp4", F.at(10, 0, 0), F.at(10, 0, 9), "",
                           { "r@Counting": [F.sample(F.at(10, 0, 3, 200), 1, 0)] });
        east.timeZoneOffset = 2 * 3600;
        var west = F.reply("west.mp4", F.at(10, 0, 10), F.at(10, 0, 19), "",
                           { "r@Counting": [F.sample(F.at(10, 0, 17, 100), 0, 1)] });
        west.timeZoneOffset = -5 * 3600;
        var state = F.imported([west, east]);
        compare(state.preferenceCameraTimeZone, false);
        if (data.camera)
            state = App.reducer(state, { type: "setVideoPreference", preference: "preferenceCameraTimeZone",
                                         value: true });
        var lines = CounterMiddleware.convertToCsv(state).split("\n");
        compare(lines.slice(1, 3), ["\"" + data.times[0] + "\",1,0,0,0", "\"" + data.times[1] + "\",0,1,0,0"]);
    }
}
