.pragma library
.import "countermiddleware.js" as CounterMiddleware
.import "timeline.js" as Timeline
.import "disagreements.js" as Disagreements
.import "zonetimes.js" as ZoneTimes
.import "auditformat.js" as AuditFormat
.import "../system/shapes/rulereader.js" as RuleReader
.import "../system/shapes/ruleshapes.js" as RuleShapes
"use strict";

// What the verification report shows, made from the state as plain data for
// ReportWriter: the figures come from the same comparison as the CSV, and
// times are written as the CSV writes them (in the zone the user chose), so
// report and CSV agree.

// Disagreements listed with a picture each; the rest are only counted.
var listedDisagreements = 200;

var formatDate = CounterMiddleware.formatDate;

// Writes a time as the CSV does, in the zone the user chose.
function timeWriter(state) {
    return function (timestamp) {
        return CounterMiddleware.csvTime(state, timestamp);
    };
}

function has(object, key) {
    return object !== null && object !== undefined && Object.prototype.hasOwnProperty.call(object, key);
}

// ---- Seconds watched -------------------------------------------------------

// The seconds of the video watched while a rule was validated, per rule: one
// flag per sequence number, so that a jump leaves the skipped seconds out.
function createCoverage(seqCount) {
    return { seqCount: seqCount, rules: {} };
}

function markWatched(coverage, rule, seqNum) {
    if (seqNum < 0 || seqNum >= coverage.seqCount)
        return;
    if (!has(coverage.rules, rule))
        coverage.rules[rule] = new Uint8Array(coverage.seqCount);
    coverage.rules[rule][seqNum] = 1;
}

// The watched stretches of a rule as [first, last] sequence numbers, the
// seconds with manual counts included (they were watched, also before a
// resume); only the seconds flagged in `within` when it is given.
function watchedStretches(coverage, rule, manualRecords, seqNumTable, within) {
    var flags = new Uint8Array(coverage.seqCount);
    if (has(coverage.rules, rule))
        flags.set(coverage.rules[rule]);
    for (var i = 0; i < manualRecords.length; i++) {
        var seqNum = Timeline.calcSeqNumber(seqNumTable, manualRecords[i].timestamp);
        if (seqNum >= 0 && seqNum < flags.length)
            flags[seqNum] = 1;
    }
    var stretches = [];
    for (var s = 0; s < flags.length; s++) {
        if (!flags[s] || within && !within[s])
            continue;
        if (stretches.length > 0 && stretches[stretches.length - 1][1] === s - 1)
            stretches[stretches.length - 1][1] = s;
        else
            stretches.push([s, s]);
    }
    return stretches;
}

function stretchesText(stretches, seqNumTable, timeText) {
    if (stretches.length === 0)
        return "nothing";
    return stretches.map(function (stretch) {
        return timeText(Timeline.calcTimestampBySeqNum(seqNumTable, stretch[0])) + " to "
                + timeText(Timeline.calcTimestampBySeqNum(seqNumTable, stretch[1]));
    }).join(", ");
}

// ---- Pictures --------------------------------------------------------------

// The recording that plays `second` and the camera time to decode there.
function recordingAt(recordings, second) {
    for (var i = 0; i < recordings.length; i++) {
        var r = recordings[i];
        if (r.startMs <= second + 999 && r.endMs >= second)
            return { path: r.path, cameraMs: Math.max(second, r.startMs) };
    }
    return null;
}

// The rule's lines, 0..1 over the picture, from the rules of the file that
// plays `second`: [[x, y, x, y, ...], ...].
function ruleLines(seqNumTable, second, rule) {
    var seqNum = Timeline.calcSeqNumber(seqNumTable, second);
    var range = seqNum >= 0 ? Timeline.seqNumTableFindRange(seqNumTable, seqNum) : null;
    if (!range || !range.jsonRules)
        return [];
    var json;
    try {
        json = typeof range.jsonRules === "string" ? JSON.parse(range.jsonRules) : range.jsonRules;
    } catch (e) {
        return [];
    }
    var name = rule.split("@")[0];
    var shapes = RuleReader.readJsonRules(json, null).shapes;
    for (var i = 0; i < shapes.length; i++) {
        if (shapes[i].name !== name)
            continue;
        var polylines = shapes[i].points ? [shapes[i].points] : (shapes[i].segments || []);
        return polylines.map(function (points) {
            var xy = [];
            for (var p = 0; p < points.length; p++)
                xy.push(points[p].x, points[p].y);
            return xy;
        });
    }
    return [];
}

// ---- Figures ---------------------------------------------------------------

// Camera and manual counts per hour (of the zone `timeText` writes in),
// every hour of the `spans` ({startTimestamp, endTimestamp}) listed: those
// the video plays, the hours of a gap between recordings left out.
function hourlyTable(rows, spans, timeText) {
    // "2017-07-18T10" for the hour of a timestamp.
    function hourOf(timestamp) {
        return timeText(timestamp).slice(0, 13);
    }
    var hours = [];
    var byHour = {};
    function hour(key) {
        if (!has(byHour, key)) {
            byHour[key] = { hour: key + ":00", cameraIn: 0, cameraOut: 0, manualIn: 0, manualOut: 0 };
            hours.push(byHour[key]);
        }
        return byHour[key];
    }
    for (var r = 0; r < spans.length; r++) {
        // 30 minutes a step, so that a change of daylight saving skips no hour.
        for (var t = spans[r].startTimestamp; t <= spans[r].endTimestamp; t += 1800000)
            hour(hourOf(t));
        hour(hourOf(spans[r].endTimestamp));
    }
    for (var i = 0; i < rows.length; i++) {
        var entry = hour(hourOf(rows[i].timestamp));
        entry.cameraIn += rows[i].counts[0];
        entry.cameraOut += rows[i].counts[1];
        entry.manualIn += rows[i].counts[2];
        entry.manualOut += rows[i].counts[3];
    }
    hours.sort(function (a, b) { return a.hour < b.hour ? -1 : a.hour > b.hour ? 1 : 0; });
    return hours;
}

function rateText(cameraCount, manualCount) {
    return CounterMiddleware.formatAccuracyRate(
                CounterMiddleware.accuracyRate(cameraCount, 0, manualCount, 0));
}

// The seconds of the audit's clips on `rule`, one flag per sequence number,
// when the audit holds every manual count of the rule; else null. Then the
// rule's figures are those of the clips: the camera's counts of the whole
// video against the counts of a few clips would make no accuracy.
function auditClipFlags(state, rule) {
    if (state.auditStatus === undefined || state.auditStatus === "Null" || !state.auditDraw
            || state.auditRule !== rule)
        return null;
    var table = state.videoSeqNumTable;
    var flags = new Uint8Array(table.seqCount);
    state.auditDraw.clips.forEach(function (clip) {
        for (var s = 0; s < state.auditDraw.clipSeconds; s++)
            flags[clip.startSeq + s] = 1;
    });
    var manual = has(state.manualCounterTimelines, rule) ? state.manualCounterTimelines[rule].records : [];
    for (var i = 0; i < manual.length; i++) {
        if (manual[i]["in"] === 0 && manual[i].out === 0)
            continue;
        if (!flags[Timeline.calcSeqNumber(table, manual[i].timestamp)])
            return null;
    }
    return flags;
}

// One rule's part of the report. Disagreements are the seconds watched in
// which the camera's in or out differs from the manual one; seconds nobody
// watched say nothing about the camera. When an audit's clips hold all the
// manual counts, the figures cover the seconds watched in the clips.
function ruleReport(state, rule, recordings, coverage) {
    var comparison = CounterMiddleware.comparisonRows(state, rule);
    var totals = comparison.totals;
    var table = state.videoSeqNumTable;
    var manual = state.manualCounterTimelines[rule].records;
    var clipFlags = auditClipFlags(state, rule);
    var stretches = watchedStretches(coverage, rule, manual, table, clipFlags);
    var timeText = timeWriter(state);
    var watched = {};
    for (var s = 0; s < stretches.length; s++) {
        for (var n = stretches[s][0]; n <= stretches[s][1]; n++)
            watched[n] = true;
    }
    var spans = table.ranges || [];
    if (clipFlags) {
        comparison.rows = comparison.rows.filter(function (row) {
            return watched[Timeline.calcSeqNumber(table, row.timestamp)] === true;
        });
        totals = [0, 0, 0, 0];
        comparison.rows.forEach(function (row) {
            for (var i = 0; i < 4; i++)
                totals[i] += row.counts[i];
        });
        spans = stretches.map(function (stretch) {
            return { startTimestamp: Timeline.calcTimestampBySeqNum(table, stretch[0]),
                     endTimestamp: Timeline.calcTimestampBySeqNum(table, stretch[1]) };
        });
    }

    // The seconds the marks show: counts that find no partner within the
    // reaction tolerance, not every second whose counts differ.
    var camera = has(state.videoTimelines, rule) ? state.videoTimelines[rule].records : [];
    var unmatched = {};
    var tolerance = state.manualCounterTolerance !== undefined ? state.manualCounterTolerance
                                                               : Disagreements.defaultTolerance;
    Disagreements.unmatchedSeqNums(camera, manual, tolerance, function (timestamp) {
        return Timeline.calcSeqNumber(table, timestamp);
    }).forEach(function (seqNum) { unmatched[seqNum] = true; });

    var disagreements = [];
    var more = 0;
    for (var r = 0; r < comparison.rows.length; r++) {
        var row = comparison.rows[r];
        var c = row.counts;
        var seqNum = Timeline.calcSeqNumber(table, row.timestamp);
        if (!unmatched[seqNum] || !watched[seqNum])
            continue;
        if (disagreements.length >= listedDisagreements) {
            more++;
            continue;
        }
        var at = recordingAt(recordings, row.timestamp);
        disagreements.push({
            timeText: timeText(row.timestamp),
            path: at ? at.path : "",
            cameraMs: at ? at.cameraMs : row.timestamp,
            cameraIn: c[0], cameraOut: c[1], manualIn: c[2], manualOut: c[3],
            lines: ruleLines(table, row.timestamp, rule)
        });
    }

    return {
        rule: rule,
        spanText: stretchesText(stretches, table, timeText),
        coversWholeVideo: table.seqCount > 0 && stretches.length === 1
                          && stretches[0][0] === 0 && stretches[0][1] === table.seqCount - 1,
        cameraIn: totals[0], cameraOut: totals[1], manualIn: totals[2], manualOut: totals[3],
        accuracy: CounterMiddleware.formatAccuracyRate(
                      CounterMiddleware.accuracyRate(totals[0], totals[1], totals[2], totals[3])),
        accuracyIn: rateText(totals[0], totals[2]),
        accuracyOut: rateText(totals[1], totals[3]),
        hours: hourlyTable(comparison.rows, spans, timeText),
        auditClipsOnly: clipFlags !== null,
        disagreements: disagreements,
        moreDisagreements: more
    };
}

// ---- Sampled audit ---------------------------------------------------------

// The audit's part of the report once it has counted clips (running part-way
// or done), else null. Its figures are the audit CSV's, written the same way.
function auditReport(state, timeText) {
    var result = state.auditResult;
    var draw = state.auditDraw;
    if (state.auditStatus === undefined || state.auditStatus === "Null" || !draw || !result
            || result.countedClips === 0)
        return null;
    var clipCount = draw.clips.length;
    var finished = state.auditStatus === "Done" && result.countedClips === clipCount;
    var notes = [];
    if (!finished)
        notes.push("Unfinished: " + (clipCount - result.countedClips) + " of " + clipCount
                   + " clips are not counted yet; the figures cover the counted clips only.");
    var measures = [["in", "in"], ["out", "out"], ["all", "in and out"]];
    var noRatio = measures.filter(function (m) { return !result.ratio[m[0]]; });
    noRatio.forEach(function (m) {
        notes.push("No ratio for " + m[1] + ": the camera counted nobody " + (m[0] === "all" ? "" : m[1] + " ")
                   + "in the counted clips.");
    });
    if (measures.some(function (m) { return result.ratio[m[0]] && result.ratio[m[0]].low === null; }))
        notes.push("No 95 % interval yet: too few clips counted (it takes two counted clips in every"
                   + " stratum of the draw with a counted clip).");
    return {
        rule: state.auditRule,
        seed: String(state.auditSeed),
        clipLengthText: AuditFormat.lengthText(state.auditClipSeconds),
        totalText: AuditFormat.lengthText(state.auditTotalSeconds),
        clipCount: clipCount,
        countedText: AuditFormat.countedText(result.countedClips, clipCount),
        finished: finished,
        clips: AuditFormat.clipRows(result, timeText),
        cameraIn: result.cameraIn, cameraOut: result.cameraOut,
        manualIn: result.manualIn, manualOut: result.manualOut,
        accuracy: AuditFormat.accuracyFigure(result.accuracy),
        videoIn: draw.videoIn, videoOut: draw.videoOut,
        wholeVideo: AuditFormat.wholeVideoRows(result),
        notes: notes
    };
}

// The rules in the report: every rule with manual counts, the current one
// first; the current rule also without counts of its own.
function reportedRules(state) {
    var rules = [];
    if (has(state.manualCounterTimelines, state.currentRule))
        rules.push(state.currentRule);
    Object.keys(state.manualCounterTimelines).sort().forEach(function (rule) {
        if (rule !== state.currentRule && state.manualCounterTimelines[rule].records.length > 0)
            rules.push(rule);
    });
    return rules;
}

// `recordings`: [{path, name, startMs, endMs, zoneOffset, daylightSaving}]
// of the imported files; `coverage` from markWatched; `about`: {operatorName,
// version, now}.
function build(state, recordings, coverage, about) {
    var timeText = timeWriter(state);
    return {
        title: "Countproof verification report",
        operatorName: about.operatorName,
        // The moment it was made, on this computer's clock.
        createdText: formatDate(about.now),
        zoneText: ZoneTimes.cameraZoneChosen(state) ? "the camera's zone (each recording's own)"
                                                    : "this computer's zone",
        version: about.version,
        ruleColour: RuleShapes.RuleColour,
        recordings: recordings.map(function (r) {
            return { path: r.path, name: r.name, startText: timeText(r.startMs), endText: timeText(r.endMs),
                     zoneOffset: r.zoneOffset, daylightSaving: r.daylightSaving };
        }),
        rules: reportedRules(state).map(function (rule) {
            return ruleReport(state, rule, recordings, coverage);
        }),
        audit: auditReport(state, timeText)
    };
}
