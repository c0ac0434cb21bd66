import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// The part of the report made on the GUI thread, before the writer takes
// over: ReportData.build over a 24-hour day of one rule whose camera counted
// a crossing every 20 s and a validation that watched the whole day and
// differs at 237 seconds. Prints figures only; nothing is asserted on time.
TestCase {
    name: "ReportDataBench"

    readonly property int hours: 24
    readonly property double dayStart: Date.UTC(2017, 7, 17, 16, 0, 0)
    readonly property string rules: JSON.stringify({ Counting: { Door: { Line: [[
        { x: 2857, y: 5000 }, { x: 5000, y: 5000 }, { x: 7143, y: 5000 }]] } } })
    readonly property int runs: 7

    function dayOfRecords() {
        var list = [];
        for (var h = 0; h < hours; h++) {
            var start = dayStart + h * 3600000;
            var records = [];
            var acc = 0;
            for (var s = 5; s < 3600; s += 20) {
                acc++;
                records.push({ timestamp: start + s * 1000 + 300, "in": 1, out: 0, accIn: acc, accOut: 0 });
            }
            list.push({ fileName: "door-" + h + ".mp4", relayPath: "/tmp/recording", error: false,
                        startTimestamp: Math.floor(start / 1000), startMilliSecond: 0,
                        endTimestamp: Math.floor(start / 1000) + 3599, endMilliSecond: 800,
                        timeZoneOffset: 28800, dayLightSaving: 0, jsonRules: rules,
                        timelines: { "Door@Counting": { totalIn: acc, totalOut: 0, records: records } } });
        }
        return list;
    }

    function median(values) {
        var sorted = values.slice().sort(function (a, b) { return a - b; });
        return sorted[Math.floor(sorted.length / 2)];
    }

    function test_build() {
        var list = dayOfRecords();
        var state = App.reducer(App.reducer(undefined, { type: "@@INIT" }),
                                { type: "importVideoFiles", videoList: list });
        state = App.reducer(App.reducer(state, { type: "selectRule", rule: "Door@Counting" }),
                            { type: "startManualCounter" });
        // The manual counts: the camera's, but every 18th counted second missed.
        var camera = state.videoTimelines["Door@Counting"].records;
        var manual = { totalIn: 0, totalOut: 0, records: [] };
        var counted = 0;
        for (var i = 0; i < camera.length; i++) {
            if (camera[i]["in"] === 0)
                continue;
            var missed = ++counted % 18 === 0;
            manual.records.push({ timestamp: camera[i].timestamp, "in": missed ? 0 : 1, out: 0 });
            manual.totalIn += missed ? 0 : 1;
        }
        state = App.reducer(state, { type: "restoreManualCounter",
                                     manualCounterTimelines: { "Door@Counting": manual } });
        var coverage = ReportData.createCoverage(state.videoTimelineSeqCount);
        for (var s = 0; s < state.videoTimelineSeqCount; s++)
            ReportData.markWatched(coverage, "Door@Counting", s);
        var recordings = list.map(function (r) {
            return { path: "/videos/" + r.fileName, name: r.fileName, startMs: r.startTimestamp * 1000,
                     endMs: r.endTimestamp * 1000 + 800, zoneOffset: 28800, daylightSaving: 0 };
        });

        var times = [];
        var report;
        for (var run = 0; run < runs; run++) {
            gc();
            var t0 = Date.now();
            report = ReportData.build(state, recordings, coverage, { operatorName: "Bench", version: "bench", now: t0 });
            times.push(Date.now() - t0);
        }
        var rule = report.rules[0];
        compare(rule.disagreements.length + rule.moreDisagreements, Math.floor(counted / 18));
        console.log("ReportData.build, " + state.videoTimelineSeqCount + " s, " + counted + " counted seconds, "
                    + (rule.disagreements.length + rule.moreDisagreements) + " disagreements, "
                    + rule.hours.length + " hours");
        console.log("  runs (ms): " + times.join(", "));
        console.log("  median: " + median(times) + " ms");
    }
}
