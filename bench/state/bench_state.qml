import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Future 1.0
import QRedux 1.0
import Tallyscope.store 1.0
import Tallyscope.reducers 1.0

// The reducer in the QML engine with a day of video: the import case, then
// the frames of a playing video through the whole store chain with the
// StoreProvider mirror, then what a user waits for once the files are read:
// the importer's records turned into the maps the reducer gets, and the
// reducer's import case on them. Prints figures only; nothing here is
// asserted on time.
TestCase {
    name: "StateBench"

    readonly property int fileCount: 4
    readonly property int ruleCount: 10
    readonly property int secondsPerFile: 21600         // 4 x 6 h = 86,400 s
    readonly property int sampleInterval: 5             // seconds, per rule
    readonly property double dayStart: Date.UTC(2017, 6, 18, 0, 0, 0)
    readonly property int importRuns: 7
    readonly property int frameBatches: 100
    readonly property int framesPerBatch: 100           // 10,000 frames
    readonly property int frameStep: 40                 // ms, 25 fps

    function median(values) {
        var sorted = values.slice().sort(function (a, b) { return a - b; });
        var mid = Math.floor(sorted.length / 2);
        return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }

    // Import records as the importer hands them over: back-to-back files,
    // each rule with a counting sample every few seconds.
    function dayOfRecords() {
        var list = [];
        for (var f = 0; f < fileCount; f++) {
            var start = dayStart + f * secondsPerFile * 1000;
            var end = start + (secondsPerFile - 1) * 1000;
            var timelines = {};
            for (var r = 0; r < ruleCount; r++) {
                var records = [];
                var accIn = 0;
                var accOut = 0;
                for (var s = r % sampleInterval; s < secondsPerFile; s += sampleInterval) {
                    var countIn = (s / sampleInterval + r) % 3;
                    var countOut = (s / sampleInterval + r) % 2;
                    accIn += countIn;
                    accOut += countOut;
                    records.push({ timestamp: start + s * 1000 + 137, "in": countIn, out: countOut,
                                   accIn: accIn, accOut: accOut });
                }
                timelines["Rule" + r + "@Counting"] = { totalIn: accIn, totalOut: accOut, globalMaxIn: 2,
                                                        globalMaxOut: 1, startTimestamp: start,
                                                        endTimestamp: end, records: records };
            }
            list.push({
                fileName: "day-" + f + ".mp4", relayPath: "/tmp/recording", error: false,
                startTimestamp: Math.floor(start / 1000), startMilliSecond: 200,
                endTimestamp: Math.floor(end / 1000), endMilliSecond: 800,
                startLocaleText: "start " + f, endLocaleText: "end " + f,
                jsonRules: "{\"file\": " + f + "}", timelines: timelines
            });
        }
        return list;
    }

    function importOnce(list) {
        var before = App.reducer(undefined, { type: "@@INIT" });
        var t0 = Date.now();
        var state = App.reducer(before, { type: "importVideoFiles", videoList: list });
        return { ms: Date.now() - t0, state: state };
    }

    function test_1_import() {
        var list = dayOfRecords();
        var times = [];
        var result;
        for (var i = 0; i < importRuns; i++) {
            result = importOnce(list);
            times.push(result.ms);
        }
        var state = result.state;
        compare(state.videoTimelineSeqCount, fileCount * secondsPerFile);
        compare(state.videoJsonRuleList.length, ruleCount);
        console.log("importVideoFiles case, " + fileCount + " files, " + fileCount * secondsPerFile
                    + " s, " + ruleCount + " rules, " + list[0].timelines["Rule0@Counting"].records.length
                    * fileCount + " samples per rule, " + state.timelineRecords.length
                    + " records per rule after padding");
        console.log("  runs (ms): " + times.join(", "));
        console.log("  median: " + median(times) + " ms (target under 1000 ms)");
    }

    function test_3_import_after_the_read() {
        // Built by the importer's own timeline code, outside the timing.
        var future = ImportedDay.records(fileCount, secondsPerFile, ruleCount, sampleInterval, dayStart);
        var convert = [];
        var reduce = [];
        var total = [];
        var state;
        var records;
        for (var i = 0; i < importRuns; i++) {
            var before = App.reducer(undefined, { type: "@@INIT" });
            // Each run starts as an import does, without the last run's garbage.
            state = records = null;
            gc();
            var t0 = Date.now();
            // As the video middleware takes them when the future finishes.
            records = Future.results(future);
            var t1 = Date.now();
            state = App.reducer(before, { type: "importVideoFiles", videoList: records });
            var t2 = Date.now();
            convert.push(t1 - t0);
            reduce.push(t2 - t1);
            total.push(t2 - t0);
        }
        compare(records.length, fileCount);
        compare(state.videoJsonRuleList.length, ruleCount);
        compare(state.videoTimelineSeqCount, fileCount * secondsPerFile);
        console.log("after the read: " + fileCount + " import records, " + fileCount * secondsPerFile
                    + " s, " + ruleCount + " rules, " + records[0].timelines["Rule0@Counting"].records.length
                    * fileCount + " camera records per rule");
        console.log("  Future.results (records to maps) (ms): " + convert.join(", ") + "   median "
                    + median(convert));
        console.log("  importVideoFiles case (ms):             " + reduce.join(", ") + "   median "
                    + median(reduce));
        console.log("  both (ms):                              " + total.join(", ") + "   median "
                    + median(total) + " (target under 1000 ms)");
    }

    function test_2_frames_through_the_store() {
        var imported = importOnce(dayOfRecords()).state;
        var store = QRedux.createStore(App.reducer, imported, QRedux.applyMiddleware(
                                           CounterMiddleware.create(StoreProvider, ObjectStore),
                                           VideoMiddleware.create(StoreProvider, ObjectStore, null),
                                           SystemMiddleware.create(StoreProvider, ObjectStore),
                                           QRedux.syncMiddleware(StoreProvider)));
        // Counting by hand while it plays, across the boundary of two files.
        var timestamp = dayStart + secondsPerFile * 1000 - 200 * 1000;
        store.dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp,
                         videoCurrentLocaleText: "" });
        store.dispatch({ type: "startManualCounter" });
        store.dispatch({ type: "playPauseVideo" });

        var batchMeans = [];
        var total = 0;
        for (var b = 0; b < frameBatches; b++) {
            store.dispatch({ type: "incManualCounter", ops: b % 2 ? "in" : "out" });
            var t0 = Date.now();
            for (var f = 0; f < framesPerBatch; f++) {
                timestamp += frameStep;
                store.dispatch({ type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp,
                                 videoCurrentLocaleText: "frame" });
            }
            var ms = Date.now() - t0;
            total += ms;
            batchMeans.push(ms / framesPerBatch);
        }
        compare(StoreProvider.videoCurrentTimestamp, timestamp);
        compare(StoreProvider.videoJsonRules, "{\"file\": 1}");
        compare(StoreProvider.manualCounterTotalIn + StoreProvider.manualCounterTotalOut, frameBatches);

        var frames = frameBatches * framesPerBatch;
        console.log("setVideoCurrentTimestamp through counter, video, system and sync middlewares, "
                    + frames + " frames in batches of " + framesPerBatch);
        console.log("  per frame, median of batch means: " + median(batchMeans).toFixed(3)
                    + " ms (target under 0.5 ms)");
        console.log("  per frame, slowest batch: " + Math.max.apply(null, batchMeans).toFixed(3)
                    + " ms; overall mean: " + (total / frames).toFixed(3) + " ms");
    }
}
