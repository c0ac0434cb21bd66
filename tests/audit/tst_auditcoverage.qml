import QtQuick 2.0
import QtTest 1.2
import Future 1.0
import Tallyscope.system 1.0
import Tallyscope.reducers 1.0
import Countproof.Testing 1.0

// Audits with known truth. The generator writes a busy hour and, after a
// gap, a quiet one, with the camera missing some crossings and counting
// others twice; its truth files say who really crossed when. Each audit
// draws its clips from the imported video and takes the manual counts of
// the clips from the truth. The 95 % interval must cover the true ratio
// for the whole video in about 95 % of the audits, and the estimates must
// not lean to one side.
TestCase {
    name: "AuditCoverage"

    property var state: null
    // Set once in initTestCase: a var property hands out copies of objects
    // changed in place.
    property var truthSeconds: null
    property var trueTotals: null

    readonly property var common: ["--size", "64x48", "--fps", "1", "--preset", "ultrafast",
                                   "--duration", "3600", "--miss-rate", "0.12", "--double-rate", "0.04"]

    function generate(name, args, seconds, totals) {
        var path = SampleFiles.generate(name, common.concat(args, ["--truth", SampleFiles.folder + "/" + name + ".csv"]));
        verify(path !== "", name);
        SampleFiles.read(path + ".csv").trim().split("\n").slice(1).forEach(function (line) {
            var f = line.split(",").map(Number);
            seconds[f[0]] = { "in": f[1], out: f[2] };
            totals["in"] += f[1];
            totals.out += f[2];
        });
        return path;
    }

    function initTestCase() {
        var seconds = {}, totals = { "in": 0, out: 0 };
        var busy = generate("busy.mp4", ["--seed", "11", "--people", "2400",
                                         "--start", "2017-07-18T08:00:00.000+00:00"], seconds, totals);
        var quiet = generate("quiet.mp4", ["--seed", "12", "--people", "240",
                                           "--start", "2017-07-18T09:45:00.000+00:00"], seconds, totals);
        truthSeconds = seconds;
        trueTotals = totals;
        var finished = false;
        var future = VideoImporter.importVideoFiles([busy, quiet]);
        Future.onFinished(future, function () { finished = true; });
        tryVerify(function () { return finished; }, 120000);
        var s = App.reducer(undefined, {});
        state = App.reducer(s, { type: "importVideoFiles", videoList: Future.results(future) });
        compare(state.currentRule, "Door@Counting");
    }

    function manualCounts(clips) {
        return clips.map(function (clip) {
            var counts = { "in": 0, out: 0 };
            for (var s = clip.startTimestamp / 1000; s <= clip.endTimestamp / 1000; s++) {
                var t = truthSeconds[s];
                if (t) {
                    counts["in"] += t["in"];
                    counts.out += t.out;
                }
            }
            return counts;
        });
    }

    function test_interval_covers_the_true_ratio() {
        var timeline = state.videoTimelines[state.currentRule];
        var trueRatio = {
            "in": trueTotals["in"] / timeline.totalIn,
            out: trueTotals.out / timeline.totalOut,
            all: (trueTotals["in"] + trueTotals.out) / (timeline.totalIn + timeline.totalOut)
        };
        // The camera's errors are there to be found.
        verify(trueRatio.all > 1.03 && trueRatio.all < 1.15, JSON.stringify(trueRatio));
        var audits = 200;
        ["in", "out", "all"].forEach(function (measure) {
            var covered = 0, errorSum = 0, errorSquares = 0, seSum = 0;
            for (var seed = 1; seed <= audits; seed++) {
                var draw = AuditSampling.drawClips(state.videoSeqNumTable, timeline, 1800, 300, seed * 7919);
                compare(draw.error, undefined);
                var r = AuditSampling.estimate(draw, manualCounts(draw.clips)).ratio[measure];
                if (r.low <= trueRatio[measure] && trueRatio[measure] <= r.high)
                    covered++;
                errorSum += r.estimate - trueRatio[measure];
                errorSquares += Math.pow(r.estimate - trueRatio[measure], 2);
                seSum += r.standardError;
            }
            var coverage = covered / audits;
            var meanError = errorSum / audits, meanSe = seSum / audits;
            console.log(measure + ": true ratio " + trueRatio[measure].toFixed(4) + ", coverage " + coverage
                        + ", mean error " + meanError.toFixed(5) + ", mean standard error " + meanSe.toFixed(5));
            verify(coverage >= 0.90 && coverage <= 0.99, measure + " coverage " + coverage);
            verify(Math.abs(meanError) <= meanSe, measure + " mean error " + meanError + " against " + meanSe);
            // No lean either: the mean error within three standard errors
            // of a mean of 200 estimates.
            var spread = Math.sqrt((errorSquares - audits * meanError * meanError) / (audits - 1));
            verify(Math.abs(meanError) <= 3 * spread / Math.sqrt(audits), measure + " leans: " + meanError);
        });
    }
}
