.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// The undo history of a manual validation: every change of the manual counts
// that the user made (one count, the Reset of a second, the Reset of the
// whole rule) as a step that undo takes back and redo makes again. The
// history belongs to the validation: it starts empty, ends with it and is
// saved with the session.
//
// State key `manualCounterHistory`: {done, undone}, each a list of steps,
// oldest first:
//   {type: "count", rule, second, in, out}      one press (in or out is 1)
//   {type: "resetSecond", second, counts}      counts: {rule: {in, out}}, what the second held
//   {type: "clear", rule, timeline, second}    the rule's counts before the clear,
//                                              and the second then shown (optional)
// A new change empties `undone`.

var emptyHistory = { done: [], undone: [] };

// Older steps are forgotten beyond this many: the session file stays small.
var maxSteps = 1000;

var has = ObjectHelpers.has;
var assign = ObjectHelpers.assign;
var byTimestamp = ObjectHelpers.byTimestamp;

// A timeline of the records that hold counts, copied: what a "clear" step
// keeps. Zeroed records give no CSV line and no disagreement.
function countedCopy(timeline) {
    var records = [];
    for (var i = 0; i < timeline.records.length; i++) {
        var record = timeline.records[i];
        if (record["in"] !== 0 || record.out !== 0)
            records.push({ timestamp: record.timestamp, "in": record["in"], out: record.out });
    }
    return { totalIn: timeline.totalIn, totalOut: timeline.totalOut, records: records };
}

// Adds (or with negative numbers takes away) counts at one second of a rule.
// Returns a new map with a new timeline for the rule; the given ones stay
// as they are. Null when the counts would go below zero or the rule has no
// timeline: the step does not fit these counts.
function addAtSecond(timelines, rule, second, addIn, addOut) {
    if (!has(timelines, rule))
        return null;
    var timeline = timelines[rule];
    var records = timeline.records.slice();
    var index = Timeline.binarySearch(records, second, byTimestamp);
    var record = index >= 0 ? records[index] : { timestamp: second, "in": 0, out: 0 };
    var changed = { timestamp: second, "in": record["in"] + addIn, out: record.out + addOut };
    if (changed["in"] < 0 || changed.out < 0)
        return null;
    if (index >= 0)
        records[index] = changed;
    else
        Timeline.binaryInsert(records, changed, byTimestamp);
    var result = assign({}, timelines);
    result[rule] = { totalIn: timeline.totalIn + addIn, totalOut: timeline.totalOut + addOut, records: records };
    return result;
}

function countsAt(timeline, second) {
    var index = Timeline.binarySearch(timeline.records, second, byTimestamp);
    return index >= 0 ? { "in": timeline.records[index]["in"], out: timeline.records[index].out }
                      : { "in": 0, out: 0 };
}

// The second shown at the clear goes along, so that its undo can show that
// second again after the Reset had rewound the video.
function clearStep(rule, timeline, second) {
    var step = { type: "clear", rule: rule, timeline: timeline };
    if (isSecond(second))
        step.second = second;
    return step;
}

// Applies a step to the timelines forwards (redo) or backwards (undo).
// Returns {timelines, step}: the new map and the step as it must be kept for
// the other direction; null when the step does not fit.
function applyStep(timelines, step, forwards) {
    var sign = forwards ? 1 : -1;
    var result = timelines;
    switch (step.type) {
    case "count":
        result = addAtSecond(timelines, step.rule, step.second, sign * step["in"], sign * step.out);
        return result ? { timelines: result, step: step } : null;
    case "resetSecond":
        var rules = Object.keys(step.counts);
        for (var r = 0; r < rules.length && result; r++) {
            var counts = step.counts[rules[r]];
            if (forwards) {
                // Again zero what the second held then; it must still hold it.
                var now = has(result, rules[r]) ? countsAt(result[rules[r]], step.second) : null;
                if (!now || now["in"] !== counts["in"] || now.out !== counts.out)
                    return null;
            }
            // Redo takes the counts away again, undo gives them back.
            result = addAtSecond(result, rules[r], step.second, -sign * counts["in"], -sign * counts.out);
        }
        return result ? { timelines: result, step: step } : null;
    case "clear":
        if (!has(timelines, step.rule))
            return null;
        // What stands now is what the other direction puts back.
        result = assign({}, timelines);
        result[step.rule] = forwards ? Timeline.createTimeline() : countedCopy(step.timeline);
        return { timelines: result, step: clearStep(step.rule, countedCopy(timelines[step.rule]), step.second) };
    }
    return null;
}

// The step that a reducer case made, from the state before and after it;
// null when the case changed no count.
function stepOf(before, after, action) {
    if (after.manualCounterStatus !== "Running"
            || after.manualCounterTimelines === before.manualCounterTimelines)
        return null;
    var second = Timeline.truncTimestamp(before.videoCurrentTimestamp);
    switch (action.type) {
    case "incManualCounter":
        var isIn = action.ops === "in";
        return { type: "count", rule: before.currentRule, second: second, "in": isIn ? 1 : 0, out: isIn ? 0 : 1 };
    case "resetManualCounter":
        // The case copied the timelines first: the state before still holds
        // the second's counts.
        var counts = {};
        var any = false;
        var rules = Object.keys(before.manualCounterTimelines);
        for (var r = 0; r < rules.length; r++) {
            var held = countsAt(before.manualCounterTimelines[rules[r]], second);
            if (held["in"] !== 0 || held.out !== 0) {
                counts[rules[r]] = held;
                any = true;
            }
        }
        return any ? { type: "resetSecond", second: second, counts: counts } : null;
    case "clearManualCounter":
        if (!has(before.manualCounterTimelines, before.currentRule))
            return null;
        var timeline = before.manualCounterTimelines[before.currentRule];
        if (timeline.totalIn === 0 && timeline.totalOut === 0)
            return null;
        return clearStep(before.currentRule, countedCopy(timeline), second);
    }
    return null;
}

function pushed(list, step) {
    var result = list.length >= maxSteps ? list.slice(list.length - maxSteps + 1) : list.slice();
    result.push(step);
    return result;
}

// Undo (`forwards` false) or redo of the latest step; `refresh` recomputes
// the manual numbers of a state with new timelines.
function move(state, forwards, refresh) {
    var history = state.manualCounterHistory || emptyHistory;
    var from = forwards ? history.undone : history.done;
    if (state.manualCounterStatus !== "Running" || from.length === 0)
        return state;
    var applied = applyStep(state.manualCounterTimelines, from[from.length - 1], forwards);
    var rest = from.slice(0, from.length - 1);
    if (!applied) {
        // A step that no longer fits is dropped rather than forced.
        console.warn("Manual count step dropped: it does not fit the counts");
        return assign({}, state, { manualCounterHistory: forwards ? { done: history.done, undone: rest }
                                                                  : { done: rest, undone: history.undone } });
    }
    var to = (forwards ? history.done : history.undone).concat([applied.step]);
    var next = assign({}, state, {
        manualCounterTimelines: applied.timelines,
        manualCounterHistory: forwards ? { done: to, undone: rest } : { done: rest, undone: to }
    });
    return refresh(next);
}

// Wraps the application's reducer with the history: the counting cases add
// their steps, `undoManualCounter` and `redoManualCounter` move through
// them. `refresh(state)` recomputes the manual numbers.
function withHistory(reducer, refresh) {
    return function (state, action) {
        if (state === undefined || state === null)
            return assign(reducer(state, action), { manualCounterHistory: emptyHistory });
        if (action.type === "undoManualCounter")
            return move(state, false, refresh);
        if (action.type === "redoManualCounter")
            return move(state, true, refresh);

        var next = reducer(state, action);
        var history = next.manualCounterHistory || emptyHistory;
        if (next.manualCounterStatus !== "Running") {
            // Nothing to undo without a validation.
            if (history !== emptyHistory)
                next = assign({}, next, { manualCounterHistory: emptyHistory });
            return next;
        }
        if (action.type === "restoreManualCounter")
            return assign({}, next, { manualCounterHistory: action.manualCounterHistory || emptyHistory });
        var step = stepOf(state, next, action);
        if (step)
            next = assign({}, next, { manualCounterHistory: { done: pushed(history.done, step), undone: [] } });
        return next;
    };
}

// ---- The history in a session file ----------------------------------------

function isCount(value) {
    return typeof value === "number" && isFinite(value) && Math.floor(value) === value && value >= 0;
}

function isSecond(value) {
    return isCount(value) && value % 1000 === 0;
}

function isObject(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

function checkedCounts(counts) {
    return isObject(counts) && isCount(counts["in"]) && isCount(counts.out)
            ? { "in": counts["in"], out: counts.out } : null;
}

// A step read from a file, copied with only its own fields; null when it is
// not one.
function checkedStep(step, rules) {
    if (!isObject(step))
        return null;
    switch (step.type) {
    case "count":
        var counts = checkedCounts(step);
        if (rules.indexOf(step.rule) < 0 || !isSecond(step.second) || !counts
                || counts["in"] + counts.out !== 1)
            return null;
        return { type: "count", rule: step.rule, second: step.second, "in": counts["in"], out: counts.out };
    case "resetSecond":
        if (!isSecond(step.second) || !isObject(step.counts))
            return null;
        var copy = {};
        var keys = Object.keys(step.counts);
        for (var k = 0; k < keys.length; k++) {
            var held = checkedCounts(step.counts[keys[k]]);
            if (rules.indexOf(keys[k]) < 0 || !held)
                return null;
            copy[keys[k]] = held;
        }
        return { type: "resetSecond", second: step.second, counts: copy };
    case "clear":
        if (rules.indexOf(step.rule) < 0 || !isObject(step.timeline) || !Array.isArray(step.timeline.records))
            return null;
        var records = [];
        var sumIn = 0;
        var sumOut = 0;
        var previous = -1;
        for (var i = 0; i < step.timeline.records.length; i++) {
            var record = step.timeline.records[i];
            var recordCounts = checkedCounts(record);
            if (!recordCounts || !isSecond(record.timestamp) || record.timestamp <= previous)
                return null;
            previous = record.timestamp;
            sumIn += recordCounts["in"];
            sumOut += recordCounts.out;
            records.push({ timestamp: record.timestamp, "in": recordCounts["in"], out: recordCounts.out });
        }
        if (step.timeline.totalIn !== sumIn || step.timeline.totalOut !== sumOut)
            return null;
        return clearStep(step.rule, { totalIn: sumIn, totalOut: sumOut, records: records }, step.second);
    }
    return null;
}

// The history of a session file for the saved timelines: every step well
// formed, and every step undoable from the saved counts back to the first
// and redoable forwards again. Returns a clean copy, or null.
function checkedHistory(history, timelines) {
    if (!isObject(history) || !Array.isArray(history.done) || !Array.isArray(history.undone))
        return null;
    var rules = Object.keys(timelines);
    var done = [];
    var undone = [];
    var i;
    for (i = 0; i < history.done.length; i++) {
        var step = checkedStep(history.done[i], rules);
        if (!step)
            return null;
        done.push(step);
    }
    for (i = 0; i < history.undone.length; i++) {
        var undoneStep = checkedStep(history.undone[i], rules);
        if (!undoneStep)
            return null;
        undone.push(undoneStep);
    }
    // Redo every undone step, then undo every step: each must fit.
    var current = timelines;
    for (i = undone.length - 1; i >= 0; i--) {
        var redone = applyStep(current, undone[i], true);
        if (!redone)
            return null;
        current = redone.timelines;
    }
    var all = done.concat(undone.slice().reverse());
    for (i = all.length - 1; i >= 0; i--) {
        var undoneNow = applyStep(current, all[i], false);
        if (!undoneNow)
            return null;
        current = undoneNow.timelines;
    }
    if (done.length > maxSteps)
        done = done.slice(done.length - maxSteps);
    return { done: done, undone: undone };
}
