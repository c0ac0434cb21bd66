.pragma library
.import "timeline.js" as Timeline
.import "manualhistory.js" as ManualHistory
"use strict";

// The text of a validation session file: the recordings it belongs to, the
// rule being validated, the second of the last count and the manual
// timelines of every rule. docs/validation-session.md describes the format.

var format = "countproof-validation-session";
var version = 1;

// `validation` (optional): {history, firstSecond, lastSecond} of the running
// validation: its undo history and the seconds it has covered. `audit`
// (optional): the entry of a sampled audit (SessionAudit.entryOf).
function serialize(recordings, currentRule, lastCountTimestamp, timelines, validation, audit) {
    var rules = {};
    var keys = Object.keys(timelines);
    for (var k = 0; k < keys.length; k++) {
        var timeline = timelines[keys[k]];
        // The reducer's manual records hold exactly the three fields of the
        // format, so they go out as they are: no copy of a long list.
        rules[keys[k]] = { totalIn: timeline.totalIn, totalOut: timeline.totalOut, records: timeline.records };
    }
    var root = {
        format: format,
        version: version,
        recordings: recordings.map(function (recording) {
            return { path: recording.path, size: recording.size, modified: recording.modified };
        }),
        currentRule: currentRule,
        lastCountTimestamp: lastCountTimestamp,
        timelines: rules
    };
    if (validation) {
        root.firstSecond = validation.firstSecond;
        root.lastSecond = validation.lastSecond;
        root.history = validation.history;
    }
    if (audit)
        root.audit = audit;
    return JSON.stringify(root);
}

function isInteger(value) {
    return typeof value === "number" && isFinite(value) && Math.floor(value) === value;
}

// The counters are 32-bit on screen and in the chart: a count or a total
// beyond that would wrap around there.
var maxCount = 2147483647;

function isCount(value) {
    return isInteger(value) && value >= 0 && value <= maxCount;
}

// A second that the imported video plays: inside one of its files, not in
// a gap between them.
function isSecondOfVideo(timestamp, seqNumTable) {
    return Timeline.calcSeqNumber(seqNumTable, timestamp) >= 0;
}

function isObject(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

function sameRecordings(saved, recordings) {
    if (!Array.isArray(saved) || saved.length !== recordings.length)
        return false;
    for (var i = 0; i < saved.length; i++) {
        if (!isObject(saved[i]) || saved[i].path !== recordings[i].path
                || saved[i].size !== recordings[i].size || saved[i].modified !== recordings[i].modified)
            return false;
    }
    return true;
}

// A rule key of the imported video; "" stands for the video without rules.
function isRuleOf(rule, ruleList) {
    if (typeof rule !== "string")
        return false;
    return rule === "" ? ruleList.length === 0 : ruleList.indexOf(rule) >= 0;
}

// A manual timeline as the reducer keeps it: records of whole seconds of
// the video in strictly increasing order, counts that are whole, not
// negative and fit the counters, and totals that are the sums of the
// records. Returns {timeline} with a fresh copy, or {error}.
function checkedTimeline(timeline, seqNumTable) {
    if (!isObject(timeline) || !Array.isArray(timeline.records))
        return { error: "no records" };
    var records = [];
    var sumIn = 0;
    var sumOut = 0;
    var previous = -Infinity;
    for (var i = 0; i < timeline.records.length; i++) {
        var record = timeline.records[i];
        if (!isObject(record) || !isInteger(record.timestamp) || record.timestamp % 1000 !== 0
                || record.timestamp <= previous)
            return { error: "records that are not ascending whole seconds" };
        if (!isSecondOfVideo(record.timestamp, seqNumTable))
            return { error: "a count at a second outside the video (" + record.timestamp + ")" };
        if (!isCount(record["in"]) || !isCount(record.out))
            return { error: "a count that is no whole number from 0 to " + maxCount };
        previous = record.timestamp;
        sumIn += record["in"];
        sumOut += record.out;
        if (sumIn > maxCount || sumOut > maxCount)
            return { error: "totals beyond " + maxCount };
        records.push({ timestamp: record.timestamp, "in": record["in"], out: record.out });
    }
    if (timeline.totalIn !== sumIn || timeline.totalOut !== sumOut)
        return { error: "totals that are not the sums of the counts" };
    return { timeline: { totalIn: sumIn, totalOut: sumOut, records: records } };
}

// Reads a session file's text for the imported recordings (as
// ValidationSession.identify gives them), their rule keys and the sequence
// table of their seconds (`videoSeqNumTable`). Returns {currentRule,
// lastCountTimestamp, timelines}, or {error} saying why the text is no
// usable session for them. A sampled audit's entry comes back unchecked as
// `audit` (undefined without one): it needs the camera's counts to be
// checked, which SessionAudit.restorable does.
function parse(text, recordings, ruleList, seqNumTable) {
    var root;
    try {
        root = JSON.parse(text);
    } catch (e) {
        return { error: "not JSON (" + e.message + ")" };
    }
    if (!isObject(root) || root.format !== format)
        return { error: "not a validation session" };
    if (root.version !== version)
        return { error: "unknown version " + root.version };
    if (!sameRecordings(root.recordings, recordings))
        return { error: "made for other recordings" };
    if (!isRuleOf(root.currentRule, ruleList) || !isObject(root.timelines)
            || !Object.prototype.hasOwnProperty.call(root.timelines, root.currentRule))
        return { error: "rules that the recordings do not have" };
    if (!isInteger(root.lastCountTimestamp))
        return { error: "no second of the last count" };
    if (!isSecondOfVideo(root.lastCountTimestamp, seqNumTable))
        return { error: "the last count at a second outside the video (" + root.lastCountTimestamp + ")" };

    var timelines = {};
    var rules = Object.keys(root.timelines);
    for (var r = 0; r < rules.length; r++) {
        if (!isRuleOf(rules[r], ruleList))
            return { error: "rules that the recordings do not have" };
        var checked = checkedTimeline(root.timelines[rules[r]], seqNumTable);
        if (checked.error)
            return { error: "damaged counts of the rule " + rules[r] + ": " + checked.error };
        timelines[rules[r]] = checked.timeline;
    }
    var saved = { currentRule: root.currentRule, lastCountTimestamp: root.lastCountTimestamp,
                  timelines: timelines, history: null, firstSecond: -1, lastSecond: -1, audit: root.audit };
    // The undo history and the covered seconds are extras: files without
    // them resume with an empty history, and a history that does not fit
    // the counts is left behind (with a warning) rather than the counts.
    if (root.history !== undefined) {
        saved.history = ManualHistory.checkedHistory(root.history, timelines);
        if (!saved.history)
            console.warn("Validation session: undo history ignored, it does not fit the counts");
    }
    if (isInteger(root.firstSecond) && isInteger(root.lastSecond) && root.firstSecond % 1000 === 0
            && root.lastSecond % 1000 === 0 && 0 <= root.firstSecond && root.firstSecond <= root.lastSecond) {
        saved.firstSecond = root.firstSecond;
        saved.lastSecond = root.lastSecond;
    }
    return saved;
}
