import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// A sampled audit of a 24-hour video: the draw of the clips and the result
// from their counts, as the audit view asks for them. Prints figures only;
// nothing here is asserted on time.
TestCase {
    name: "AuditBench"

    readonly property double dayStart: Date.UTC(2017, 6, 18, 0, 0, 0)
    readonly property int runs: 15

    function median(values) {
        var sorted = values.slice().sort(function (a, b) { return a - b; });
        var mid = Math.floor(sorted.length / 2);
        return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }

    // Four 6-hour recordings, the second starting 10 s after the first ends
    // (a gap), with a camera record in every second whose counts follow the
    // hour of the day: the worst case for the records' searches.
    function day() {
        var ranges = [], records = [], accIn = 0, accOut = 0;
        for (var f = 0; f < 4; f++) {
            var start = dayStart + f * 21600000 + (f > 0 ? 10000 : 0);
            var end = dayStart + (f + 1) * 21600000 - 1000;
            ranges.push(App.createTimeRange(start, end, ""));
            for (var t = start; t <= end; t += 1000) {
                var hour = (t - dayStart) / 3600000;
                var busy = hour > 7 && hour < 19 ? 3 : 1;
                var countIn = (t / 1000) % (7 - busy) === 0 ? busy : 0;
                var countOut = (t / 1000) % 11 === 0 ? 1 : 0;
                accIn += countIn;
                accOut += countOut;
                records.push({ timestamp: t, "in": countIn, out: countOut, accIn: accIn, accOut: accOut });
            }
        }
        return { table: App.seqNumTableCreate(ranges),
                 timeline: { totalIn: accIn, totalOut: accOut, records: records } };
    }

    function measure(video, totalSeconds, clipSeconds) {
        var times = [], result = null, draw = null;
        for (var i = 0; i < runs; i++) {
            var t0 = Date.now();
            draw = AuditSampling.drawClips(video.table, video.timeline, totalSeconds, clipSeconds, 1000 + i);
            var manual = draw.clips.map(function (c) {
                return { "in": c.cameraIn + (c.index % 3), out: c.cameraOut };
            });
            result = AuditSampling.estimate(draw, manual);
            times.push(Date.now() - t0);
        }
        verify(result.ratio.all.low !== null);
        console.log("audit of " + totalSeconds + " s in clips of " + clipSeconds + " s: "
                    + draw.clips.length + " clips from " + draw.slotCount + " slots, "
                    + "median " + median(times) + " ms over " + runs + " runs (min "
                    + Math.min.apply(null, times) + ", max " + Math.max.apply(null, times) + ")");
    }

    // The same day imported into the store's reducer: four files.
    function importedDay(video) {
        var files = [];
        for (var f = 0; f < 4; f++) {
            var start = dayStart + f * 21600000 + (f > 0 ? 10000 : 0);
            var end = dayStart + (f + 1) * 21600000 - 1000;
            var records = video.timeline.records.filter(function (r) {
                return r.timestamp >= start && r.timestamp <= end;
            });
            var accIn = 0, accOut = 0;
            records = records.map(function (r) {
                accIn += r["in"];
                accOut += r.out;
                return { timestamp: r.timestamp, "in": r["in"], out: r.out, accIn: accIn, accOut: accOut };
            });
            files.push({
                fileName: "day" + f + ".mp4", relayPath: "/tmp/recording", error: false,
                startTimestamp: start / 1000, startMilliSecond: 0, endTimestamp: end / 1000, endMilliSecond: 0,
                startLocaleText: "start", endLocaleText: "end", jsonRules: "{}",
                timelines: { "Door@Counting": { totalIn: accIn, totalOut: accOut, globalMaxIn: 3, globalMaxOut: 1,
                                                startTimestamp: start, endTimestamp: end, records: records } }
            });
        }
        var state = RootReducer.reducer(undefined, { type: "@@INIT" });
        return RootReducer.reducer(state, { type: "importVideoFiles", videoList: files });
    }

    // What every shown frame costs the store's reducer while a clip is
    // counted (5 frames a second, a count every 10 s), against the same
    // frames in a plain validation: the audit keeps its accuracy, its marks
    // and the clip's counts up to date on each of them.
    function frames(state, from) {
        var times = [];
        for (var k = 0; k < 1500; k++) {
            var t0 = Date.now();
            state = RootReducer.reducer(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: from + k * 200,
                                                 videoStatus: "Playing" });
            if (k % 50 === 0)
                state = RootReducer.reducer(state, { type: "incManualCounter", ops: "in" });
            times.push(Date.now() - t0);
        }
        var total = times.reduce(function (a, b) { return a + b; }, 0);
        return { state: state, mean: total / times.length, max: Math.max.apply(null, times) };
    }

    function test_frames() {
        var imported = importedDay(day());
        var audit = RootReducer.reducer(imported, { type: "startAudit", totalSeconds: 1800, clipSeconds: 300, seed: 7 });
        verify(audit.auditStatus === "Running");
        var clip = audit.auditDraw.clips[0];
        var withAudit = frames(audit, clip.startTimestamp);
        var plain = frames(RootReducer.reducer(imported, { type: "startManualCounter" }), clip.startTimestamp);
        verify(withAudit.state.auditCurrentCounts["in"] > 0);
        console.log("frames of a clip (1500, a count every 50): audit mean " + withAudit.mean.toFixed(3)
                    + " ms (max " + withAudit.max + "), plain validation mean " + plain.mean.toFixed(3)
                    + " ms (max " + plain.max + ")");
    }

    function test_day() {
        var video = day();
        measure(video, 1800, 300);      // the defaults
        measure(video, 7200, 60);       // two hours in minutes
        measure(video, 1800, 1);        // one-second clips: the most slots
    }
}
