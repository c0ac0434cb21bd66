.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
.import "auditsampling.js" as AuditSampling
.import "validatedrange.js" as ValidatedRange
.import "app.js" as App
"use strict";

// The state of a sampled audit: the draw of the clips, the clip being
// counted, the counts of the clips done, and the result so far. The manual
// counts themselves are those of the manual validation, which the audit
// runs: a clip's counts are the manual counts within its seconds, taken when
// the user moves on, so what the session saves of the validation covers the
// audit too.
//
// While an audit runs the play position stays inside the current clip:
// seeks and steps are clamped to it, and a frame past its end sets the
// status to "Paused" with the play position at the clip's last second.
//
// State keys:
//   auditStatus      "Null", "Running" (a clip being counted) or "Done"
//   auditRule, auditTotalSeconds, auditClipSeconds, auditSeed  the audit's
//                    settings (the seed draws the same clips again)
//   auditDraw        AuditSampling.drawClips' result, or null
//   auditClipIndex   the clip being counted; -1 without one
//   auditClipCounts  per clip {in, out} once counted, else null; kept
//                    equal to the manual counts within its seconds (an undo
//                    after "Next clip" reaches them too)
//   auditResult      AuditSampling.estimate over the counted clips, or null
//   auditCurrentCounts  the manual {in, out} within the current clip's
//                    seconds, so far; null without a clip being counted
//   auditError       the answer to wrong settings, else ""

var has = ObjectHelpers.has;
var assign = ObjectHelpers.assign;
var byTimestamp = ObjectHelpers.byTimestamp;

var defaultTotalSeconds = 30 * 60;
var defaultClipSeconds = 5 * 60;

var initial = {
    auditStatus: "Null", auditRule: "", auditTotalSeconds: defaultTotalSeconds,
    auditClipSeconds: defaultClipSeconds, auditSeed: 0, auditDraw: null, auditClipIndex: -1,
    auditClipCounts: [], auditResult: null, auditError: "", auditCurrentCounts: null
};

function currentClip(state) {
    if (state.auditStatus !== "Running" || !state.auditDraw)
        return null;
    return state.auditDraw.clips[state.auditClipIndex] || null;
}

// The manual counts of the rule within a clip's seconds.
function manualCountsOf(state, rule, clip) {
    var counts = { "in": 0, out: 0 };
    if (!has(state.manualCounterTimelines, rule))
        return counts;
    var records = state.manualCounterTimelines[rule].records;
    var i = Timeline.binaryIndexOfNearestLTE(records, clip.startTimestamp - 1000, byTimestamp) + 1;
    for (; i < records.length && records[i].timestamp <= clip.endTimestamp; i++) {
        counts["in"] += records[i]["in"];
        counts.out += records[i].out;
    }
    return counts;
}

// The video paused at the start of a clip, through the application's seek.
function toClip(reducer, state, clip) {
    return reducer(state, { type: "jumpToVideoPlayTime", videoPlayTimestamp: clip.startTimestamp,
                            videoStatus: "Paused" });
}

// The settings of a startAudit action, the defaults filled in.
function settingsOf(state, action) {
    return {
        auditRule: action.rule !== undefined ? action.rule : state.currentRule,
        auditTotalSeconds: action.totalSeconds !== undefined ? action.totalSeconds : defaultTotalSeconds,
        auditClipSeconds: action.clipSeconds !== undefined ? action.clipSeconds : defaultClipSeconds,
        auditSeed: action.seed !== undefined ? action.seed : AuditSampling.newSeed()
    };
}

// The clips that the settings draw from the video, or {error}.
function drawOf(state, settings) {
    var rule = settings.auditRule;
    var timeline = has(state.videoTimelines, rule) ? state.videoTimelines[rule] : null;
    return AuditSampling.drawClips(state.videoSeqNumTable, timeline, settings.auditTotalSeconds,
                                   settings.auditClipSeconds, settings.auditSeed);
}

function startAudit(reducer, state, action) {
    var settings = settingsOf(state, action);
    var rule = settings.auditRule;
    if (state.auditStatus === "Running")
        return assign({}, state, { auditError: "An audit is running: end it before starting another." });
    var draw = drawOf(state, settings);
    if (draw.error)
        return assign({}, state, settings, { auditError: draw.error });

    // Every rule keeps its own manual counts: during a validation another
    // rule is chosen as the rule selector chooses it, the counts kept.
    var next = state;
    if (rule !== state.currentRule)
        next = reducer(next, { type: "selectRule", rule: rule });
    next = reducer(next, { type: "startManualCounter" });
    next = toClip(reducer, next, draw.clips[0]);
    return assign({}, next, settings, {
        auditStatus: "Running", auditDraw: draw, auditClipIndex: 0,
        auditClipCounts: draw.clips.map(function () { return null; }),
        auditResult: null, auditError: ""
    });
}

// Takes the current clip's counts and moves on; after the last clip the
// audit is done.
function nextAuditClip(reducer, state) {
    var clip = currentClip(state);
    if (!clip)
        return state;
    var counts = state.auditClipCounts.slice();
    counts[state.auditClipIndex] = manualCountsOf(state, state.auditRule, clip);
    var result = AuditSampling.estimate(state.auditDraw, counts);
    var index = state.auditClipIndex + 1;
    if (index >= state.auditDraw.clips.length)
        return assign({}, state, { auditStatus: "Done", auditClipIndex: -1, auditClipCounts: counts,
                                   auditResult: result });
    var next = toClip(reducer, state, state.auditDraw.clips[index]);
    return assign({}, next, { auditClipIndex: index, auditClipCounts: counts, auditResult: result });
}

// An audit saved with the validation comes back with it after a crash
// (SessionAudit.restorable checked it and drew its clips again): at the
// clip being counted, paused at the second of the last count when that lies
// in the clip, else at the clip's start; a done audit with its result.
function restoreAudit(reducer, state, action) {
    if (state.auditStatus !== "Null" || state.manualCounterStatus !== "Running")
        return state;
    var counts = action.auditClipCounts;
    var counted = counts.some(function (c) { return c !== null; });
    var next = state;
    if (action.auditStatus === "Running") {
        var clip = action.auditDraw.clips[action.auditClipIndex];
        var second = action.lastCountTimestamp;
        var inClip = second >= clip.startTimestamp && second <= clip.endTimestamp;
        next = reducer(state, { type: "jumpToVideoPlayTime", videoPlayTimestamp: inClip ? second : clip.startTimestamp,
                                videoStatus: "Paused" });
    }
    return assign({}, next, {
        auditStatus: action.auditStatus, auditRule: action.auditRule,
        auditTotalSeconds: action.auditTotalSeconds, auditClipSeconds: action.auditClipSeconds,
        auditSeed: action.auditSeed, auditDraw: action.auditDraw, auditClipIndex: action.auditClipIndex,
        auditClipCounts: counts, auditResult: counted ? AuditSampling.estimate(action.auditDraw, counts) : null,
        auditError: ""
    });
}

// Keeps the play position inside the current clip.
function clampToClip(state, action) {
    var clip = currentClip(state);
    if (!clip)
        return state;
    if (action.type === "jumpToVideoPlayTime") {
        var wanted = state.videoPlayTimestamp;
        var clamped = Timeline.clamp(wanted, clip.startTimestamp, clip.endTimestamp);
        if (clamped === wanted)
            return state;
        var updates = { videoPlayTimestamp: clamped };
        // A seek to the video's end stops; held inside the clip it pauses.
        if (state.videoStatus === "Stopped"
                && Timeline.truncTimestamp(clamped) !== Timeline.truncTimestamp(state.videoEndTimestamp))
            updates.videoStatus = "Paused";
        return assign({}, state, updates);
    }
    if (action.type === "setVideoCurrentTimestamp"
            && Timeline.truncTimestamp(state.videoCurrentTimestamp) > clip.endTimestamp
            && state.videoStatus === "Playing")
        return assign({}, state, { videoStatus: "Paused", videoPlayTimestamp: clip.endTimestamp });
    return state;
}

// The accuracy shown beside the counts while the audited rule is shown: over
// the seconds counted in the audit (the clips done and the current clip up
// to the second shown), not from the first clip to the last, which would
// set the seconds between clips, never counted, against the camera's.
function auditAccuracy(state) {
    var camera = { "in": 0, out: 0 };
    var manual = { "in": 0, out: 0 };
    function add(cameraIn, cameraOut, manualIn, manualOut) {
        camera["in"] += cameraIn;
        camera.out += cameraOut;
        manual["in"] += manualIn;
        manual.out += manualOut;
    }
    state.auditClipCounts.forEach(function (counts, index) {
        if (counts)
            add(state.auditDraw.clips[index].cameraIn, state.auditDraw.clips[index].cameraOut,
                counts["in"], counts.out);
    });
    var clip = currentClip(state);
    var second = Timeline.truncTimestamp(state.videoCurrentTimestamp);
    if (clip && second >= clip.startTimestamp) {
        var last = Math.min(second, clip.endTimestamp);
        var cameraNow = ValidatedRange.cameraCounts(state, clip.startTimestamp, last);
        var manualNow = ValidatedRange.manualCounts(state, clip.startTimestamp, last);
        add(cameraNow["in"], cameraNow.out, manualNow["in"], manualNow.out);
    }
    return ValidatedRange.accuracyRate(camera["in"], camera.out, manual["in"], manual.out);
}

// The counted clips' counts and the result after the manual counts changed:
// a clip's counts are what the validation holds within its seconds, also
// when an undo or a recount reaches a clip done before.
function withClipCountsOf(state) {
    var changed = false;
    var counts = state.auditClipCounts.map(function (held, index) {
        if (!held)
            return held;
        var now = manualCountsOf(state, state.auditRule, state.auditDraw.clips[index]);
        if (now["in"] === held["in"] && now.out === held.out)
            return held;
        changed = true;
        return now;
    });
    if (!changed)
        return state;
    return assign({}, state, { auditClipCounts: counts, auditResult: AuditSampling.estimate(state.auditDraw, counts) });
}

function sameCounts(a, b) {
    return a === b || (a !== null && b !== null && a["in"] === b["in"] && a.out === b.out);
}

// The disagreements marked on the chart, within the clips counted and the
// current one: elsewhere nobody counts, and every camera count would show
// as unmatched.
function clipDisagreements(state, list) {
    var ranges = [];
    state.auditDraw.clips.forEach(function (clip, index) {
        if (state.auditClipCounts[index] || index === state.auditClipIndex)
            ranges.push([clip.startSeq, clip.startSeq + (clip.endTimestamp - clip.startTimestamp) / 1000]);
    });
    var kept = list.filter(function (seqNum) {
        return ranges.some(function (range) { return range[0] <= seqNum && seqNum <= range[1]; });
    });
    return kept.length === list.length ? list : kept;
}

// What the counter and the chart show of the audited rule: the accuracy and
// the disagreements of the seconds the audit counts. `before`: the state
// this one came from. The marks of the clips are found anew over the whole
// video when the clips change (the list held only those of the clips
// before), filtered again when a count changed them, and left as they are
// by a frame.
function withAuditView(state, before) {
    if (state.auditStatus === "Null" || !state.auditDraw || state.manualCounterStatus !== "Running")
        return state;
    if (state.manualCounterTimelines !== before.manualCounterTimelines)
        state = withClipCountsOf(state);
    if (state.auditRule !== state.currentRule)
        return state;
    var updates = {};
    var clip = currentClip(state);
    var current = clip ? manualCountsOf(state, state.auditRule, clip) : null;
    if (!sameCounts(current, state.auditCurrentCounts))
        updates.auditCurrentCounts = current;
    var accuracy = auditAccuracy(state);
    if (accuracy !== state.manualCounterAccuracy)
        updates.manualCounterAccuracy = accuracy;
    var marks = state.manualCounterDisagreements;
    if (state.auditClipCounts !== before.auditClipCounts || state.auditClipIndex !== before.auditClipIndex
            || state.auditDraw !== before.auditDraw || state.currentRule !== before.currentRule)
        marks = clipDisagreements(state, App.manualCounterDisagreements(state));
    else if (marks !== before.manualCounterDisagreements)
        marks = clipDisagreements(state, marks);
    if (marks !== state.manualCounterDisagreements)
        updates.manualCounterDisagreements = marks;
    return Object.keys(updates).length === 0 ? state : assign({}, state, updates);
}

var cases = {
    startAudit: startAudit,
    nextAuditClip: nextAuditClip,
    restoreAudit: restoreAudit,
    endAudit: function (reducer, state) {
        var next = assign({}, state, initial, { auditRule: state.auditRule, auditTotalSeconds: state.auditTotalSeconds,
                                                auditClipSeconds: state.auditClipSeconds });
        if (next.manualCounterStatus !== "Running")
            return next;
        // The validation goes on: its accuracy and marks cover its whole
        // range again.
        next.manualCounterDisagreements = App.manualCounterDisagreements(next);
        next.manualCounterAccuracy = ValidatedRange.rangeOf(next, next, { type: "endAudit" }).manualCounterAccuracy;
        return next;
    }
};

function withAudit(reducer) {
    return function (state, action) {
        if (state === undefined || state === null)
            return assign(reducer(state, action), initial);
        if (has(cases, action.type))
            return withAuditView(cases[action.type](reducer, state, action), state);
        var next = reducer(state, action);
        if (next === state || state.auditStatus === "Null")
            return next;
        // A new video or an ended validation ends the audit, a done one
        // too: its result came from the counts given up with it.
        if (action.type === "importVideoFiles" && next.videoSeqNumTable !== state.videoSeqNumTable
                || next.manualCounterStatus !== "Running" && state.manualCounterStatus === "Running")
            return assign({}, next, initial);
        return withAuditView(clampToClip(next, action), state);
    };
}
