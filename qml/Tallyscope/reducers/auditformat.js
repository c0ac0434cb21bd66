.pragma library
.import "countermiddleware.js" as CounterMiddleware
.import "auditsampling.js" as AuditSampling
"use strict";

// The figures of an audit as text, one way for every place that shows them
// (the audit CSV, the report), so that they read the same everywhere.

// A number with `digits` decimals; "" where there is none (no interval yet,
// no camera counts in the clips).
function fixed(value, digits) {
    return value === null || value === undefined ? "" : value.toFixed(digits);
}

// Ratios of true to camera counts and their bounds.
function ratioFigure(value) {
    return fixed(value, 4);
}

// Estimated true totals and their bounds.
function totalFigure(value) {
    return fixed(value, 1);
}

// The camera's accuracy over the counted clips, as the validation CSV writes it.
function accuracyFigure(rate) {
    return CounterMiddleware.formatAccuracyRate(rate);
}

// "5 min", "1 h 30 min", "45 s".
function lengthText(seconds) {
    return AuditSampling.hms(seconds).trim();
}

function countedText(countedClips, clipCount) {
    return countedClips + " of " + clipCount;
}

// One row per counted clip: {number, start, end, cameraIn, cameraOut,
// manualIn, manualOut}, times by `timeText` (the second a clip starts and
// its last second).
function clipRows(result, timeText) {
    return result.clips.map(function (clip) {
        return { number: clip.index + 1, start: timeText(clip.startTimestamp), end: timeText(clip.endTimestamp),
                 cameraIn: clip.cameraIn, cameraOut: clip.cameraOut, manualIn: clip.manualIn,
                 manualOut: clip.manualOut };
    });
}

// The estimate for the whole video per measure: {label, ratio, ratioLow,
// ratioHigh, total, totalLow, totalHigh} as figures, "" where there is none.
function wholeVideoRows(result) {
    return [["In", "in"], ["Out", "out"], ["In and Out", "all"]].map(function (measure) {
        var ratio = result.ratio[measure[1]] || {};
        var total = result.totals[measure[1]] || {};
        return { label: measure[0], ratio: ratioFigure(ratio.estimate), ratioLow: ratioFigure(ratio.low),
                 ratioHigh: ratioFigure(ratio.high), total: totalFigure(total.estimate),
                 totalLow: totalFigure(total.low), totalHigh: totalFigure(total.high) };
    });
}
