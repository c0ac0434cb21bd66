.pragma library
.import "countermiddleware.js" as CounterMiddleware
"use strict";

// The CSV of a sampled audit: one line per counted clip with the camera's
// and the manual counts, their totals and the camera's accuracy over the
// clips (the validation CSV's formula), then the estimate for the whole
// video with its 95 % interval, and what it takes to draw the same clips
// again. Times in the zone chosen for every time shown, as in the
// validation CSV.

function fixed(value, digits) {
    return value === null || value === undefined ? "" : value.toFixed(digits);
}

// `audit`: {rule, seed, totalSeconds, clipSeconds, clipCount, result} with
// `result` from AuditSampling.estimate; `state`, when given, holds the zone
// the times are written in (without it, the computer's local zone).
function convertToCsv(audit, state) {
    var result = audit.result;
    function time(timestamp) {
        return "\"" + (state ? CounterMiddleware.csvTime(state, timestamp)
                             : CounterMiddleware.formatDate(timestamp)) + "\"";
    }
    var lines = [["Clip", "Start", "End", "Camera In", "Camera Out", "Manual In", "Manual Out"].join(",")];
    result.clips.forEach(function (clip) {
        lines.push([clip.index + 1, time(clip.startTimestamp), time(clip.endTimestamp),
                    clip.cameraIn, clip.cameraOut, clip.manualIn, clip.manualOut].join(","));
    });
    lines.push(["Total", "", "", result.cameraIn, result.cameraOut, result.manualIn, result.manualOut].join(","));
    lines.push(" ");
    lines.push(["Camera Accuracy Rate", "", "", "", "", "", CounterMiddleware.formatAccuracyRate(result.accuracy)].join(","));
    lines.push(" ");
    lines.push(["Whole Video", "True/Camera", "Low 95%", "High 95%", "True Total", "Low 95%", "High 95%"].join(","));
    [["In", "in"], ["Out", "out"], ["In and Out", "all"]].forEach(function (row) {
        var ratio = result.ratio[row[1]] || {};
        var total = result.totals[row[1]] || {};
        lines.push([row[0], fixed(ratio.estimate, 4), fixed(ratio.low, 4), fixed(ratio.high, 4),
                    fixed(total.estimate, 1), fixed(total.low, 1), fixed(total.high, 1)].join(","));
    });
    lines.push(" ");
    lines.push(["Rule", audit.rule].join(","));
    lines.push(["Seed", audit.seed].join(","));
    if (audit.totalSeconds !== undefined)
        lines.push(["Total Seconds", audit.totalSeconds].join(","));
    lines.push(["Clip Seconds", audit.clipSeconds].join(","));
    lines.push(["Clips Counted", result.countedClips + " of " + audit.clipCount].join(","));
    return lines.join("\n");
}
