import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "qrc:///Tallyscope/uikit/charttime.js" as ChartTime
import "../window"

// The timeline in the real program window after importing the demo
// recordings (the files of scripts/make-samples.sh): the chart that the
// video middleware refreshes holds the current rule's in-counts, another
// rule redraws it, and a validation marks the seconds where the manual
// counts and the camera's differ.
TestCase {
    id: testCase
    name: "TimelineDemoWindow"
    when: program.ready

    ProgramWindow { id: program }

    property var view: null
    property var chart: null

    // The demo set: two recordings of one morning with a gap between them
    // and a third on the next day.
    function demoRecordings() {
        var specs = [
            ["door-2017-07-18-1000.mp4", "2017-07-18T10:00:00.400+08:00", "120", "1", "30", []],
            ["door-2017-07-18-1003.3gp", "2017-07-18T10:03:30.000+08:00", "90", "2", "20", []],
            ["door-2017-07-19-1415.mp4", "2017-07-19T14:15:00.000+08:00", "60", "3", "14",
             ["--miss-rate", "0.1", "--double-rate", "0.05"]]
        ];
        var paths = [];
        for (var i = 0; i < specs.length; i++) {
            var s = specs[i];
            var path = SampleFiles.generate(s[0], ["--flow-path", "--exclusive-area", "--start", s[1],
                                                   "--duration", s[2], "--seed", s[3], "--people", s[4]]
                                            .concat(s[5]));
            verify(path !== "", s[0]);
            paths.push(path);
        }
        return paths;
    }

    function points() {
        var list = [];
        for (var i = 0; i < chart.series.count; i++)
            list.push([chart.series.at(i).x, chart.series.at(i).y]);
        return list;
    }

    // The points the chart must hold for the current rule: every record's
    // in-count at its sequence number, pulled down to zero at both ends.
    function checkSeriesFollowsTheRule() {
        var records = StoreProvider.timelineRecords;
        verify(records.length > 0, "the rule has records");
        var expected = records.map(function (r) { return [r.seqNum, r["in"]]; });
        var last = StoreProvider.videoTimelineSeqCount - 1;
        var got = points();
        var lead = got.length - expected.length - (expected[expected.length - 1][0] !== last ? 1 : 0);
        compare(got.slice(lead, lead + expected.length), expected);
        for (var i = 0; i < lead; i++)
            compare(got[i][1], 0, "leading points are zeros");
        compare(got[got.length - 1], expected[expected.length - 1][0] === last ? expected[expected.length - 1]
                                                                               : [last, 0]);
        var largest = Math.max.apply(null, records.map(function (r) { return r["in"]; }));
        compare(chart.maxCount, largest);
        compare(chart.axisX.max, last);
        return got;
    }

    function initTestCase() {
        var paths = demoRecordings();
        DialogDriver.choose(paths);
        Actions.importVideoFiles();
        tryVerify(function () {
            return StoreProvider.videoTimelineSeqCount > 0 && !StoreProvider.videoLoading;
        }, 60000, "imported");
        compare(StoreProvider.videoStatus, "Ready");
        view = program.find("timelineView");
        verify(view !== null);
        chart = view.chart;
        // The first frame is shown: the needle stands at the start.
        tryCompare(StoreProvider, "videoCurrentSeqNum", 0, 20000);
    }

    function test_1_chartHoldsTheFirstRule() {
        verify(ObjectStore.timelineChart === chart, "the window's chart registered itself");
        compare(StoreProvider.currentRule, StoreProvider.videoJsonRuleList[0]);
        var got = checkSeriesFollowsTheRule();
        verify(chart.maxCount > 0, "the camera counted people");
        verify(got.some(function (p) { return p[1] > 0; }));
        waitForRendering(program.window.contentItem);
        program.shot("timeline-demo-first-rule");
    }

    function test_2_anotherRuleRefreshesTheChart() {
        var rules = StoreProvider.videoJsonRuleList;
        verify(rules.length >= 2, "the demo has a second counting rule: " + rules);
        var before = points();
        Actions.selectRule(rules[1]);
        compare(StoreProvider.currentRule, rules[1]);
        var after = checkSeriesFollowsTheRule();
        verify(JSON.stringify(after) !== JSON.stringify(before), "the series changed with the rule");
        waitForRendering(program.window.contentItem);
        program.shot("timeline-demo-second-rule");

        Actions.selectRule(rules[0]);
        checkSeriesFollowsTheRule();
    }

    function marksAt(seqNum) {
        return view.disagreementMarks.filter(function (mark) { return mark.seqNum === seqNum; });
    }

    // A mark with no other within 10 pixels, away from the needle's second.
    function isolatedMark(exceptSeqNum) {
        var marks = view.disagreementMarks;
        for (var i = 0; i < marks.length; i++) {
            if (Math.abs(marks[i].seqNum - exceptSeqNum) < 5)
                continue;
            if ((i === 0 || marks[i].x - marks[i - 1].x >= 10)
                    && (i === marks.length - 1 || marks[i + 1].x - marks[i].x >= 10))
                return marks[i];
        }
        return null;
    }

    // Where a mark is drawn, in the window: its two pixels' middle, halfway down.
    function markCentre(mark) {
        return view.mapToItem(program.window.contentItem, view.plotAreaX + mark.x + 1,
                              view.plotAreaY + view.plotAreaHeight + 3 + 3);
    }

    // A second of the play sequence at which the camera counted nothing,
    // away from any count (so that its mark has a pixel column of its own).
    function quietSecond() {
        var counted = {};
        var records = StoreProvider.timelineRecords;
        for (var i = 0; i < records.length; i++) {
            if (records[i]["in"] || records[i].out)
                counted[records[i].seqNum] = true;
        }
        for (var s = 20; s < StoreProvider.videoTimelineSeqCount - 20; s++) {
            var free = true;
            for (var d = -3; d <= 3 && free; d++)
                free = !counted[s + d];
            if (free)
                return s;
        }
        return -1;
    }

    function seekTo(seqNum) {
        Actions.jumpToVideoPlayTime(seqNum);
        tryCompare(StoreProvider, "videoCurrentSeqNum", seqNum, 20000);
    }

    function test_3_disagreementMarks() {
        compare(view.disagreementMarks.length, 0, "no marks without a validation");
        verify(!view.marks.visible);
        var quiet = quietSecond();
        verify(quiet > 0, "a second without counts");
        seekTo(quiet);

        mouseClick(program.find("manualValidateButton"));
        compare(StoreProvider.manualCounterStatus, "Running");
        var hotkeys = program.panel.dialogs.hotkeyDialog;
        tryCompare(hotkeys, "opened", true);
        tryVerify(program.activate);
        keyClick(Qt.Key_Escape);
        tryCompare(hotkeys, "visible", false);
        // Every camera count is unmatched so far; nothing at the quiet second.
        verify(view.disagreementMarks.length > 0);
        verify(view.marks.visible);
        compare(marksAt(quiet).length, 0);

        tryVerify(program.activate);
        keyClick(Qt.Key_Up);
        compare(StoreProvider.manualCounterCurrentIn, 1);
        var marks = marksAt(quiet);
        compare(marks.length, 1, "a mark where only the manual count has people");
        fuzzyCompare(marks[0].x, view.plotAreaWidth * quiet / (StoreProvider.videoTimelineSeqCount - 1), 1e-6);
        compare(view.marks.y, 19 + 56 + 3);

        // Its pixels, beneath the band; the needle's handle stands over the
        // mark of the current second, so look at another mark.
        var other = isolatedMark(quiet);
        verify(other !== null, "a mark apart from the others");
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        program.shot("timeline-demo-marks");
        var image = grabImage(program.window.contentItem);
        var centre = markCentre(other);
        var c = image.pixel(Math.floor(centre.x), Math.floor(centre.y));
        verify(c.r > 0.8 && c.g < 0.5 && c.b < 0.4, "the mark's colour: " + c);
        c = image.pixel(Math.floor(centre.x), Math.floor(centre.y) + 6);
        verify(!(c.r > 0.8 && c.g < 0.5), "a thin mark: " + c);

        // A click on a mark, or a few pixels beside it, seeks there like a
        // click on the chart.
        var target = markCentre(other);
        mouseClick(program.window.contentItem, target.x + 3, target.y);
        tryCompare(StoreProvider, "videoCurrentSeqNum", other.seqNum, 20000);

        // The row's Reset undoes the quiet second's count and its mark.
        seekTo(quiet);
        compare(marksAt(quiet).length, 1);
        mouseClick(program.find("rowResetButton"));
        compare(StoreProvider.manualCounterCurrentIn, 0);
        compare(marksAt(quiet).length, 0);
        verify(view.disagreementMarks.length > 0, "the camera's unmatched counts keep theirs");
    }

    // A second in which the camera counted one in and nothing else, with no
    // other count within 3 s.
    function lonelyInSecond() {
        var records = StoreProvider.timelineRecords;
        var counted = {};
        for (var i = 0; i < records.length; i++) {
            if (records[i]["in"] || records[i].out)
                counted[records[i].seqNum] = records[i];
        }
        for (var s = 10; s < StoreProvider.videoTimelineSeqCount - 10; s++) {
            var record = counted[s];
            if (!record || record["in"] !== 1 || record.out !== 0)
                continue;
            var alone = true;
            for (var d = -3; d <= 3 && alone; d++)
                alone = d === 0 || !counted[s + d];
            if (alone)
                return s;
        }
        return -1;
    }

    function markPixelIsOrange(seqNum) {
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        var image = grabImage(program.window.contentItem);
        var centre = markCentre({ x: view.plotAreaWidth * seqNum / (StoreProvider.videoTimelineSeqCount - 1) });
        var c = image.pixel(Math.floor(centre.x), Math.floor(centre.y));
        return c.r > 0.8 && c.g < 0.5 && c.b < 0.4;
    }

    // A press a second after the camera's count matches it within the
    // tolerance (1 s unless chosen otherwise): no mark on either second.
    function test_4_latePressWithinTheTolerance() {
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTolerance, 1000);
        var counted = lonelyInSecond();
        verify(counted > 0, "a lone camera count");
        seekTo(counted);
        compare(marksAt(counted).length, 1, "unmatched so far");
        verify(markPixelIsOrange(counted));

        tryVerify(program.activate);
        keyClick(Qt.Key_Right);
        tryCompare(StoreProvider, "videoCurrentSeqNum", counted + 1, 20000);
        keyClick(Qt.Key_Up);
        compare(StoreProvider.manualCounterCurrentIn, 1);
        compare(marksAt(counted).length, 0);
        compare(marksAt(counted + 1).length, 0);
        verify(!markPixelIsOrange(counted));
        verify(!markPixelIsOrange(counted + 1));
        compare(program.find("matchToleranceValue").children[0].text, "\u00b11 s");

        // Same second only: both are marked.
        mouseClick(program.find("matchToleranceDown"));
        compare(StoreProvider.manualCounterTolerance, 0);
        compare(marksAt(counted).length, 1);
        compare(marksAt(counted + 1).length, 1);
        verify(markPixelIsOrange(counted));
        program.shot("timeline-tolerance-zero");
        // The choice is kept for the next run (the settings store it a
        // moment later).
        wait(800);
        var stored = Qt.createQmlObject("import Qt.labs.settings 1.0; Settings { category: 'Main';"
                                        + " property int manualCounterTolerance: -1 }", testCase);
        compare(stored.manualCounterTolerance, 0);
        stored.destroy();
        mouseClick(program.find("matchToleranceUp"));
        compare(StoreProvider.manualCounterTolerance, 1000);
        compare(marksAt(counted).length, 0);
        compare(marksAt(counted + 1).length, 0);
    }

    function near(c, hex, tolerance) {
        var e = [1, 3, 5].map(function (at) { return parseInt(hex.substr(at, 2), 16) / 255; });
        return Math.abs(c.r - e[0]) <= tolerance && Math.abs(c.g - e[1]) <= tolerance
                && Math.abs(c.b - e[2]) <= tolerance;
    }

    // The window's pixel at (x, y) of the plot band.
    function bandPixel(image, x, y) {
        var p = view.mapToItem(program.window.contentItem, view.plotAreaX + x, view.plotAreaY + y);
        return image.pixel(Math.floor(p.x), Math.floor(p.y));
    }

    function grab() {
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        wait(50);
        return grabImage(program.window.contentItem);
    }

    // Clock labels along the band, the recordings' boundaries and the day
    // change, the camera's out-counts behind their switch, and a mark's tool
    // tip. The demo: 02:00:00 to 02:02:00 and 02:03:30 to 02:05:00 on 18 July,
    // then 06:15:00 to 06:16:00 on 19 July (UTC).
    function test_5_chartTellsTimeAndBothDirections() {
        var labels = view.timeLabels;
        compare(labels[0].text, "02:00:00");
        var texts = labels.map(function (l) { return l.text; });
        verify(texts.indexOf("02:03:30") > 0, "the second recording's start: " + texts);
        verify(texts.indexOf("06:15:00") > 0, "the third recording's start: " + texts);
        for (var i = 1; i < labels.length; i++)
            verify(labels[i].x - labels[i - 1].x >= 70, "labels apart: " + texts);
        var image = grab();
        // Text of the first label, a little right of its line.
        var ink = 0;
        for (var x = 3; x < 40; x++) {
            for (var y = 2; y < 11; y++) {
                var c = bandPixel(image, labels[0].x + x, y);
                if (c.r < 0.75)
                    ink++;
            }
        }
        verify(ink > 10, "the label is drawn: " + ink);

        var lines = view.boundaries;
        compare(lines.length, 2);
        compare([lines[0].dayChange, lines[1].dayChange, lines[1].text], [false, true, "19 Jul"]);
        // The dashed line between the two morning recordings, the solid one
        // at the next day.
        function columnHas(x, colour) {
            for (var y = 20; y < 50; y++) {
                for (var dx = -1; dx <= 1; dx++) {
                    if (near(bandPixel(image, Math.round(x) + dx, y), colour, 0.1))
                        return true;
                }
            }
            return false;
        }
        verify(columnHas(lines[0].x, "#8E9BAB"), "recording boundary drawn");
        verify(columnHas(lines[1].x, "#3C5676"), "day change drawn");
        verify(!columnHas(lines[0].x + 8, "#8E9BAB"), "only there");
        compare(program.find("dayLabel").text, "19 Jul");

        // A second with out-counts and no in-count near it.
        var records = StoreProvider.timelineRecords;
        var out = null;
        for (var r = 0; r < records.length && !out; r++) {
            if (records[r].out > 0 && records[r]["in"] === 0
                    && records.every(function (o) { return o["in"] === 0 || Math.abs(o.seqNum - records[r].seqNum) > 3; }))
                out = records[r];
        }
        verify(out !== null, "a second of out-counts only");
        var outX = view.plotAreaWidth * out.seqNum / (StoreProvider.videoTimelineSeqCount - 1);
        function orangeInColumn(img) {
            for (var y = 0; y < view.plotAreaHeight; y++) {
                for (var dx = -1; dx <= 1; dx++) {
                    if (near(bandPixel(img, Math.round(outX) + dx, y), "#E5A03B", 0.15))
                        return true;
                }
            }
            return false;
        }
        verify(!orangeInColumn(image), "no out series while switched off");
        mouseClick(program.find("chartOutSwitch"));
        compare(StoreProvider.preferenceChartOutVisible, true);
        verify(view.chart.outSeries.visible);
        image = grab();
        verify(orangeInColumn(image), "the out series peaks at its second");
        compare(program.find("inLabel").text, "(In/Out)");
        // A refresh while they are shown keeps them.
        Actions.selectRule(StoreProvider.currentRule);
        verify(orangeInColumn(grab()), "still there after a refresh");
        wait(300); // the switch's own animation
        program.shot("timeline-chart-out");
        mouseClick(program.find("chartOutSwitch"));
        compare(StoreProvider.preferenceChartOutVisible, false);
        verify(!orangeInColumn(grab()));

        // A mark's tool tip: the second's clock time and both counts there.
        var mark = isolatedMark(StoreProvider.videoCurrentSeqNum);
        verify(mark !== null);
        var camera = records.filter(function (o) { return o.seqNum === mark.seqNum; })[0];
        seekTo(mark.seqNum);
        var clock = StoreProvider.videoCurrentLocaleText.slice(0, 8);
        var centre = markCentre(mark);
        mouseMove(program.window.contentItem, centre.x, centre.y);
        var tip = program.find("markToolTip");
        tryCompare(tip, "visible", true, 5000);
        var expected = clock;
        var parts = [];
        if (camera["in"] > 0)
            parts.push("camera " + camera["in"] + " in, you 0 in");
        if (camera.out > 0)
            parts.push("camera " + camera.out + " out, you 0 out");
        compare(tip.text, clock + " " + parts.join("; "));
        wait(400); // the tool tip fades in
        program.shot("timeline-mark-tooltip");
        mouseMove(program.window.contentItem, 10, 600);

        // On the camera's clock (UTC+8) the labels, the day and the tip read
        // the camera's times.
        Actions.setVideoPreference("preferenceCameraTimeZone", true);
        texts = view.timeLabels.map(function (l) { return l.text; });
        compare(texts[0], "10:00:00");
        verify(texts.indexOf("10:03:30") > 0, "the second recording's start: " + texts);
        verify(texts.indexOf("14:15:00") > 0, "the third recording's start: " + texts);
        compare(program.find("timeLabel").text, "10:00:00");
        compare(program.find("dayLabel").text, "19 Jul");
        var cameraClock = StoreProvider.videoCurrentLocaleText.slice(0, 8);
        verify(cameraClock !== clock, cameraClock);
        mouseMove(program.window.contentItem, centre.x, centre.y);
        tryCompare(tip, "visible", true, 5000);
        compare(tip.text, cameraClock + " " + parts.join("; "));
        mouseMove(program.window.contentItem, 10, 600);
        Actions.setVideoPreference("preferenceCameraTimeZone", false);
        compare(view.timeLabels[0].text, "02:00:00");
    }

    // The day changes at the camera's midnight when its clock is chosen: a
    // recording across 16:00 UTC (midnight at UTC+8) and one across 00:00 UTC.
    function test_6_dayChangeOnTheChosenClock_data() {
        var utc = function (d, h, m, s) { return Date.UTC(2017, 6, d, h, m, s); };
        var table = { seqCount: 121, ranges: [
            { startSeq: 0, endSeq: 60, startTimestamp: utc(18, 15, 59, 30), endTimestamp: utc(18, 16, 0, 30) },
            { startSeq: 61, endSeq: 120, startTimestamp: utc(18, 23, 59, 30), endTimestamp: utc(19, 0, 0, 29) }
        ] };
        var zones = [{ start: utc(18, 15, 59, 30), end: utc(19, 0, 0, 29), zoneOffset: 8 * 3600 }];
        return [
            { tag: "computer's clock", table: table, zones: [],
              expected: [[61, false, ""], [91, true, "19 Jul"]] },
            { tag: "camera's clock", table: table, zones: zones,
              expected: [[30, true, "19 Jul"], [61, false, ""]] }
        ];
    }
    function test_6_dayChangeOnTheChosenClock(data) {
        var lines = ChartTime.boundaries(data.table, data.table.seqCount, 1200, data.zones);
        compare(lines.map(function (l) { return [l.seqNum, l.dayChange, l.text]; }), data.expected);
    }
}
