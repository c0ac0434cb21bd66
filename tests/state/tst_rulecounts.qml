import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// Every rule keeps its own manual counts: choosing another rule while a
// validation runs keeps counting there and brings the first rule's counts
// back when it is chosen again; an abort or an import still discards all.
TestCase {
    name: "RuleCounts"

    // Rules "a@Counting" (camera in 1 at 10:00:01) and "b@Counting" (camera
    // out 2 at 10:00:03).
    function video() {
        return F.imported(replies());
    }

    function replies() {
        return [
            F.reply("a.mp4", F.at(10, 0, 0), F.at(10, 0, 9), "",
                    { "a@Counting": [F.sample(F.at(10, 0, 1, 500), 1, 0)],
                      "b@Counting": [F.sample(F.at(10, 0, 3, 500), 0, 2)] })
        ];
    }

    function manualRows(records) {
        return records.map(function (r) { return [r.timestamp, r["in"], r.out]; });
    }

    function run(state, steps) {
        steps.forEach(function (step) {
            var action;
            switch (step[0]) {
            case "at": action = { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: step[1] }; break;
            case "select": action = { type: "selectRule", rule: step[1] }; break;
            case "start": action = { type: "startManualCounter" }; break;
            case "in": case "out": action = { type: "incManualCounter", ops: step[0] }; break;
            default: action = { type: step[0] };
            }
            state = App.reducer(state, action);
        });
        return state;
    }

    function shown(state) {
        return { rule: state.currentRule, status: state.manualCounterStatus,
                 totals: [state.manualCounterTotalIn, state.manualCounterTotalOut],
                 acc: [state.manualCounterCurrentAccIn, state.manualCounterCurrentAccOut],
                 disagreements: state.manualCounterDisagreements.length };
    }

    function test_switching_data() {
        var counted = [["select", "a@Counting"], ["start"], ["at", F.at(10, 0, 1, 200)], ["in"], ["in"],
                       ["select", "b@Counting"], ["at", F.at(10, 0, 3, 200)], ["out"]];
        return [
            // b starts empty, then has its own one out.
            { tag: "on the second rule", steps: counted,
              expected: { rule: "b@Counting", status: "Running", totals: [0, 1], acc: [0, 1], disagreements: 1 } },
            // a's two ins are back, with its own disagreement (camera 1, manual 2).
            { tag: "back on the first", steps: counted.concat([["select", "a@Counting"]]),
              expected: { rule: "a@Counting", status: "Running", totals: [2, 0], acc: [2, 0], disagreements: 1 } },
            { tag: "abort discards every rule", steps: counted.concat([["abortManualCounter"], ["select", "a@Counting"]]),
              expected: { rule: "a@Counting", status: "Null", totals: [0, 0], acc: [0, 0], disagreements: 0 } },
            // Without a validation, choosing a rule starts nothing.
            { tag: "no validation", steps: [["select", "b@Counting"]],
              expected: { rule: "b@Counting", status: "Null", totals: [0, 0], acc: [0, 0], disagreements: 0 } }
        ];
    }

    function test_switching(data) {
        compare(shown(run(video(), data.steps)), data.expected);
    }

    function test_timelinesOfBothRulesAreKept() {
        var state = run(video(), [["select", "a@Counting"], ["start"], ["at", F.at(10, 0, 1)], ["in"],
                                  ["select", "b@Counting"], ["at", F.at(10, 0, 2)], ["out"]]);
        compare(Object.keys(state.manualCounterTimelines).sort(), ["a@Counting", "b@Counting"]);
        compare(manualRows(state.manualCounterTimelines["a@Counting"].records), [[F.at(10, 0, 1), 1, 0]]);
        compare(manualRows(state.manualCounterTimelines["b@Counting"].records), [[F.at(10, 0, 2), 0, 1]]);
        // A new import discards them all.
        state = App.reducer(state, { type: "importVideoFiles", videoList: replies() });
        compare(state.manualCounterStatus, "Null");
        compare(state.manualCounterTimelines, {});
    }
}
