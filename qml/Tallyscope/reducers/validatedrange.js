.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// The seconds that a manual validation has covered, and the camera's
// accuracy over them. The camera's totals cover the whole video; the manual
// ones only what the user has watched, so the running accuracy compares the
// two over the same seconds: from the earliest second shown while counting
// to the current one.
//
// State keys:
//   manualCounterFirstSecond, manualCounterLastSecond  the earliest and the
//       latest second shown while the validation ran; -1 without one
//   manualCounterAccuracy  the accuracy rate over [first second, current
//       second] (as accuracyRate computes it); 0 without a validation

var has = ObjectHelpers.has;
var assign = ObjectHelpers.assign;
var byTimestamp = ObjectHelpers.byTimestamp;

var initial = { manualCounterFirstSecond: -1, manualCounterLastSecond: -1, manualCounterAccuracy: 0 };

// The camera's accuracy against the manual counts, from the four totals: 0
// without manual counts; negative when the camera is off by more than the
// manual total.
function accuracyRate(cameraIn, cameraOut, manualIn, manualOut) {
    var manualTotal = manualIn + manualOut;
    if (manualTotal === 0)
        return 0;
    return 1 - (Math.abs(cameraIn - manualIn) + Math.abs(cameraOut - manualOut)) / manualTotal;
}

// The camera's in and out counts within [first, last] (seconds).
function cameraCounts(state, first, last) {
    if (!has(state.videoTimelines, state.currentRule))
        return { "in": 0, out: 0 };
    var records = state.videoTimelines[state.currentRule].records;
    // Running totals come with the records: the counts of a range are the
    // total at its end less the total before its start.
    var end = Timeline.binaryIndexOfNearestLTE(records, last, byTimestamp);
    var before = Timeline.binaryIndexOfNearestLTE(records, first - 1000, byTimestamp);
    return {
        "in": (end >= 0 ? records[end].accIn : 0) - (before >= 0 ? records[before].accIn : 0),
        out: (end >= 0 ? records[end].accOut : 0) - (before >= 0 ? records[before].accOut : 0)
    };
}

// The manual in and out counts within [first, last] (seconds).
function manualCounts(state, first, last) {
    var counts = { "in": 0, out: 0 };
    if (!has(state.manualCounterTimelines, state.currentRule))
        return counts;
    var records = state.manualCounterTimelines[state.currentRule].records;
    if (last === Timeline.truncTimestamp(state.videoCurrentTimestamp)) {
        // Up to the current second the running totals are there already:
        // only the seconds before the range need a walk. This runs on every
        // frame of a validation.
        for (var j = 0; j < records.length && records[j].timestamp < first; j++) {
            counts["in"] -= records[j]["in"];
            counts.out -= records[j].out;
        }
        counts["in"] += state.manualCounterCurrentAccIn;
        counts.out += state.manualCounterCurrentAccOut;
        return counts;
    }
    var i = Timeline.binaryIndexOfNearestLTE(records, first - 1000, byTimestamp) + 1;
    for (; i < records.length && records[i].timestamp <= last; i++) {
        counts["in"] += records[i]["in"];
        counts.out += records[i].out;
    }
    return counts;
}

function rangeAccuracy(state, first, last) {
    var camera = cameraCounts(state, first, last);
    var manual = manualCounts(state, first, last);
    return accuracyRate(camera["in"], camera.out, manual["in"], manual.out);
}

// The range and accuracy that `next` should hold, given the state before.
function rangeOf(before, next, action) {
    if (next.manualCounterStatus !== "Running")
        return initial;
    var second = Timeline.truncTimestamp(next.videoCurrentTimestamp);
    var first = before.manualCounterStatus === "Running" ? before.manualCounterFirstSecond : -1;
    var last = before.manualCounterStatus === "Running" ? before.manualCounterLastSecond : -1;
    if (action.type === "restoreManualCounter" && action.manualCounterFirstSecond >= 0
            && action.manualCounterLastSecond >= action.manualCounterFirstSecond) {
        // The saved range; the video goes to the saved second right after.
        first = action.manualCounterFirstSecond;
        last = action.manualCounterLastSecond;
    } else if (first < 0 || action.type === "setVideoCurrentTimestamp") {
        // Frames show the user the video: that is what is validated.
        first = first < 0 ? second : Math.min(first, second);
        last = Math.max(last, second);
    }
    var shownLast = Math.max(first, Math.min(second, last));
    return { manualCounterFirstSecond: first, manualCounterLastSecond: last,
             manualCounterAccuracy: rangeAccuracy(next, first, shownLast) };
}

function withRange(reducer) {
    return function (state, action) {
        if (state === undefined || state === null)
            return assign(reducer(state, action), initial);
        var next = reducer(state, action);
        if (next === state)
            return state;
        var range = rangeOf(state, next, action);
        // Copied only when something changed: this runs on every frame.
        if (range.manualCounterFirstSecond === next.manualCounterFirstSecond
                && range.manualCounterLastSecond === next.manualCounterLastSecond
                && range.manualCounterAccuracy === next.manualCounterAccuracy)
            return next;
        return assign({}, next, range);
    };
}

function pad2(number) {
    return number < 10 ? "0" + number : String(number);
}

// "02:04:09": how far into the play sequence (files back to back, gaps left
// out) a second lies; hours go past 99 as they must.
function elapsedText(state, second) {
    var seconds = Math.max(0, Timeline.calcSeqNumber(state.videoSeqNumTable, second));
    return pad2(Math.floor(seconds / 3600)) + ":" + pad2(Math.floor(seconds / 60) % 60) + ":" + pad2(seconds % 60);
}

// Null when the validation covered the whole video; else the text that says
// how far it went, for the export to show before it writes.
function partialCoverageText(state) {
    if (state.manualCounterStatus !== "Running" || state.manualCounterFirstSecond < 0)
        return null;
    var start = Timeline.truncTimestamp(state.videoStartTimestamp);
    var end = Timeline.truncTimestamp(state.videoEndTimestamp);
    var fromStart = state.manualCounterFirstSecond <= start;
    var toEnd = state.manualCounterLastSecond >= end;
    if (fromStart && toEnd)
        return null;
    var counted = fromStart ? "Counted up to " + elapsedText(state, state.manualCounterLastSecond)
                            : "Counted from " + elapsedText(state, state.manualCounterFirstSecond)
                              + " up to " + elapsedText(state, state.manualCounterLastSecond);
    return counted + " of " + elapsedText(state, end) + ": the camera's totals cover the whole video.";
}
