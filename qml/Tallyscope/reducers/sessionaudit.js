.pragma library
.import "auditsampling.js" as AuditSampling
.import "sessionfile.js" as SessionFile
"use strict";

// The sampled audit in a validation session file: what is written of it
// while it runs or has a result, and the check that brings it back after a
// crash. The clips are not stored as such but drawn again from the saved
// settings and seed; their saved starts only confirm that the new draw is
// the one that was counted. docs/validation-session.md describes the entry.

var isInteger = SessionFile.isInteger;
var isCount = SessionFile.isCount;
var isObject = SessionFile.isObject;

// The entry of the audit in the state, or null while there is none.
function entryOf(state) {
    if ((state.auditStatus !== "Running" && state.auditStatus !== "Done") || !state.auditDraw)
        return null;
    var clips = state.auditDraw.clips;
    var counted = state.auditStatus === "Done" ? clips.length : state.auditClipIndex;
    var counts = [];
    for (var i = 0; i < counted; i++) {
        var c = state.auditClipCounts[i];
        counts.push({ "in": c["in"], out: c.out });
    }
    return {
        rule: state.auditRule,
        totalSeconds: state.auditTotalSeconds,
        clipSeconds: state.auditClipSeconds,
        seed: state.auditSeed,
        status: state.auditStatus,
        clipIndex: state.auditClipIndex,
        clipStarts: clips.map(function (clip) { return clip.startTimestamp; }),
        clipCounts: counts
    };
}

// Whether the audit's part of the file changed between two states.
function moved(before, after) {
    return before.auditStatus !== after.auditStatus || before.auditClipIndex !== after.auditClipIndex
            || before.auditDraw !== after.auditDraw;
}

// Checks a saved entry against the imported video (`videoJsonRuleList`,
// `videoSeqNumTable` and `videoTimelines` of `state`) and draws its clips
// again. Returns {action}: the fields of a `restoreAudit` action, or
// {error} saying why the entry cannot come back.
function restorable(entry, state) {
    if (!isObject(entry))
        return { error: "not an object" };
    var rules = state.videoJsonRuleList || [];
    if (typeof entry.rule !== "string" || rules.indexOf(entry.rule) < 0)
        return { error: "a rule that the recordings do not have" };
    if (!isInteger(entry.totalSeconds) || entry.totalSeconds <= 0
            || !isInteger(entry.clipSeconds) || entry.clipSeconds <= 0)
        return { error: "times that are no whole seconds" };
    // Larger numbers do not survive JSON exactly: the draw would differ.
    if (!isInteger(entry.seed) || Math.abs(entry.seed) > 9007199254740991)
        return { error: "no whole-number seed" };
    if (entry.status !== "Running" && entry.status !== "Done")
        return { error: "an unknown status" };
    if (!Array.isArray(entry.clipStarts) || !Array.isArray(entry.clipCounts))
        return { error: "no clips" };
    var clipCount = entry.clipStarts.length;
    if (entry.status === "Running"
            ? !isInteger(entry.clipIndex) || entry.clipIndex < 0 || entry.clipIndex >= clipCount
            : entry.clipIndex !== -1)
        return { error: "a clip index out of range" };
    var counted = entry.status === "Done" ? clipCount : entry.clipIndex;
    if (entry.clipCounts.length !== counted)
        return { error: "counts of " + entry.clipCounts.length + " clips where " + counted + " were counted" };
    var counts = [];
    for (var i = 0; i < clipCount; i++) {
        if (i >= counted) {
            counts.push(null);
            continue;
        }
        var c = entry.clipCounts[i];
        if (!isObject(c) || !isCount(c["in"]) || !isCount(c.out))
            return { error: "a clip count that is no whole number from 0 to " + SessionFile.maxCount };
        counts.push({ "in": c["in"], out: c.out });
    }

    var timelines = state.videoTimelines || {};
    var timeline = Object.prototype.hasOwnProperty.call(timelines, entry.rule) ? timelines[entry.rule] : null;
    var draw = AuditSampling.drawClips(state.videoSeqNumTable, timeline, entry.totalSeconds,
                                       entry.clipSeconds, entry.seed);
    if (draw.error)
        return { error: "its clips cannot be drawn again (" + draw.error + ")" };
    var same = draw.clips.length === clipCount && draw.clips.every(function (clip, k) {
        return clip.startTimestamp === entry.clipStarts[k];
    });
    if (!same)
        return { error: "the clips drawn again differ from the saved ones" };
    return {
        action: {
            auditRule: entry.rule, auditTotalSeconds: entry.totalSeconds, auditClipSeconds: entry.clipSeconds,
            auditSeed: entry.seed, auditStatus: entry.status, auditDraw: draw,
            auditClipIndex: entry.clipIndex, auditClipCounts: counts
        }
    };
}
