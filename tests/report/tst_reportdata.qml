import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "qrc:///Tallyscope/reducers/timeline.js" as Timeline

// What the report lists, from a made-up state: one recording of 600 s whose
// camera counted one in every second of its first 300 s, a validation that
// counted nothing, so every counted second disagrees.
TestCase {
    name: "ReportData"

    readonly property double start: Date.UTC(2017, 6, 18, 2, 0, 0)
    readonly property string rules: JSON.stringify({ Counting: { Door: { Line: [[
        { x: 2000, y: 5000 }, { x: 5000, y: 5000 }, { x: 8000, y: 5000 }]] } } })

    function state() {
        var camera = [];
        for (var s = 0; s < 300; s++)
            camera.push({ timestamp: start + s * 1000, "in": 1, out: 0, seqNum: s });
        return {
            currentRule: "Door@Counting",
            videoSeqNumTable: Timeline.seqNumTableCreate([Timeline.createTimeRange(start, start + 599000, rules)]),
            videoTimelines: { "Door@Counting": { totalIn: 300, totalOut: 0, records: camera } },
            manualCounterTimelines: { "Door@Counting": Timeline.createTimeline() }
        };
    }

    readonly property var recordings: [{ path: "/videos/door.mp4", name: "door.mp4", startMs: start,
                                         endMs: start + 599900, zoneOffset: 28800, daylightSaving: 0 }]

    function watched(first, last) {
        var coverage = ReportData.createCoverage(600);
        for (var s = first; s <= last; s++)
            ReportData.markWatched(coverage, "Door@Counting", s);
        return coverage;
    }

    function build(coverage) {
        return ReportData.build(state(), recordings, coverage,
                                { operatorName: "Ann", version: "v1", now: start }).rules[0];
    }

    function test_listedAndMore_data() {
        return [
            // Watched seconds: disagreements listed and counted beyond the list.
            { tag: "whole video", first: 0, last: 599, listed: 200, more: 100, whole: true },
            { tag: "first 250 s", first: 0, last: 249, listed: 200, more: 50, whole: false },
            { tag: "150 s", first: 100, last: 249, listed: 150, more: 0, whole: false },
            { tag: "after the counts", first: 300, last: 599, listed: 0, more: 0, whole: false },
        ];
    }

    function test_listedAndMore(data) {
        var rule = build(watched(data.first, data.last));
        compare(rule.disagreements.length, data.listed);
        compare(rule.moreDisagreements, data.more);
        compare(rule.coversWholeVideo, data.whole);
        // The figures are those of the whole video, as in the CSV.
        compare([rule.cameraIn, rule.cameraOut, rule.manualIn, rule.manualOut], [300, 0, 0, 0]);
        compare(rule.accuracy, "0.00%");
        if (data.listed > 0) {
            var first = rule.disagreements[0];
            compare(first.timeText, CounterMiddleware.formatDate(start + data.first * 1000));
            compare(first.path, "/videos/door.mp4");
            compare(first.lines, [[0.2, 0.5, 0.5, 0.5, 0.8, 0.5]]);
        }
    }

    function test_spanNamesTheWatchedStretches() {
        var coverage = watched(10, 19);
        ReportData.markWatched(coverage, "Door@Counting", 40);
        var rule = build(coverage);
        compare(rule.spanText, CounterMiddleware.formatDate(start + 10000) + " to "
                + CounterMiddleware.formatDate(start + 19000) + ", "
                + CounterMiddleware.formatDate(start + 40000) + " to " + CounterMiddleware.formatDate(start + 40000));
    }

    function test_inAndOutRatesApart() {
        var s = state();
        s.manualCounterTimelines["Door@Counting"] = { totalIn: 250, totalOut: 4, records: [
            { timestamp: start, "in": 250, out: 4 }] };
        var rule = ReportData.build(s, recordings, watched(0, 599), { operatorName: "", version: "", now: 0 }).rules[0];
        // 1 - |300 - 250| / 250 and, with the camera's 0 out against 4, 1 - 4 / 4.
        compare(rule.accuracyIn, "80.00%");
        compare(rule.accuracyOut, "0.00%");
        compare(rule.accuracy, CounterMiddleware.formatAccuracyRate(1 - (50 + 4) / 254));
    }
}
