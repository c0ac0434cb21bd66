import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// Drawing the clips of an audit and the estimate from their counts.
TestCase {
    name: "AuditSampling"

    readonly property real ten: Date.UTC(2017, 6, 18, 10, 0, 0)
    readonly property real twelve: Date.UTC(2017, 6, 18, 12, 0, 0)

    // Two recordings with a gap: 10:00:00-10:59:59 and 12:00:00-12:29:59
    // (5400 s). People come by every 10 s in the first half hour,
    // every 120 s afterwards.
    function video() {
        var table = App.seqNumTableCreate([App.createTimeRange(ten, ten + 3599000, ""),
                                           App.createTimeRange(twelve, twelve + 1799000, "")]);
        var records = [], accIn = 0, accOut = 0;
        function person(timestamp, goesIn) {
            accIn += goesIn ? 1 : 0;
            accOut += goesIn ? 0 : 1;
            records.push({ timestamp: timestamp, "in": goesIn ? 1 : 0, out: goesIn ? 0 : 1,
                           accIn: accIn, accOut: accOut });
        }
        for (var s = 5; s < 3600; s += (s < 1800 ? 10 : 120))
            person(ten + s * 1000, (s / 5) % 3 !== 0);
        for (s = 30; s < 1800; s += 120)
            person(twelve + s * 1000, true);
        return { table: table, timeline: { totalIn: accIn, totalOut: accOut, records: records } };
    }

    function test_wrong_input_is_answered_data() {
        return [
            { tag: "clip of zero", total: 1800, clip: 0, error: /clip length must be at least one second/ },
            { tag: "clip longer than the video", total: 1800, clip: 6000, error: /clip of 1 h 40 min is longer than the video \(1 h 30 min\)/ },
            { tag: "total longer than the video", total: 6000, clip: 300, error: /time to count \(1 h 40 min\) is longer than the video/ },
            { tag: "total under one clip", total: 200, clip: 300, error: /shorter than one clip/ },
            { tag: "clip spans every gap", total: 4000, clip: 4000, error: /does not fit into any recording without crossing a gap/ },
            { tag: "more clips than fit", total: 5000, clip: 1000, error: /Only 4 clips of 16 min 40 s fit/ },
            { tag: "no camera counts", total: 1800, clip: 300, empty: true, error: /camera counted nobody on this rule/ },
            // Seeds the 32-bit generator could not tell apart, or no number.
            { tag: "negative seed", total: 1800, clip: 300, seed: -1, error: /seed must be a whole number from 0 to 4294967295/ },
            { tag: "seed past 32 bits", total: 1800, clip: 300, seed: 4294967296, error: /seed must be a whole number from 0 to 4294967295/ },
            { tag: "fractional seed", total: 1800, clip: 300, seed: 2.5, error: /seed must be a whole number/ },
            { tag: "seed not a number", total: 1800, clip: 300, seed: NaN, error: /seed must be a whole number/ },
        ];
    }

    function test_wrong_input_is_answered(data) {
        var v = video();
        var timeline = data.empty ? App.createTimeline() : v.timeline;
        var draw = AuditSampling.drawClips(v.table, timeline, data.total, data.clip,
                                           data.seed !== undefined ? data.seed : 7);
        verify(draw.error !== undefined, "an error");
        verify(data.error.test(draw.error), draw.error);
        compare(draw.clips, undefined);
    }

    // Clips lie inside one recording, do not overlap, and the camera's
    // counts of each are those of its seconds.
    function test_clips_stay_inside_one_recording() {
        var v = video();
        for (var seed = 1; seed <= 30; seed++) {
            var draw = AuditSampling.drawClips(v.table, v.timeline, 1800, 300, seed);
            compare(draw.error, undefined);
            compare(draw.clips.length, 6);
            compare(draw.slotCount, 18);
            draw.clips.forEach(function (clip, i) {
                var first = App.calcSeqNumber(v.table, clip.startTimestamp);
                var last = App.calcSeqNumber(v.table, clip.endTimestamp);
                compare(last - first, 299, "seed " + seed);
                compare(App.seqNumTableFindRange(v.table, first), App.seqNumTableFindRange(v.table, last));
                if (i > 0)
                    verify(clip.startSeq > draw.clips[i - 1].startSeq + 299, "no overlap");
                var cin = 0, cout = 0;
                v.timeline.records.forEach(function (r) {
                    if (r.timestamp >= clip.startTimestamp && r.timestamp <= clip.endTimestamp) {
                        cin += r["in"];
                        cout += r.out;
                    }
                });
                compare([clip.cameraIn, clip.cameraOut], [cin, cout]);
            });
        }
    }

    // A gap shorter than a clip still breaks the video: recordings that
    // follow each other second by second are one piece.
    function test_recordings_back_to_back_are_one_piece() {
        var table = App.seqNumTableCreate([App.createTimeRange(ten, ten + 99000, ""),
                                           App.createTimeRange(ten + 100000, ten + 199000, ""),
                                           App.createTimeRange(ten + 201000, ten + 300000, "")]);
        var timeline = { totalIn: 1, totalOut: 0,
                         records: [{ timestamp: ten, "in": 1, out: 0, accIn: 1, accOut: 0 }] };
        compare(AuditSampling.drawClips(table, timeline, 150, 150, 1).slotCount, 1);
        compare(AuditSampling.drawClips(table, timeline, 100, 100, 1).slotCount, 3);
    }

    function test_the_seed_reproduces_the_draw() {
        var v = video();
        var starts = function (seed) {
            return AuditSampling.drawClips(v.table, v.timeline, 1800, 300, seed).clips
                .map(function (c) { return c.startTimestamp; });
        };
        compare(starts(12345), starts(12345));
        var differ = 0;
        for (var seed = 1; seed <= 10; seed++)
            differ += String(starts(seed)) !== String(starts(seed + 100)) ? 1 : 0;
        verify(differ >= 8, "other seeds draw other clips");
        // The first and the last seed draw too.
        compare(starts(0).length, 6);
        compare(starts(4294967295).length, 6);
    }

    // Busy and quiet parts both come in, whatever the seed.
    function test_busy_and_quiet_clips_both_drawn() {
        var v = video();
        for (var seed = 1; seed <= 40; seed++) {
            var draw = AuditSampling.drawClips(v.table, v.timeline, 1800, 300, seed);
            var counts = draw.clips.map(function (c) { return c.cameraIn + c.cameraOut; });
            verify(Math.max.apply(null, counts) >= 30, "a busy clip, seed " + seed + ": " + counts);
            verify(Math.min.apply(null, counts) <= 3, "a quiet clip, seed " + seed + ": " + counts);
        }
    }

    // One stratum of four slots, two clips counted: the ratio, its
    // standard error with the finite-population factor and Student's t on
    // one degree of freedom, worked out by hand.
    function test_estimate_by_hand() {
        var draw = {
            clips: [{ index: 0, stratum: 0, startTimestamp: ten, endTimestamp: ten + 299000, cameraIn: 10, cameraOut: 2 },
                    { index: 1, stratum: 0, startTimestamp: ten + 600000, endTimestamp: ten + 899000, cameraIn: 20, cameraOut: 0 }],
            strata: [{ size: 4, drawn: 2 }],
            videoIn: 100, videoOut: 4
        };
        var partial = AuditSampling.estimate(draw, [{ "in": 8, out: 2 }, null]);
        compare(partial.countedClips, 1);
        fuzzyCompare(partial.ratio["in"].estimate, 0.8, 1e-12);
        compare(partial.ratio["in"].low, null, "one clip gives no interval");

        var result = AuditSampling.estimate(draw, [{ "in": 8, out: 2 }, { "in": 18, out: 1 }]);
        compare([result.cameraIn, result.cameraOut, result.manualIn, result.manualOut], [30, 2, 26, 3]);
        // The CSV's formula: 1 - (|30 - 26| + |2 - 3|) / 29.
        fuzzyCompare(result.accuracy, 1 - 5 / 29, 1e-12);
        var r = result.ratio["in"];
        fuzzyCompare(r.estimate, 26 / 30, 1e-12);
        // Residuals -2/3 and 2/3: s^2 = 8/9; V = 16 (1 - 1/2) (8/9) / 2; X = 4 * 15.
        var se = Math.sqrt(16 * 0.5 * (8 / 9) / 2) / 60;
        fuzzyCompare(r.standardError, se, 1e-12);
        fuzzyCompare(r.low, 26 / 30 - 12.706 * se, 1e-9);
        fuzzyCompare(r.high, 26 / 30 + 12.706 * se, 1e-9);
        compare(r.degreesOfFreedom, 1);
        fuzzyCompare(result.totals["in"].estimate, 100 * 26 / 30, 1e-9);
        fuzzyCompare(result.totals["in"].high, 100 * r.high, 1e-9);
        fuzzyCompare(result.ratio.out.estimate, 1.5, 1e-12);
        fuzzyCompare(result.totals.all.estimate, 104 * 29 / 32, 1e-9);
    }

    // Clips without camera counts give no ratio rather than a division by zero.
    function test_no_camera_counts_in_the_clips() {
        var draw = { clips: [{ index: 0, stratum: 0, cameraIn: 0, cameraOut: 0 },
                             { index: 1, stratum: 0, cameraIn: 0, cameraOut: 0 }],
                     strata: [{ size: 10, drawn: 2 }], videoIn: 5, videoOut: 0 };
        var result = AuditSampling.estimate(draw, [{ "in": 1, out: 0 }, { "in": 0, out: 0 }]);
        compare(result.ratio["in"], null);
        compare(result.totals["in"], null);
    }
}
