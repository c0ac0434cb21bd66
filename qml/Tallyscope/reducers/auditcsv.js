.pragma library
.import "countermiddleware.js" as CounterMiddleware
.import "auditformat.js" as AuditFormat
"use strict";

// The CSV of a sampled audit: one line per counted clip with the camera's
// and the manual counts, their totals and the camera's accuracy over the
// clips (the validation CSV's formula), then the estimate for the whole
// video with its 95 % interval, and what it takes to draw the same clips
// again. Times in the zone chosen for every time shown, as in the
// validation CSV, or as the caller writes them.

// `audit`: {rule, seed, totalSeconds, clipSeconds, clipCount, result[,
// timeText]} with `result` from AuditSampling.estimate; `timeText(timestamp)`
// writes a time. Without it, `state`, when given, holds the zone the times
// are written in; without either, the computer's local zone.
function convertToCsv(audit, state) {
    var result = audit.result;
    var timeText = audit.timeText || (state ? function (timestamp) { return CounterMiddleware.csvTime(state, timestamp); }
                                            : CounterMiddleware.formatDate);
    var lines = [["Clip", "Start", "End", "Camera In", "Camera Out", "Manual In", "Manual Out"].join(",")];
    AuditFormat.clipRows(result, timeText).forEach(function (clip) {
        lines.push([clip.number, "\"" + clip.start + "\"", "\"" + clip.end + "\"",
                    clip.cameraIn, clip.cameraOut, clip.manualIn, clip.manualOut].join(","));
    });
    lines.push(["Total", "", "", result.cameraIn, result.cameraOut, result.manualIn, result.manualOut].join(","));
    lines.push(" ");
    lines.push(["Camera Accuracy Rate", "", "", "", "", "", AuditFormat.accuracyFigure(result.accuracy)].join(","));
    lines.push(" ");
    lines.push(["Whole Video", "True/Camera", "Low 95%", "High 95%", "True Total", "Low 95%", "High 95%"].join(","));
    AuditFormat.wholeVideoRows(result).forEach(function (row) {
        lines.push([row.label, row.ratio, row.ratioLow, row.ratioHigh, row.total, row.totalLow, row.totalHigh].join(","));
    });
    lines.push(" ");
    lines.push(["Rule", audit.rule].join(","));
    lines.push(["Seed", audit.seed].join(","));
    if (audit.totalSeconds !== undefined)
        lines.push(["Total Seconds", audit.totalSeconds].join(","));
    lines.push(["Clip Seconds", audit.clipSeconds].join(","));
    lines.push(["Clips Counted", AuditFormat.countedText(result.countedClips, audit.clipCount)].join(","));
    return lines.join("\n");
}
