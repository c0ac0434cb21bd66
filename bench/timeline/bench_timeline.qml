import QtQuick 2.9
import QtTest 1.2
import QRedux 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0
import Tallyscope.uikit 1.0

// The timeline with a whole day in the store: refresh() of the chart over
// 86,400 records, and the per-frame cost of the needle while a video plays
// at 8x. Prints figures only; nothing here is asserted on time.
Item {
    width: 1024
    height: 120

    TimelineView {
        id: view
        x: 31
        y: 14
        width: 962
        height: 92
    }

    TestCase {
        name: "TimelineBench"
        when: windowShown

        readonly property int daySeconds: 86400
        readonly property double dayStart: Date.UTC(2017, 6, 18, 0, 0, 0)
        readonly property string rule: "Door@Counting"
        readonly property int refreshRuns: 9
        readonly property int appendRecords: 8640      // the per-point way, a tenth of the day
        // 8x: the cell presents about 60 frames a wall second while camera
        // time runs 8 s, so each frame moves about 133 ms.
        readonly property int frameStep: 133
        readonly property int frameBatches: 40
        readonly property int framesPerBatch: 100

        property var store: null

        function median(values) {
            var sorted = values.slice().sort(function (a, b) { return a - b; });
            var mid = Math.floor(sorted.length / 2);
            return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
        }

        // One file of 24 hours with a counting sample in every second, so
        // that the padded timeline holds one record per second.
        function dayImport() {
            var records = [];
            var accIn = 0;
            var accOut = 0;
            for (var s = 0; s < daySeconds; s++) {
                var countIn = (s * 7) % 5;
                var countOut = (s * 3) % 2;
                accIn += countIn;
                accOut += countOut;
                records.push({ timestamp: dayStart + s * 1000 + 250, "in": countIn, out: countOut,
                               accIn: accIn, accOut: accOut });
            }
            var timelines = {};
            timelines[rule] = { totalIn: accIn, totalOut: accOut, records: records };
            var end = dayStart + (daySeconds - 1) * 1000 + 900;
            return [{ fileName: "day.mp4", relayPath: "/tmp/recording", error: false,
                      startTimestamp: Math.floor(dayStart / 1000), startMilliSecond: 0,
                      endTimestamp: Math.floor(end / 1000), endMilliSecond: 900,
                      startLocaleText: "start", endLocaleText: "end", jsonRules: "{}",
                      timelines: timelines }];
        }

        function initTestCase() {
            // The import record list as the video middleware hands it on
            // after a finished import, through the synchronising stage, so
            // that StoreProvider holds the day.
            var tail = QRedux.createStore(App.reducer, QRedux.applyMiddleware(
                                              SystemMiddleware.create(StoreProvider, ObjectStore),
                                              QRedux.syncMiddleware(StoreProvider)));
            tail.dispatch({ type: "importVideoFiles", videoList: dayImport() });
            compare(StoreProvider.videoTimelineSeqCount, daySeconds);
            compare(StoreProvider.timelineRecords.length, daySeconds);
            // From here the whole chain of main runs over that state.
            store = QRedux.createStore(App.reducer, tail.getState(), QRedux.applyMiddleware(
                                           CounterMiddleware.create(StoreProvider, ObjectStore),
                                           VideoMiddleware.create(StoreProvider, ObjectStore, null),
                                           SystemMiddleware.create(StoreProvider, ObjectStore),
                                           QRedux.syncMiddleware(StoreProvider)));
            Actions.dispatch = store.dispatch;
            verify(ObjectStore.timelineChart === view.chart);
        }

        function test_1_refresh() {
            var chart = ObjectStore.timelineChart;
            var times = [];
            var drawn = [];
            for (var i = 0; i < refreshRuns; i++) {
                var t0 = Date.now();
                chart.refresh();
                var t1 = Date.now();
                waitForRendering(view);
                times.push(t1 - t0);
                drawn.push(Date.now() - t0);
            }
            compare(chart.series.count, daySeconds);
            compare(chart.maxCount, 4);
            console.log("refresh() of the chart: " + StoreProvider.timelineRecords.length + " records, "
                        + StoreProvider.videoTimelineSeqCount + " sequence numbers, "
                        + chart.series.count + " points, " + refreshRuns + " runs");
            console.log("  runs (ms): " + times.join(", "));
            console.log("  median: " + median(times) + " ms (target under 100 ms)");
            console.log("  refresh() and the next frame on screen (ms): " + drawn.join(", ")
                        + "   median " + median(drawn) + " ms");
        }

        // The way the series API of QML offers: one append per point, each
        // signalled to the chart. Only a tenth of the day, and only once.
        function test_2_appendPerPoint() {
            var series = view.chart.series;
            var records = StoreProvider.timelineRecords;
            var t0 = Date.now();
            series.clear();
            for (var i = 0; i < appendRecords; i++)
                series.append(records[i].seqNum, records[i]["in"]);
            var ms = Date.now() - t0;
            compare(series.count, appendRecords);
            console.log("for comparison, series.append() per point from QML: " + appendRecords + " points in "
                        + ms + " ms (" + (ms / appendRecords * 1000).toFixed(1) + " us a point; "
                        + Math.round(ms / appendRecords * daySeconds) + " ms for the day by extrapolation)");
            view.chart.refresh();
        }

        // Counting by hand on that day: each press walks the rule's camera
        // and manual records for the seconds that disagree, and the view
        // redraws its marks. Nearly every second of this day has camera
        // counts, so before the presses nearly every second disagrees.
        function test_3_pressesWhileValidating() {
            store.dispatch({ type: "startManualCounter" });
            var before = StoreProvider.manualCounterDisagreements.length;
            var times = [];
            var timestamp = dayStart + 7200 * 1000;
            for (var p = 0; p < 60; p++) {
                store.dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp + p * 1000,
                                 videoCurrentLocaleText: "" });
                var t0 = Date.now();
                Actions.incManualCounter(p % 3 ? "in" : "out");
                times.push(Date.now() - t0);
            }
            var marks = view.disagreementMarks.length;
            console.log("incManualCounter through the chain with a validation running, "
                        + StoreProvider.timelineRecords.length + " camera records, " + before
                        + " disagreeing seconds at the start, " + marks + " marks drawn, " + times.length + " presses");
            console.log("  per press: median " + median(times) + " ms, slowest " + Math.max.apply(null, times) + " ms");
            store.dispatch({ type: "abortManualCounter" });
        }

        function frames(count, timestamp) {
            for (var f = 0; f < count; f++) {
                timestamp += frameStep;
                store.dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp,
                                 videoCurrentLocaleText: "frame " + f });
            }
            return timestamp;
        }

        // A video playing at 8x: each presented frame goes through the whole
        // chain and moves the needle, the shade and the time text. Measured
        // with the view bound and then with it gone, on the same frames; the
        // difference is the view's share.
        function test_4_needleWhilePlaying() {
            var timestamp = dayStart + 3600 * 1000;
            store.dispatch({ type: "playPauseVideo" });
            timestamp = frames(framesPerBatch, timestamp); // warm-up

            function run() {
                var means = [];
                for (var b = 0; b < frameBatches; b++) {
                    var t0 = Date.now();
                    timestamp = frames(framesPerBatch, timestamp);
                    means.push((Date.now() - t0) / framesPerBatch);
                }
                return median(means);
            }

            var startSeq = StoreProvider.videoCurrentSeqNum;
            var needleBefore = view.needle.x;
            var withView = run();
            verify(view.needle.x > needleBefore, "the needle moved");
            var seconds = StoreProvider.videoCurrentSeqNum - startSeq;

            // The view's bindings alone: what a frame writes into
            // StoreProvider that the view follows.
            var writes = [];
            var seq = StoreProvider.videoCurrentSeqNum;
            for (var b = 0; b < frameBatches; b++) {
                var t0 = Date.now();
                for (var f = 0; f < framesPerBatch; f++) {
                    if (f % 8 === 0)
                        StoreProvider.videoCurrentSeqNum = ++seq;
                    StoreProvider.videoCurrentLocaleText = "text " + f;
                }
                writes.push((Date.now() - t0) / framesPerBatch);
            }

            // A needle move until the frame that shows it is on screen: the
            // chart's own picture is not redrawn for it.
            var shown = [];
            for (var m = 0; m < 30; m++) {
                var t1 = Date.now();
                StoreProvider.videoCurrentSeqNum = ++seq;
                waitForRendering(view);
                shown.push(Date.now() - t1);
            }

            view.destroy();
            wait(0);
            var withoutView = run();

            console.log("a frame while playing at 8x (" + frameStep + " ms of camera time a frame), "
                        + frameBatches * framesPerBatch + " frames in batches of " + framesPerBatch
                        + ", through counter, video, system and sync middlewares, a day in the store; "
                        + seconds + " seconds passed, so the needle moved about every 8th frame");
            console.log("  per frame with the timeline view: " + withView.toFixed(3) + " ms (median of batch means)");
            console.log("  per frame without it:             " + withoutView.toFixed(3) + " ms");
            console.log("  the view's share: " + (withView - withoutView).toFixed(3) + " ms; its bindings alone"
                        + " (the frame's StoreProvider writes that it follows): " + median(writes).toFixed(3)
                        + " ms a frame");
            console.log("  a needle move to the frame on screen: median " + median(shown) + " ms (of "
                        + shown.length + "; " + Math.min.apply(null, shown) + " to " + Math.max.apply(null, shown)
                        + " ms)");
        }
    }
}
