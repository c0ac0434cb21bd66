import QtQuick 2.9
import QtTest 1.2
import Tallyscope.store 1.0
import Tallyscope.uikit 1.0
import Tallyscope.system 1.0

// The chart's points as refresh() builds them from the current rule's
// records, on the real chart that registered itself in ObjectStore, with the
// state made by the real reducer from import records; the click area, the
// needle and the played shade of the view around it.
Item {
    id: root
    width: 1024
    height: 140

    HandedOnStore { id: handedOn }

    TimelineView {
        id: view
        x: 31
        y: 20
        width: 962
        height: 92
    }

    TestCase {
        name: "ChartPoints"
        when: windowShown

        readonly property string rule: "Door@Counting"
        readonly property double t0: Date.UTC(2017, 6, 18, 10, 0, 0)

        function initTestCase() {
            handedOn.build();
        }

        function seconds(s) {
            return t0 + s * 1000;
        }

        function points() {
            var series = view.chart.series;
            var list = [];
            for (var i = 0; i < series.count; i++)
                list.push([series.at(i).x, series.at(i).y]);
            return list;
        }

        // Waits until the chart has laid out the band where the view puts it.
        function waitForBand() {
            tryVerify(function () {
                return Math.abs(view.chart.y + view.chart.plotArea.y - view.plotAreaY) <= 0.5
                        && view.chart.plotArea.height === view.plotAreaHeight;
            }, 5000, "plot area on the band");
        }

        function test_0_registersItself() {
            verify(ObjectStore.timelineChart === view.chart);
        }

        function test_points_data() {
            return [
                { tag: "one record at 10 with in 2, three files back to back",
                  // Files of 10 s, 1 s and 49 s: 60 sequence numbers, and the
                  // second of the single-second file has empty neighbours,
                  // so its record is the only one.
                  files: [[0, 10, []], [20, 1, [[300, 2, 0]]], [30, 49, []]],
                  records: [[10, 2]],
                  points: [[0, 0], [9, 0], [10, 2], [59, 0]], maxCount: 2, axisMax: 2.1 },
                { tag: "first record at 0 with in 0: no leading point",
                  files: [[0, 60, [[500, 0, 1]]]],
                  records: [[0, 0], [1, 0]],
                  points: [[0, 0], [1, 0], [59, 0]], maxCount: 0, axisMax: 0.1 },
                { tag: "last record at the final second: no trailing zero",
                  files: [[0, 60, [[59200, 3, 0]]]],
                  records: [[58, 0], [59, 3]],
                  points: [[0, 0], [58, 0], [59, 3]], maxCount: 3, axisMax: 3.1 },
                { tag: "records far apart are joined straight, ends pulled down",
                  files: [[0, 60, [[5100, 1, 0], [30900, 4, 2]]]],
                  records: [[4, 0], [5, 1], [6, 0], [29, 0], [30, 4], [31, 0]],
                  points: [[0, 0], [4, 0], [5, 1], [6, 0], [29, 0], [30, 4], [31, 0], [59, 0]],
                  maxCount: 4, axisMax: 4.1 }
            ];
        }

        function test_points(data) {
            var list = [];
            for (var f = 0; f < data.files.length; f++) {
                var file = data.files[f];
                list.push(handedOn.fileRecord(seconds(file[0]), file[1], rule, file[2]));
            }
            handedOn.importRecords(list);

            compare(StoreProvider.videoTimelineSeqCount, 60);
            compare(StoreProvider.timelineRecords.map(function (r) { return [r.seqNum, r["in"]]; }),
                    data.records, "the records the chart is drawn from");
            compare(points(), data.points);
            compare(view.chart.maxCount, data.maxCount);
            fuzzyCompare(view.chart.axisY.max, data.axisMax, 1e-9);
            compare(view.chart.axisY.min, 0);
            compare(view.chart.axisX.min, 0);
            compare(view.chart.axisX.max, 59);
        }

        // The native fill refuses what it cannot put into a series and
        // leaves the series as it was.
        function test_seriesFillerRefusals() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[12300, 3, 0]])]);
            var series = view.chart.series;
            var before = points();
            verify(before.length > 0);

            ignoreWarning(/SeriesFiller: not an XY series/);
            verify(!SeriesFiller.replace(view, [0, 1]));
            ignoreWarning(/SeriesFiller: odd number of coordinates: 3/);
            verify(!SeriesFiller.replace(series, [0, 1, 2]));
            compare(points(), before);

            verify(SeriesFiller.replace(series, [5, 1.5, 7, 2]));
            compare(points(), [[5, 1.5], [7, 2]]);
            verify(SeriesFiller.replace(series, []));
            compare(series.count, 0);
        }

        function test_emptyRecordsKeepTheAxes() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[12300, 3, 0]])]);
            compare(view.chart.maxCount, 3);

            // A shorter video whose rule counted nothing.
            handedOn.importRecords([handedOn.fileRecord(seconds(100), 30, rule, [])]);
            compare(StoreProvider.videoTimelineSeqCount, 30);
            compare(StoreProvider.timelineRecords.length, 0);
            compare(view.chart.series.count, 0);
            compare(view.chart.axisX.max, 59);
            fuzzyCompare(view.chart.axisY.max, 3.1, 1e-9);
            compare(view.chart.maxCount, 3);
        }

        function test_clickJumpsToTheSecondUnderIt_data() {
            // Where in the band: a share of its width, plus pixels.
            return [
                { tag: "left end", at: 0, plus: 0, seqNum: 0 },
                { tag: "middle", at: 0.5, plus: 0, seqNum: 30 },
                { tag: "right end", at: 1, plus: -0.5, seqNum: 59 }
            ];
        }

        function test_clickJumpsToTheSecondUnderIt(data) {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[12300, 1, 0]])]);
            waitForBand();
            var area = view.clickArea;
            compare(area.y, 19);
            compare(area.height, 56);
            compare(area.x, view.chart.x + view.chart.plotArea.x);
            compare(area.width, view.chart.plotArea.width);

            var x = area.width * data.at + data.plus;
            handedOn.dispatched = [];
            mouseClick(area, x, area.height / 2);
            compare(handedOn.dispatched.length, 1);
            compare(handedOn.dispatched[0].type, "jumpToVideoPlayTime");
            compare(handedOn.dispatched[0].seqNum, data.seqNum);
            // The reducer took it to that second.
            compare(Math.floor(StoreProvider.videoPlayTimestamp / 1000) * 1000, seconds(data.seqNum));
        }

        function test_clickOutsideTheBandDoesNothing() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [])]);
            waitForBand();
            handedOn.dispatched = [];
            mouseClick(view, view.plotAreaX + 100, 10);
            mouseClick(view, view.plotAreaX + 100, 19 + 56 + 8);
            compare(handedOn.dispatched, []);
        }

        function frameAt(timestamp) {
            handedOn.store.dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp,
                                      videoCurrentLocaleText: "at " + timestamp });
        }

        function test_needleAndShadeFollowThePosition_data() {
            return [
                { tag: "start", at: 0, seqNum: 0, progress: 0 },
                { tag: "a quarter in", at: 15400, seqNum: 15, progress: 15 / 59 },
                { tag: "last second", at: 59500, seqNum: 59, progress: 1 },
                // The reducer holds a frame past the end at the end.
                { tag: "past the end", at: 75000, seqNum: 59, progress: 1 }
            ];
        }

        function test_needleAndShadeFollowThePosition(data) {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[12300, 1, 0]])]);
            waitForBand();
            frameAt(seconds(0) + data.at);
            compare(StoreProvider.videoCurrentSeqNum, data.seqNum);
            fuzzyCompare(view.progress, data.progress, 1e-9);
            verify(view.progress <= 1);

            var needleX = view.plotAreaX + view.plotAreaWidth * data.progress;
            fuzzyCompare(view.needle.x, needleX, 1e-6);
            compare(view.needle.y, 19);
            compare(view.needle.height, 76);
            compare(view.needle.lineHeight, 56);
            verify(view.needle.x <= view.plotAreaRight);

            var shade = findChild(view, "playedShade");
            fuzzyCompare(shade.x, view.plotAreaX, 1e-6);
            fuzzyCompare(shade.width, needleX - view.plotAreaX, 1e-6);
            compare(findChild(view, "currentTimeText").text, "at " + (seconds(0) + data.at));
        }

        function test_oneSecondVideoKeepsTheNeedleAtTheStart() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 1, rule, [[200, 1, 0]])]);
            compare(StoreProvider.videoTimelineSeqCount, 1);
            compare(StoreProvider.videoCurrentSeqNum, 0);
            compare(view.progress, 0);
            compare(view.needle.x, view.plotAreaX);
        }

        function test_labelsBesideTheGridLines() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[30300, 7, 0]])]);
            waitForBand();
            var right = view.plotAreaX + view.plotAreaWidth;
            var cases = [["inLabel", "(In)", 19 - 16], ["maxCountLabel", "7", 19], ["zeroLabel", "0", 19 + 56]];
            for (var i = 0; i < cases.length; i++) {
                var label = findChild(view, cases[i][0]);
                compare(label.text, cases[i][1]);
                fuzzyCompare(label.x, right + 10, 1e-6);
                compare(label.width, 25);
                compare(label.height, 14);
                compare(label.y + label.height / 2, cases[i][2]);
            }
        }

        // The pixels: the peak of the line sits under the upper grid line,
        // the needle is drawn, and the played part is darker than the rest.
        function test_picture() {
            handedOn.importRecords([handedOn.fileRecord(seconds(0), 60, rule, [[30300, 2, 0]])]);
            waitForBand();
            frameAt(seconds(45));
            waitForRendering(view);
            var image = grabImage(view);

            function rgb(x, y) {
                var c = image.pixel(Math.round(x), Math.round(y));
                return [c.r, c.g, c.b];
            }
            function isBlue(c) { return c[2] > 0.6 && c[0] < 0.5 && c[2] - c[0] > 0.3; }

            var peakX = view.plotAreaX + view.plotAreaWidth * 30 / 59;
            var peakY = 19 + 56 * (1 - 2 / 2.1);
            var found = false;
            for (var dy = -2; dy <= 2 && !found; dy++)
                found = isBlue(rgb(peakX, peakY + dy));
            verify(found, "the line's peak at second 30");
            verify(!isBlue(rgb(peakX, 19 + 40)), "nothing under the peak");

            var needle = rgb(view.needle.x + 1, 19 + 30);
            verify(needle[0] < 0.2 && needle[1] < 0.2 && needle[2] < 0.2, "the needle's line");
            var handle = rgb(view.needle.x + 1 + 7, 19 + 56 + 10);
            verify(isBlue(handle), "the needle's handle");

            // Empty plot: inside the shade and past the needle.
            var played = rgb(view.plotAreaX + 100, 19 + 30);
            var ahead = rgb(view.plotAreaRight - 40, 19 + 30);
            verify(played[0] < ahead[0] - 0.05, "the played part is shaded: " + played + " vs " + ahead);
        }
    }
}
