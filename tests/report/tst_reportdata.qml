import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "qrc:///Tallyscope/reducers/timeline.js" as Timeline
import "qrc:///Tallyscope/reducers/app.js" as App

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
            manualCounterTimelines: { "Door@Counting": Timeline.createTimeline() },
            manualCounterTolerance: 1000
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

    // On the camera's clock every time of the report is the camera's, as in
    // the CSV; the moment the report was made stays on this computer's.
    function test_timesInTheChosenZone() {
        var s = state();
        s.preferenceCameraTimeZone = true;
        // A camera two hours east of UTC; this computer runs six hours further east.
        s.videoFiles = [{ start: start, end: start + 599900, zoneOffset: 7200, fileName: "door.mp4" }];
        var coverage = watched(10, 19);
        var report = ReportData.build(s, recordings, coverage, { operatorName: "", version: "", now: start });
        var rule = report.rules[0];
        compare(report.zoneText, "the camera's zone (each recording's own)");
        compare(report.recordings[0].startText, "2017-07-18T04:00:00");
        compare(report.createdText, "2017-07-18T10:00:00");
        compare(rule.spanText, "2017-07-18T04:00:10 to 2017-07-18T04:00:19");
        compare(rule.disagreements[0].timeText, "2017-07-18T04:00:10");
        compare(rule.hours.map(function (h) { return h.hour; }), ["2017-07-18T04:00"]);
        compare(rule.disagreements[0].timeText, CounterMiddleware.csvTime(s, start + 10000));

        s.preferenceCameraTimeZone = false;
        report = ReportData.build(s, recordings, coverage, { operatorName: "", version: "", now: start });
        compare(report.zoneText, "this computer's zone");
        compare(report.rules[0].spanText, "2017-07-18T10:00:10 to 2017-07-18T10:00:19");
    }

    // An audit of 4 clips of 30 s drawn on the state's video; `counted`
    // clips counted with one in each, the manual counts on the timeline of
    // the rule, plus `outside` counted away from every clip.
    function auditState(status, counted, outside) {
        var s = state();
        var timeline = s.videoTimelines["Door@Counting"];
        timeline.records.forEach(function (r, i) { r.accIn = i + 1; r.accOut = 0; });
        var draw = AuditSampling.drawClips(s.videoSeqNumTable, timeline, 120, 30, 7);
        var manual = [];
        var counts = draw.clips.map(function (clip, i) {
            if (i >= counted)
                return null;
            manual.push({ timestamp: clip.startTimestamp, "in": 1, out: 0 });
            return { "in": 1, out: 0 };
        });
        if (outside) {
            var free = start;
            while (draw.clips.some(function (c) { return free >= c.startTimestamp && free <= c.endTimestamp; }))
                free += 1000;
            manual.push({ timestamp: free, "in": 1, out: 0 });
        }
        manual.sort(function (a, b) { return a.timestamp - b.timestamp; });
        s.manualCounterTimelines["Door@Counting"] = { totalIn: manual.length, totalOut: 0, records: manual };
        s.auditStatus = status;
        s.auditRule = "Door@Counting";
        s.auditSeed = 7;
        s.auditTotalSeconds = 120;
        s.auditClipSeconds = 30;
        s.auditDraw = draw;
        s.auditResult = counted > 0 ? AuditSampling.estimate(draw, counts) : null;
        return s;
    }

    function test_auditSection_data() {
        return [
            { tag: "no audit", status: "Null", counted: 0, section: false, clipsOnly: false },
            { tag: "nothing counted yet", status: "Running", counted: 0, section: false, clipsOnly: true },
            { tag: "one clip counted", status: "Running", counted: 1, section: true, clipsOnly: true,
              notes: ["Unfinished: 3 of 4 clips are not counted yet; the figures cover the counted clips only.",
                      "No ratio for out: the camera counted nobody out in the counted clips.",
                      "No 95 % interval yet: too few clips counted (it takes two counted clips in every"
                      + " stratum of the draw with a counted clip)."] },
            { tag: "done", status: "Done", counted: 4, section: true, clipsOnly: true,
              notes: ["No ratio for out: the camera counted nobody out in the counted clips."] },
            // Counted before the audit too: the rule's figures are the whole video's again.
            { tag: "counts outside the clips", status: "Done", counted: 4, outside: true, section: true,
              clipsOnly: false, notes: ["No ratio for out: the camera counted nobody out in the counted clips."] }
        ];
    }

    function test_auditSection(data) {
        var s = auditState(data.status, data.counted, data.outside);
        var report = ReportData.build(s, recordings, ReportData.createCoverage(600),
                                      { operatorName: "", version: "", now: 0 });
        compare(report.audit !== null, data.section);
        var rule = report.rules[0];
        compare(rule.auditClipsOnly, data.clipsOnly);
        if (data.clipsOnly) {
            // The rule's figures: the seconds counted in the clips.
            var inClips = 0;
            s.auditDraw.clips.forEach(function (clip) {
                if (s.manualCounterTimelines["Door@Counting"].records.some(function (r) {
                    return r.timestamp === clip.startTimestamp; }))
                    inClips += clip.startTimestamp < start + 300000 ? 1 : 0;
            });
            compare([rule.cameraIn, rule.manualIn], [inClips, data.counted]);
            compare(rule.coversWholeVideo, false);
        } else {
            compare(rule.cameraIn, 300);
        }
        if (!data.section)
            return;
        var audit = report.audit;
        compare(audit.notes, data.notes);
        compare(audit.clips.length, data.counted);
        compare(audit.countedText, data.counted + " of 4");
        compare([audit.seed, audit.clipLengthText, audit.totalText], ["7", "30 s", "2 min"]);
        compare(audit.accuracy, CounterMiddleware.formatAccuracyRate(s.auditResult.accuracy));
        compare(audit.clips[0].start, CounterMiddleware.formatDate(s.auditDraw.clips[0].startTimestamp));
        compare(audit.wholeVideo.map(function (row) { return row.label; }), ["In", "Out", "In and Out"]);
        compare(audit.wholeVideo[1].ratio, "");

        // On the camera's clock the clips' times are the camera's too.
        s.preferenceCameraTimeZone = true;
        s.videoFiles = [{ start: start, end: start + 599900, zoneOffset: 7200, fileName: "door.mp4" }];
        audit = ReportData.build(s, recordings, ReportData.createCoverage(600),
                                 { operatorName: "", version: "", now: 0 }).audit;
        compare(audit.clips[0].end, CounterMiddleware.csvTime(s, s.auditDraw.clips[0].endTimestamp));
        verify(audit.clips[0].end !== CounterMiddleware.formatDate(s.auditDraw.clips[0].endTimestamp));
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

    // The listed disagreements are the seconds the marks show: a press
    // within the reaction tolerance of the camera's count agrees with it.
    // Camera: 1 in at 10 s, 1 out at 40 s, 2 in at 70 s.
    function test_disagreementsAreTheMarks_data() {
        var camera = [[10, 1, 0], [40, 0, 1], [70, 2, 0]];
        return [
            { tag: "a second late", tolerance: 1000, camera: camera,
              manual: [[11, 1, 0], [40, 0, 1], [71, 2, 0]], expected: [] },
            { tag: "a second late, no tolerance", tolerance: 0, camera: camera,
              manual: [[11, 1, 0], [40, 0, 1], [71, 2, 0]], expected: [10, 11, 70, 71] },
            { tag: "three seconds late", tolerance: 2000, camera: camera,
              manual: [[13, 1, 0], [41, 0, 1], [72, 2, 0]], expected: [10, 13] },
            { tag: "other direction", tolerance: 3000, camera: camera,
              manual: [[10, 0, 1], [40, 0, 1], [70, 2, 0]], expected: [10] },
            { tag: "one of two", tolerance: 1000, camera: camera,
              manual: [[10, 1, 0], [40, 0, 1], [69, 1, 0]], expected: [70] },
            { tag: "extra press", tolerance: 1000, camera: camera,
              manual: [[10, 1, 0], [40, 0, 1], [70, 2, 0], [90, 1, 0]], expected: [90] }
        ];
    }
    function test_disagreementsAreTheMarks(data) {
        function records(list) {
            return list.map(function (r) {
                return { timestamp: start + r[0] * 1000, "in": r[1], out: r[2], seqNum: r[0] };
            });
        }
        var s = state();
        s.videoTimelines["Door@Counting"].records = records(data.camera);
        s.manualCounterTimelines["Door@Counting"] = { totalIn: 0, totalOut: 0, records: records(data.manual) };
        s.manualCounterTolerance = data.tolerance;
        s.manualCounterStatus = "Running";
        var rule = ReportData.build(s, recordings, watched(0, 599), { operatorName: "", version: "", now: 0 }).rules[0];
        var listed = rule.disagreements.map(function (d) {
            return Timeline.calcSeqNumber(s.videoSeqNumTable, d.cameraMs);
        });
        compare(listed, data.expected);
        compare(App.manualCounterDisagreements(s).slice(), data.expected);
        // Each line still gives that second's own counts.
        rule.disagreements.forEach(function (d, i) {
            var second = data.expected[i];
            var c = data.camera.filter(function (r) { return r[0] === second; })[0] || [second, 0, 0];
            var m = data.manual.filter(function (r) { return r[0] === second; })[0] || [second, 0, 0];
            compare([d.cameraIn, d.cameraOut, d.manualIn, d.manualOut], [c[1], c[2], m[1], m[2]]);
        });
    }
}
