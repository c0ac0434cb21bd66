import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// The undo history of the manual counts and the seconds a validation has
// covered, through the store's whole reducer.
TestCase {
    name: "ManualHistory"

    // Rule "r@Counting": camera in 1 at 10:00:02 and 10:00:06, out 1 at 10:00:04.
    function video() {
        var state = RootReducer.reducer(undefined, { type: "@@INIT" });
        return RootReducer.reducer(state, { type: "importVideoFiles", videoList: [
            F.reply("a.mp4", F.at(10, 0, 0), F.at(10, 0, 9), "",
                    { "r@Counting": [F.sample(F.at(10, 0, 2), 1, 0), F.sample(F.at(10, 0, 4), 0, 1),
                                     F.sample(F.at(10, 0, 6), 1, 0)] })
        ] });
    }

    function reduce(state, action) {
        return RootReducer.reducer(state, action);
    }

    function moveTo(state, second) {
        return reduce(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, second, 300) });
    }

    // The seconds with counts, as [second, in, out], per rule.
    function counted(state) {
        var result = {};
        for (var rule in state.manualCounterTimelines) {
            result[rule] = state.manualCounterTimelines[rule].records.filter(function (r) {
                return r["in"] !== 0 || r.out !== 0;
            }).map(function (r) { return [(r.timestamp - F.at(10, 0, 0)) / 1000, r["in"], r.out]; });
        }
        return result;
    }

    function totals(state) {
        var t = state.manualCounterTimelines["r@Counting"];
        return [t.totalIn, t.totalOut];
    }

    // Each step: where the video is, the action, then the counted seconds
    // and the lengths of done and undone.
    function test_steps_data() {
        return [
            { tag: "count in", at: 2, action: { type: "incManualCounter", ops: "in" },
              counted: [[2, 1, 0]], done: 1, undone: 0 },
            { tag: "count out", at: 4, action: { type: "incManualCounter", ops: "out" },
              counted: [[2, 1, 0], [4, 0, 1]], done: 2, undone: 0 },
            { tag: "second in", at: 4, action: { type: "incManualCounter", ops: "in" },
              counted: [[2, 1, 0], [4, 1, 1]], done: 3, undone: 0 },
            { tag: "reset of the second", at: 4, action: { type: "resetManualCounter" },
              counted: [[2, 1, 0]], done: 4, undone: 0 },
            { tag: "reset of an empty second is no step", at: 5, action: { type: "resetManualCounter" },
              counted: [[2, 1, 0]], done: 4, undone: 0 },
            { tag: "clear", at: 5, action: { type: "clearManualCounter" },
              counted: [], done: 5, undone: 0 },
            { tag: "clearing nothing is no step", at: 5, action: { type: "clearManualCounter" },
              counted: [], done: 5, undone: 0 },
            { tag: "undo the clear", at: 7, action: { type: "undoManualCounter" },
              counted: [[2, 1, 0]], done: 4, undone: 1 },
            { tag: "undo the reset", at: 7, action: { type: "undoManualCounter" },
              counted: [[2, 1, 0], [4, 1, 1]], done: 3, undone: 2 },
            { tag: "undo a count", at: 7, action: { type: "undoManualCounter" },
              counted: [[2, 1, 0], [4, 0, 1]], done: 2, undone: 3 },
            { tag: "redo it", at: 7, action: { type: "redoManualCounter" },
              counted: [[2, 1, 0], [4, 1, 1]], done: 3, undone: 2 },
            { tag: "redo the reset", at: 7, action: { type: "redoManualCounter" },
              counted: [[2, 1, 0]], done: 4, undone: 1 },
            { tag: "a new count ends the redo", at: 7, action: { type: "incManualCounter", ops: "out" },
              counted: [[2, 1, 0], [7, 0, 1]], done: 5, undone: 0 },
            { tag: "redo without steps", at: 7, action: { type: "redoManualCounter" },
              counted: [[2, 1, 0], [7, 0, 1]], done: 5, undone: 0 },
            { tag: "abort ends the history", at: 7, action: { type: "abortManualCounter" },
              counted: null, done: 0, undone: 0 },
            { tag: "undo without a validation", at: 7, action: { type: "undoManualCounter" },
              counted: null, done: 0, undone: 0 }
        ];
    }

    property var walked: null

    function test_steps(data) {
        if (!walked)
            walked = reduce(video(), { type: "startManualCounter" });
        var before = walked;
        var frozen = F.deepCopy(before.manualCounterHistory);
        walked = reduce(moveTo(walked, data.at), data.action);
        compare(walked.manualCounterStatus === "Running" ? counted(walked)["r@Counting"] : null, data.counted);
        compare([walked.manualCounterHistory.done.length, walked.manualCounterHistory.undone.length],
                [data.done, data.undone]);
        // Totals stay the sums of the records; the previous history is untouched.
        if (data.counted) {
            var sums = data.counted.reduce(function (s, row) { return [s[0] + row[1], s[1] + row[2]]; }, [0, 0]);
            compare(totals(walked), sums);
            compare(walked.manualCounterTotalIn, sums[0]);
        }
        compare(before.manualCounterHistory, frozen);
    }

    // A second's Reset covers every rule; its undo gives every rule back.
    function test_resetOfEveryRuleIsUndone() {
        var state = reduce(moveTo(video(), 3), { type: "startManualCounter" });
        state = reduce(state, { type: "restoreManualCounter", manualCounterTimelines: {
            "r@Counting": { totalIn: 2, totalOut: 0, records: [{ timestamp: F.at(10, 0, 3), "in": 2, out: 0 }] },
            "other@Counting": { totalIn: 1, totalOut: 2, records: [{ timestamp: F.at(10, 0, 3), "in": 1, out: 2 }] }
        } });
        var before = counted(state);
        state = reduce(state, { type: "resetManualCounter" });
        compare(counted(state), { "r@Counting": [], "other@Counting": [] });
        state = reduce(state, { type: "undoManualCounter" });
        compare(counted(state), before);
        compare(state.manualCounterCurrentIn, 2);
    }

    // A Reset of the totals keeps the second it was made at, through undo
    // and redo: its undo shows that second again.
    function test_clearKeepsItsSecond() {
        var state = reduce(moveTo(video(), 2), { type: "startManualCounter" });
        state = reduce(state, { type: "incManualCounter", ops: "in" });
        state = reduce(moveTo(state, 5), { type: "clearManualCounter" });
        var done = state.manualCounterHistory.done;
        compare(done[done.length - 1].second, F.at(10, 0, 5));
        state = reduce(moveTo(state, 0), { type: "undoManualCounter" });
        compare(state.manualCounterHistory.undone[0].second, F.at(10, 0, 5));
        state = reduce(state, { type: "redoManualCounter" });
        done = state.manualCounterHistory.done;
        compare(done[done.length - 1].second, F.at(10, 0, 5));
    }

    // A saved history comes back only when every step fits the saved counts.
    function test_checkedHistory_data() {
        var timelines = { "r@Counting": { totalIn: 2, totalOut: 0,
                                          records: [{ timestamp: F.at(10, 0, 3), "in": 2, out: 0 }] } };
        var count = { type: "count", rule: "r@Counting", second: F.at(10, 0, 3), "in": 1, out: 0 };
        function withKey(step, key, value) {
            var copy = F.deepCopy(step);
            copy[key] = value;
            return copy;
        }
        return [
            { tag: "two counts", timelines: timelines, history: { done: [count, count], undone: [] }, ok: true },
            { tag: "a clear before them", timelines: timelines, ok: true, history: { done: [
                  { type: "clear", rule: "r@Counting", timeline: { totalIn: 1, totalOut: 1, records: [
                        { timestamp: F.at(10, 0, 1), "in": 1, out: 1 }] } }, count, count], undone: [] } },
            { tag: "a clear with its second", timelines: timelines, ok: true, history: { done: [
                  { type: "clear", rule: "r@Counting", second: F.at(10, 0, 4), timeline: { totalIn: 0, totalOut: 0,
                        records: [] } }, count, count], undone: [] } },
            { tag: "a clear whose second is none: the second is left behind", timelines: timelines, ok: true,
              history: { done: [{ type: "clear", rule: "r@Counting", second: "noon",
                                  timeline: { totalIn: 0, totalOut: 0, records: [] } }, count, count], undone: [] },
              expect: { done: [{ type: "clear", rule: "r@Counting", timeline: { totalIn: 0, totalOut: 0, records: [] } },
                               count, count], undone: [] } },
            { tag: "a count that was undone", timelines: timelines,
              history: { done: [count], undone: [withKey(count, "second", F.at(10, 0, 5))] }, ok: true },
            { tag: "more counts than the second holds", timelines: timelines,
              history: { done: [count, count, count], undone: [] }, ok: false },
            { tag: "a count of two", timelines: timelines,
              history: { done: [withKey(count, "in", 2)], undone: [] }, ok: false },
            { tag: "an unknown rule", timelines: timelines,
              history: { done: [withKey(count, "rule", "x@Counting")], undone: [] }, ok: false },
            { tag: "not a whole second", timelines: timelines,
              history: { done: [withKey(count, "second", F.at(10, 0, 3, 5))], undone: [] }, ok: false },
            { tag: "an unknown step", timelines: timelines,
              history: { done: [withKey(count, "type", "erase")], undone: [] }, ok: false },
            { tag: "a clear whose totals are not its sums", timelines: timelines, ok: false, history: { done: [
                  { type: "clear", rule: "r@Counting", timeline: { totalIn: 5, totalOut: 0, records: [] } }],
                  undone: [] } },
            { tag: "no lists", timelines: timelines, history: { done: "x" }, ok: false }
        ];
    }

    function test_checkedHistory(data) {
        var checked = ManualHistory.checkedHistory(data.history, data.timelines);
        compare(checked !== null, data.ok);
        if (data.ok)
            compare(checked, data.expect || data.history);
    }

    // The accuracy covers the seconds from the earliest one shown while
    // counting to the current one; the range grows with the frames.
    function test_validatedRange() {
        var state = reduce(moveTo(video(), 3), { type: "startManualCounter" });
        compare([state.manualCounterFirstSecond, state.manualCounterLastSecond], [F.at(10, 0, 3), F.at(10, 0, 3)]);
        state = reduce(moveTo(state, 4), { type: "incManualCounter", ops: "out" });
        // Seconds 3 to 4: the camera's out at 4 matches, its in at 2 is left out.
        compare(state.manualCounterAccuracy, 1);
        state = moveTo(moveTo(state, 7), 1);
        compare([state.manualCounterFirstSecond, state.manualCounterLastSecond], [F.at(10, 0, 1), F.at(10, 0, 7)]);
        // Seconds 1 to 1: no manual counts.
        compare(state.manualCounterAccuracy, 0);
        state = moveTo(state, 6);
        // Seconds 1 to 6: camera 2 in, 1 out; manual 0 in, 1 out.
        compare(state.manualCounterAccuracy, 1 - 2 / 1);
        compare(ValidatedRange.partialCoverageText(state),
                "Counted from 00:00:01 up to 00:00:07 of 00:00:09: the camera's totals cover the whole video.");
        state = moveTo(moveTo(state, 0), 9);
        compare(ValidatedRange.partialCoverageText(state), null);
        state = reduce(state, { type: "abortManualCounter" });
        compare([state.manualCounterFirstSecond, state.manualCounterLastSecond, state.manualCounterAccuracy],
                [-1, -1, 0]);
    }
}
