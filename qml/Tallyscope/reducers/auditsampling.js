.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
.import "validatedrange.js" as ValidatedRange
"use strict";

// A sampled audit: clips of the video drawn at random, counted by hand, and
// from them the ratio of true to camera counts for the whole video with a
// 95 % confidence interval. Pure functions; docs/audit-sampling.md explains
// the scheme and why it was chosen.
//
// The population is the set of "slots": the video cut into clips of the
// chosen length, each inside one run of seconds without a gap (a clip never
// spans two recordings that do not follow each other directly). Slots are
// sorted by the camera's counts on the rule and split into strata of equal
// size, two clips drawn per stratum (three in the last when the number of
// clips is odd), so busy and quiet parts of the day both come in.

var byTimestamp = ObjectHelpers.byTimestamp;

// A small, fast 32-bit generator (mulberry32): the same seed gives the same
// draw on every engine.
function createRandom(seed) {
    var state = seed >>> 0;
    return function () {
        state = (state + 0x6D2B79F5) >>> 0;
        var t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// A seed for a new audit: shown to the user and saved with the audit.
function newSeed() {
    return 1 + Math.floor(Math.random() * 2147483646);
}

function isWholeSeconds(value) {
    return typeof value === "number" && isFinite(value) && Math.floor(value) === value;
}

// The generator's state is 32 bits: a larger seed would draw what a smaller
// one draws, and one typed with more digits than a double holds would not
// be the seed shown.
var maxSeed = 4294967295;

// Runs of seconds without a gap: ranges that follow each other directly are
// joined; ranges that overlap are kept apart (a clip stays inside one).
function gaplessRuns(table) {
    var runs = [];
    var ranges = table && table.ranges ? table.ranges : [];
    for (var i = 0; i < ranges.length; i++) {
        var range = ranges[i];
        if (range.endSeq < range.startSeq)
            continue;
        var previous = runs.length > 0 ? runs[runs.length - 1] : null;
        if (previous && range.startTimestamp === previous.endTimestamp + 1000
                && range.startSeq === previous.endSeq + 1) {
            previous.endTimestamp = range.endTimestamp;
            previous.endSeq = range.endSeq;
        } else {
            runs.push({ startTimestamp: range.startTimestamp, endTimestamp: range.endTimestamp,
                        startSeq: range.startSeq, endSeq: range.endSeq });
        }
    }
    return runs;
}

function failure(message) {
    return { error: message };
}

function hms(seconds) {
    var h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
    return (h > 0 ? h + " h " : "") + (m > 0 ? m + " min " : "") + (s > 0 || seconds === 0 ? s + " s" : "");
}

// Draws the clips of an audit.
//   table          the video's sequence-number table
//   timeline       the rule's camera timeline (records with accIn/accOut)
//   totalSeconds   the time to count
//   clipSeconds    the length of one clip
//   seed           a whole number from 0 to maxSeed; the same seed gives
//                  the same clips
// Returns { clips, strata, slotCount, clipSeconds, seed, videoIn, videoOut }
// or { error } with a message for the user.
function drawClips(table, timeline, totalSeconds, clipSeconds, seed) {
    if (!isWholeSeconds(clipSeconds) || clipSeconds <= 0)
        return failure("The clip length must be at least one second.");
    if (!isWholeSeconds(totalSeconds) || totalSeconds <= 0)
        return failure("The time to count must be at least one second.");
    if (!isWholeSeconds(seed) || seed < 0 || seed > maxSeed)
        return failure("The seed must be a whole number from 0 to " + maxSeed
                       + "; leave it empty for a new one.");
    var videoSeconds = table ? table.seqCount : 0;
    if (clipSeconds > videoSeconds)
        return failure("A clip of " + hms(clipSeconds).trim() + " is longer than the video ("
                       + hms(videoSeconds).trim() + ").");
    if (totalSeconds > videoSeconds)
        return failure("The time to count (" + hms(totalSeconds).trim() + ") is longer than the video ("
                       + hms(videoSeconds).trim() + ").");
    if (totalSeconds < clipSeconds)
        return failure("The time to count is shorter than one clip.");
    var records = timeline && timeline.records ? timeline.records : [];
    var videoIn = timeline ? timeline.totalIn : 0;
    var videoOut = timeline ? timeline.totalOut : 0;
    if (!(videoIn + videoOut > 0))
        return failure("The camera counted nobody on this rule: there is nothing to audit.");

    // The slots live in typed arrays: a day cut into one-second clips is
    // 86,400 of them, and as many small objects would keep the engine's
    // collector busy over the timeline records already in memory.
    var runs = gaplessRuns(table);
    var slotCount = 0;
    for (var r = 0; r < runs.length; r++)
        slotCount += Math.floor((runs[r].endSeq - runs[r].startSeq + 1) / clipSeconds);
    var clipCount = Math.floor(totalSeconds / clipSeconds);
    if (slotCount === 0)
        return failure("A clip of " + hms(clipSeconds).trim()
                       + " does not fit into any recording without crossing a gap.");
    if (clipCount > slotCount)
        return failure("Only " + slotCount + " clips of " + hms(clipSeconds).trim()
                       + " fit between the gaps of the video; choose less time to count.");
    var slotStart = new Float64Array(slotCount);
    var slotSeq = new Float64Array(slotCount);
    var slotIn = new Float64Array(slotCount);
    var slotOut = new Float64Array(slotCount);
    var n = 0;
    for (r = 0; r < runs.length; r++) {
        var run = runs[r];
        var fit = Math.floor((run.endSeq - run.startSeq + 1) / clipSeconds);
        // Running totals come with the records: a slot's counts are the total
        // at its end less the total before its start.
        var before = Timeline.binaryIndexOfNearestLTE(records, run.startTimestamp - 1000, byTimestamp);
        var beforeIn = before >= 0 ? records[before].accIn : 0;
        var beforeOut = before >= 0 ? records[before].accOut : 0;
        // The slots of a run follow each other: one walk over the records.
        var end = before;
        for (var k = 0; k < fit; k++, n++) {
            var start = run.startTimestamp + k * clipSeconds * 1000;
            var last = start + (clipSeconds - 1) * 1000;
            while (end + 1 < records.length && records[end + 1].timestamp <= last)
                end++;
            var endIn = end >= 0 ? records[end].accIn : 0;
            var endOut = end >= 0 ? records[end].accOut : 0;
            slotStart[n] = start;
            slotSeq[n] = run.startSeq + k * clipSeconds;
            slotIn[n] = endIn - beforeIn;
            slotOut[n] = endOut - beforeOut;
            beforeIn = endIn;
            beforeOut = endOut;
        }
    }

    // Strata by the camera's counts; slots with equal counts stay in time
    // order, so the same seed always gives the same strata. A counting sort:
    // only the distinct counts, usually few, go through a compared sort.
    var bucketSize = {};
    for (n = 0; n < slotCount; n++) {
        var key = slotIn[n] + slotOut[n];
        bucketSize[key] = (bucketSize[key] || 0) + 1;
    }
    var keys = Object.keys(bucketSize).map(Number).sort(function (a, b) { return a - b; });
    var bucketStart = {};
    for (var at = 0, i = 0; i < keys.length; i++) {
        bucketStart[keys[i]] = at;
        at += bucketSize[keys[i]];
    }
    var order = new Int32Array(slotCount);
    for (n = 0; n < slotCount; n++)
        order[bucketStart[slotIn[n] + slotOut[n]]++] = n;
    var strataCount = Math.max(1, Math.floor(clipCount / 2));
    var random = createRandom(seed);
    var strata = [];
    var clips = [];
    for (var h = 0; h < strataCount; h++) {
        var from = Math.floor(h * slotCount / strataCount);
        var to = Math.floor((h + 1) * slotCount / strataCount);
        var drawn = h < strataCount - 1 ? 2 : clipCount - 2 * (strataCount - 1);
        strata.push({ size: to - from, drawn: drawn });
        // Partial Fisher-Yates over order[from, to): `drawn` distinct slots.
        for (var d = from; d < from + drawn; d++) {
            var pick = d + Math.floor(random() * (to - d));
            var chosen = order[pick];
            order[pick] = order[d];
            order[d] = chosen;
            clips.push({ stratum: h, startTimestamp: slotStart[chosen],
                         endTimestamp: slotStart[chosen] + (clipSeconds - 1) * 1000,
                         startSeq: slotSeq[chosen], cameraIn: slotIn[chosen], cameraOut: slotOut[chosen] });
        }
    }
    clips.sort(function (a, b) { return a.startSeq - b.startSeq; });
    for (var c = 0; c < clips.length; c++)
        clips[c].index = c;
    return { clips: clips, strata: strata, slotCount: slotCount, clipSeconds: clipSeconds,
             seed: seed, videoIn: videoIn, videoOut: videoOut };
}

// Two-sided 95 % quantiles of Student's t by degrees of freedom.
var T975 = [NaN, 12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
            2.201, 2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
            2.080, 2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042];

function tQuantile(df) {
    if (df < T975.length)
        return T975[df];
    // Beyond 30 the first terms of the expansion around the normal quantile.
    var z = 1.959964;
    return z + (z * z * z + z) / (4 * df) + (5 * Math.pow(z, 5) + 16 * z * z * z + 3 * z) / (96 * df * df);
}

// The stratified (combined) ratio estimate of true to camera counts for one
// measure (x: camera, y: manual per clip), with its standard error and 95 %
// interval; null where the counted clips hold no camera counts.
function ratioOf(groups, x, y) {
    var sampleX = 0, sampleY = 0;
    groups.forEach(function (g) {
        var sx = 0, sy = 0;
        g.clips.forEach(function (clip) { sx += x(clip); sy += y(clip); });
        g.meanX = sx / g.clips.length;
        g.meanY = sy / g.clips.length;
        sampleX += g.size * g.meanX;
        sampleY += g.size * g.meanY;
    });
    if (!(sampleX > 0))
        return null;
    var ratio = sampleY / sampleX;
    var variance = 0, df = 0, measurable = true;
    groups.forEach(function (g) {
        var n = g.clips.length;
        if (n < 2) {
            measurable = false;
            return;
        }
        // Residuals of the clips about the common ratio.
        var meanD = g.meanY - ratio * g.meanX, ss = 0;
        g.clips.forEach(function (clip) {
            var e = y(clip) - ratio * x(clip) - meanD;
            ss += e * e;
        });
        variance += g.size * g.size * (1 - n / g.size) * (ss / (n - 1)) / n;
        df += n - 1;
    });
    var result = { estimate: ratio, standardError: null, low: null, high: null, degreesOfFreedom: df };
    if (measurable && df > 0) {
        var se = Math.sqrt(variance) / sampleX;
        var half = tQuantile(df) * se;
        result.standardError = se;
        result.low = Math.max(0, ratio - half);
        result.high = ratio + half;
    }
    return result;
}

function totalFrom(ratio, cameraTotal) {
    if (!ratio)
        return null;
    return { estimate: ratio.estimate * cameraTotal,
             low: ratio.low === null ? null : ratio.low * cameraTotal,
             high: ratio.high === null ? null : ratio.high * cameraTotal };
}

// The result of an audit from its draw and the clips counted so far:
// `manual[i]` holds { in, out } for clip i, or null/undefined while the clip
// is not counted. The interval needs two counted clips in every stratum
// that has one; before that it is null.
function estimate(draw, manual) {
    var groups = [];
    var counted = [];
    var camera = { "in": 0, out: 0 }, hand = { "in": 0, out: 0 };
    draw.clips.forEach(function (clip, i) {
        var m = manual ? manual[i] : null;
        if (m === null || m === undefined)
            return;
        var row = { index: clip.index, startTimestamp: clip.startTimestamp,
                    endTimestamp: clip.endTimestamp, cameraIn: clip.cameraIn, cameraOut: clip.cameraOut,
                    manualIn: m["in"], manualOut: m.out };
        counted.push(row);
        camera["in"] += clip.cameraIn; camera.out += clip.cameraOut;
        hand["in"] += m["in"]; hand.out += m.out;
        var g = groups[clip.stratum];
        if (!g)
            g = groups[clip.stratum] = { size: draw.strata[clip.stratum].size, clips: [] };
        g.clips.push(row);
    });
    groups = groups.filter(function (g) { return g !== undefined; });
    var ratios = {
        "in": ratioOf(groups, function (c) { return c.cameraIn; }, function (c) { return c.manualIn; }),
        out: ratioOf(groups, function (c) { return c.cameraOut; }, function (c) { return c.manualOut; }),
        all: ratioOf(groups, function (c) { return c.cameraIn + c.cameraOut; },
                     function (c) { return c.manualIn + c.manualOut; })
    };
    return {
        clips: counted,
        countedClips: counted.length,
        cameraIn: camera["in"], cameraOut: camera.out, manualIn: hand["in"], manualOut: hand.out,
        // The CSV's formula over the counted clips.
        accuracy: ValidatedRange.accuracyRate(camera["in"], camera.out, hand["in"], hand.out),
        ratio: ratios,
        totals: { "in": totalFrom(ratios["in"], draw.videoIn), out: totalFrom(ratios.out, draw.videoOut),
                  all: totalFrom(ratios.all, draw.videoIn + draw.videoOut) }
    };
}
