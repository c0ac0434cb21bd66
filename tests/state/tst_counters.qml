import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// Camera and manual counters of the current rule, and the manual counter's
// state machine.
TestCase {
    name: "Counters"

    // Rule "r@Counting": camera in 1 at 10:00:00, out 1 at 10:00:05.
    function video() {
        return F.imported([
            F.reply("a.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 5), "",
                    { "r@Counting": [F.sample(F.at(10, 0, 0, 600), 1, 0)] }),
            F.reply("b.mp4", F.at(10, 0, 5), F.at(10, 0, 9), "",
                    { "r@Counting": [F.sample(F.at(10, 0, 5, 500), 0, 1)] })
        ]);
    }

    function reduce(state, action) {
        return App.reducer(state, action);
    }

    function moveTo(state, timestamp) {
        return reduce(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp });
    }

    function manualRows(state) {
        var timeline = state.manualCounterTimelines[state.currentRule];
        if (!timeline)
            return null;
        return timeline.records.map(function (r) { return [r.timestamp, r["in"], r.out]; });
    }

    function test_refreshVideoCounter_data() {
        return [
            { tag: "before the first record", at: F.at(9, 59, 59, 500), current: [0, 0], acc: [0, 0] },
            { tag: "second with a count", at: F.at(10, 0, 0, 600), current: [1, 0], acc: [1, 0] },
            { tag: "between records", at: F.at(10, 0, 2, 500), current: [0, 0], acc: [1, 0] },
            { tag: "second file", at: F.at(10, 0, 5, 100), current: [0, 1], acc: [1, 1] },
            { tag: "after the last record", at: F.at(10, 0, 8), current: [0, 0], acc: [1, 1] }
        ];
    }
    function test_refreshVideoCounter(data) {
        var before = App.assign({}, video(), { counterCurrentIn: 9, counterCurrentOut: 9,
                                               counterCurrentAccIn: 9, counterCurrentAccOut: 9 });
        var state = App.refreshVideoCounter(before, data.at);
        compare([state.counterCurrentIn, state.counterCurrentOut], data.current);
        compare([state.counterCurrentAccIn, state.counterCurrentAccOut], data.acc);
        compare(before.counterCurrentIn, 9);
    }

    function test_refreshVideoCounter_without_camera_timeline() {
        var state = App.assign({}, video(), { currentRule: "manual only", counterCurrentIn: 4 });
        verify(App.refreshVideoCounter(state, F.at(10, 0, 0)) === state);
    }

    // steps: ["at", instant] moves the play position; ["start"], ["in"],
    // ["out"], ["ops", value], ["reset"], ["clear"], ["abort"] dispatch.
    // Rows are [second, in, out] of the current rule's manual timeline.
    function test_manual_counting_data() {
        return [
            { tag: "two presses in one second", steps: [["at", F.at(10, 0, 3, 200)], ["start"], ["in"],
                                                       ["at", F.at(10, 0, 3, 900)], ["in"]],
              status: "Running", rows: [[F.at(10, 0, 3), 2, 0]], totals: [2, 0], current: [2, 0], acc: [2, 0] },
            { tag: "next second adds a record", steps: [["at", F.at(10, 0, 3)], ["start"], ["in"],
                                                       ["at", F.at(10, 0, 4, 100)], ["in"]],
              status: "Running", rows: [[F.at(10, 0, 3), 1, 0], [F.at(10, 0, 4), 1, 0]],
              totals: [2, 0], current: [1, 0], acc: [2, 0] },
            { tag: "any other ops counts out", steps: [["at", F.at(10, 0, 3)], ["start"], ["out"], ["ops", "down"]],
              status: "Running", rows: [[F.at(10, 0, 3), 0, 2]], totals: [0, 2], current: [0, 2], acc: [0, 2] },
            { tag: "earlier seconds go in order", steps: [["start"], ["at", F.at(10, 0, 5)], ["in"],
                                                         ["at", F.at(10, 0, 3)], ["out"],
                                                         ["at", F.at(10, 0, 4)], ["in"]],
              status: "Running", rows: [[F.at(10, 0, 3), 0, 1], [F.at(10, 0, 4), 1, 0], [F.at(10, 0, 5), 1, 0]],
              totals: [2, 1], current: [1, 0], acc: [1, 1] },
            { tag: "moving refreshes the numbers", steps: [["start"], ["at", F.at(10, 0, 3)], ["in"], ["in"],
                                                          ["at", F.at(10, 0, 5)], ["out"],
                                                          ["at", F.at(10, 0, 4)]],
              status: "Running", rows: [[F.at(10, 0, 3), 2, 0], [F.at(10, 0, 5), 0, 1]],
              totals: [2, 1], current: [0, 0], acc: [2, 0] },
            { tag: "starting again keeps the counts", steps: [["at", F.at(10, 0, 3)], ["start"], ["in"], ["start"]],
              status: "Running", rows: [[F.at(10, 0, 3), 1, 0]], totals: [1, 0], current: [1, 0], acc: [1, 0] },
            { tag: "reset a second with counts", steps: [["start"], ["at", F.at(10, 0, 3)], ["in"], ["in"],
                                                        ["at", F.at(10, 0, 4)], ["out"],
                                                        ["at", F.at(10, 0, 3, 500)], ["reset"]],
              status: "Running", rows: [[F.at(10, 0, 3), 0, 0], [F.at(10, 0, 4), 0, 1]],
              totals: [0, 1], current: [0, 0], acc: [0, 0] },
            { tag: "reset a second without counts", steps: [["start"], ["at", F.at(10, 0, 3)], ["in"],
                                                           ["at", F.at(10, 0, 6)], ["reset"]],
              status: "Running", rows: [[F.at(10, 0, 3), 1, 0]], totals: [1, 0], current: [0, 0], acc: [1, 0] },
            { tag: "clear", steps: [["start"], ["at", F.at(10, 0, 3)], ["in"], ["out"], ["clear"]],
              status: "Running", rows: [], totals: [0, 0], current: [0, 0], acc: [0, 0] },
            { tag: "abort", steps: [["start"], ["at", F.at(10, 0, 3)], ["in"], ["abort"]],
              status: "Null", rows: null, totals: [0, 0], current: [0, 0], acc: [0, 0] },
            { tag: "press without a validation", steps: [["at", F.at(10, 0, 3)], ["in"]],
              status: "Null", rows: null, totals: [0, 0], current: [0, 0], acc: [0, 0] }
        ];
    }
    function test_manual_counting(data) {
        var types = { start: "startManualCounter", "in": "incManualCounter", out: "incManualCounter",
                      ops: "incManualCounter", reset: "resetManualCounter", clear: "clearManualCounter",
                      abort: "abortManualCounter" };
        var state = video();
        data.steps.forEach(function (step) {
            if (step[0] === "at") {
                state = moveTo(state, step[1]);
                return;
            }
            var action = { type: types[step[0]] };
            if (step[0] === "in" || step[0] === "out")
                action.ops = step[0];
            else if (step[0] === "ops")
                action.ops = step[1];
            state = reduce(state, action);
        });
        compare(state.manualCounterStatus, data.status);
        compare(manualRows(state), data.rows);
        compare([state.manualCounterTotalIn, state.manualCounterTotalOut], data.totals);
        compare([state.manualCounterCurrentIn, state.manualCounterCurrentOut], data.current);
        compare([state.manualCounterCurrentAccIn, state.manualCounterCurrentAccOut], data.acc);
        if (data.rows) {
            var timeline = state.manualCounterTimelines[state.currentRule];
            compare([timeline.totalIn, timeline.totalOut], data.totals);
        } else {
            compare(state.manualCounterTimelines, {});
        }
    }

    function twoRules() {
        var state = moveTo(video(), F.at(10, 0, 3));
        return App.assign({}, state, { manualCounterStatus: "Running", manualCounterTimelines: {
            "r@Counting": { totalIn: 3, totalOut: 1, records: [{ timestamp: F.at(10, 0, 3), "in": 2, out: 0 },
                                                              { timestamp: F.at(10, 0, 4), "in": 1, out: 1 }] },
            "other@Counting": { totalIn: 1, totalOut: 2, records: [{ timestamp: F.at(10, 0, 3), "in": 1, out: 2 }] }
        } });
    }

    function test_reset_covers_every_rule() {
        var state = reduce(twoRules(), { type: "resetManualCounter" });
        var timelines = state.manualCounterTimelines;
        compare([timelines["r@Counting"].totalIn, timelines["r@Counting"].totalOut], [1, 1]);
        compare([timelines["other@Counting"].totalIn, timelines["other@Counting"].totalOut], [0, 0]);
        compare(timelines["other@Counting"].records, [{ timestamp: F.at(10, 0, 3), "in": 0, out: 0 }]);
    }

    function test_clear_keeps_other_rules() {
        var before = twoRules();
        var state = reduce(before, { type: "clearManualCounter" });
        compare(state.manualCounterStatus, "Running");
        compare(state.manualCounterTimelines["r@Counting"], { totalIn: 0, totalOut: 0, records: [] });
        verify(state.manualCounterTimelines["other@Counting"] === before.manualCounterTimelines["other@Counting"]);
        compare(before.manualCounterTimelines["r@Counting"].totalIn, 3);
    }

    // The one case allowed to change a value of the previous state: the
    // running timeline is updated in place; the map around it is new.
    function test_increment_updates_the_timeline_in_place() {
        var before = twoRules();
        var timeline = before.manualCounterTimelines["r@Counting"];
        var state = reduce(before, { type: "incManualCounter", ops: "in" });
        verify(state !== before);
        verify(state.manualCounterTimelines !== before.manualCounterTimelines, "a new map");
        verify(state.manualCounterTimelines["r@Counting"] === timeline, "the same timeline");
        compare(timeline.totalIn, 4);
        compare(state.manualCounterTotalIn, 4);
    }

    function test_counting_without_rules() {
        var state = F.imported([F.reply("plain.mp4", F.at(10, 0, 0), F.at(10, 0, 5), "")]);
        state = moveTo(state, F.at(10, 0, 2));
        state = reduce(state, { type: "startManualCounter" });
        state = reduce(state, { type: "incManualCounter", ops: "in" });
        compare(Object.keys(state.manualCounterTimelines), [""]);
        compare([state.manualCounterTotalIn, state.manualCounterCurrentIn], [1, 1]);
    }
}
