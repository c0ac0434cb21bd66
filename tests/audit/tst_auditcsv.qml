import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// The CSV of an audit's clips and its estimate.
TestCase {
    name: "AuditCsv"

    readonly property real ten: Date.UTC(2017, 6, 18, 10, 0, 0)

    function draw() {
        return {
            clips: [{ index: 0, stratum: 0, startTimestamp: ten, endTimestamp: ten + 299000, cameraIn: 10, cameraOut: 2 },
                    { index: 1, stratum: 0, startTimestamp: ten + 600000, endTimestamp: ten + 899000, cameraIn: 20, cameraOut: 0 }],
            strata: [{ size: 4, drawn: 2 }], videoIn: 100, videoOut: 4
        };
    }

    function test_clips_totals_and_estimate() {
        var result = AuditSampling.estimate(draw(), [{ "in": 8, out: 2 }, { "in": 18, out: 1 }]);
        var lines = AuditCsv.convertToCsv({ rule: "Door@Counting", seed: 42, totalSeconds: 600, clipSeconds: 300,
                                            clipCount: 2, result: result }).split("\n");
        compare(lines.slice(0, 7), [
            "Clip,Start,End,Camera In,Camera Out,Manual In,Manual Out",
            "1,\"2017-07-18T10:00:00\",\"2017-07-18T10:04:59\",10,2,8,2",
            "2,\"2017-07-18T10:10:00\",\"2017-07-18T10:14:59\",20,0,18,1",
            "Total,,,30,2,26,3",
            " ",
            "Camera Accuracy Rate,,,,,,82.76%",
            " "]);
        var se = Math.sqrt(16 * 0.5 * (8 / 9) / 2) / 60;
        compare(lines[8], ["In", (26 / 30).toFixed(4), (26 / 30 - 12.706 * se).toFixed(4),
                           (26 / 30 + 12.706 * se).toFixed(4), (2600 / 30).toFixed(1),
                           (100 * (26 / 30 - 12.706 * se)).toFixed(1),
                           (100 * (26 / 30 + 12.706 * se)).toFixed(1)].join(","));
        compare(lines.slice(-5), ["Rule,Door@Counting", "Seed,42", "Total Seconds,600", "Clip Seconds,300",
                                  "Clips Counted,2 of 2"]);
    }

    // Before two clips are counted there is an estimate but no interval.
    function test_one_clip_counted() {
        var result = AuditSampling.estimate(draw(), [{ "in": 8, out: 2 }, null]);
        var lines = AuditCsv.convertToCsv({ rule: "Door@Counting", seed: 42, clipSeconds: 300, clipCount: 2,
                                            result: result }).split("\n");
        compare(lines[1], "1,\"2017-07-18T10:00:00\",\"2017-07-18T10:04:59\",10,2,8,2");
        compare(lines[2], "Total,,,10,2,8,2");
        compare(lines[7], "In,0.8000,,,80.0,,");
        compare(lines[lines.length - 1], "Clips Counted,1 of 2");
    }

    // With the camera's zone chosen, the clips' times are the camera's clock,
    // as in the validation CSV; otherwise this computer's.
    function test_times_follow_the_chosen_zone_data() {
        return [
            { tag: "camera's zone", cameraZone: true, first: "1,\"2017-07-18T12:00:00\",\"2017-07-18T12:04:59\"",
              second: "2,\"2017-07-18T12:10:00\",\"2017-07-18T12:14:59\"" },
            { tag: "this computer's zone", cameraZone: false,
              first: "1,\"" + CounterMiddleware.formatDate(ten) + "\",\"" + CounterMiddleware.formatDate(ten + 299000) + "\"",
              second: "2,\"" + CounterMiddleware.formatDate(ten + 600000) + "\",\""
                      + CounterMiddleware.formatDate(ten + 899000) + "\"" }
        ];
    }

    function test_times_follow_the_chosen_zone(data) {
        var state = { preferenceCameraTimeZone: data.cameraZone,
                      videoFiles: [{ fileName: "a.mp4", start: ten - 3600000, end: ten + 3600000, zoneOffset: 7200 }] };
        var result = AuditSampling.estimate(draw(), [{ "in": 8, out: 2 }, { "in": 18, out: 1 }]);
        var lines = AuditCsv.convertToCsv({ rule: "Door@Counting", seed: 42, totalSeconds: 600, clipSeconds: 300,
                                            clipCount: 2, result: result }, state).split("\n");
        compare(lines[1].split(",").slice(0, 3).join(","), data.first);
        compare(lines[2].split(",").slice(0, 3).join(","), data.second);
    }
}
