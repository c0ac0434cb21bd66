import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// The reducer's list of the seconds at which the manual counts of the
// current rule differ from the camera's, through a validation: counting,
// undoing a second, clearing, another rule, the end of the validation.
TestCase {
    name: "Disagreements"

    HandedOnStore { id: files }

    readonly property double t0: Date.UTC(2017, 6, 18, 10, 0, 0)
    readonly property string door: "Door@Counting"
    readonly property string path: "Path@FlowPathCounting"

    function at(state, second) {
        return App.reducer(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: t0 + second * 1000 + 400,
                                    videoCurrentLocaleText: "" });
    }

    // A 60-s video whose door rule counted in at 5 s and in and out at 30 s,
    // and whose path rule counted one out at 40 s.
    function importedVideo() {
        var record = files.fileRecord(t0, 60, door, [[5200, 1, 0], [30100, 2, 1]]);
        record.timelines[path] = { totalIn: 0, totalOut: 1,
                                   records: [{ timestamp: t0 + 40300, "in": 0, out: 1, accIn: 0, accOut: 1 }] };
        return App.reducer(App.reducer(undefined, {}), { type: "importVideoFiles", videoList: [record] });
    }

    function test_throughAValidation() {
        var state = importedVideo();
        compare(state.manualCounterDisagreements, [], "no validation");

        var steps = [
            // [what, second, action, expected]
            ["start: every camera count is unmatched", 0, { type: "startManualCounter" }, [5, 30]],
            ["in at 5 matches the camera", 5, { type: "incManualCounter", ops: "in" }, [30]],
            ["in where the camera counted nothing", 12, { type: "incManualCounter", ops: "in" }, [12, 30]],
            ["undo of second 12", 12, { type: "resetManualCounter" }, [30]],
            ["one of two ins at 30", 30, { type: "incManualCounter", ops: "in" }, [30]],
            ["the second in at 30", 30, { type: "incManualCounter", ops: "in" }, [30]],
            ["the out at 30: all agree", 30, { type: "incManualCounter", ops: "out" }, []],
            ["an out too many at 30", 30, { type: "incManualCounter", ops: "out" }, [30]],
            ["an out at 2", 2, { type: "incManualCounter", ops: "out" }, [2, 30]],
            ["clearing the rule's counts", 2, { type: "clearManualCounter" }, [5, 30]],
            ["back to counting", 40, { type: "incManualCounter", ops: "in" }, [5, 30, 40]],
            ["end of the validation", 40, { type: "abortManualCounter" }, []]
        ];
        for (var i = 0; i < steps.length; i++) {
            state = App.reducer(at(state, steps[i][1]), steps[i][2]);
            compare(state.manualCounterDisagreements, steps[i][3], steps[i][0]);
            // Presses and undos update the list at one second; it must
            // match the list made from both whole timelines.
            compare(state.manualCounterDisagreements, App.manualCounterDisagreements(state), steps[i][0]);
        }
    }

    function test_followsTheCurrentRule() {
        var state = App.reducer(importedVideo(), { type: "startManualCounter" });
        compare(state.manualCounterDisagreements, [5, 30]);
        // Another rule during the validation: counting goes on for it, so
        // its camera count at 40 against no manual count shows at once.
        state = App.reducer(state, { type: "selectRule", rule: path });
        compare(state.manualCounterDisagreements, [40]);
        state = App.reducer(state, { type: "startManualCounter" });
        compare(state.manualCounterDisagreements, [40]);
        state = App.reducer(at(state, 40), { type: "incManualCounter", ops: "out" });
        compare(state.manualCounterDisagreements, []);
        state = App.reducer(state, { type: "selectRule", rule: door });
        compare(state.manualCounterDisagreements, [5, 30]);
    }

    function test_newImportEndsTheMarks() {
        var state = App.reducer(at(App.reducer(importedVideo(), { type: "startManualCounter" }), 12),
                                { type: "incManualCounter", ops: "in" });
        compare(state.manualCounterDisagreements, [5, 12, 30]);
        state = App.reducer(state, { type: "importVideoFiles",
                                     videoList: [files.fileRecord(t0, 20, door, [[3000, 1, 0]])] });
        compare(state.manualCounterStatus, "Null");
        compare(state.manualCounterDisagreements, []);
    }

    // Two files that overlap by 5 s: their common seconds are numbered from
    // the earlier file, and the list stays in ascending order.
    function test_overlappingFilesGiveAscendingNumbers() {
        var first = files.fileRecord(t0, 20, door, [[17000, 1, 0]]);
        var second = files.fileRecord(t0 + 15000, 20, door, [[16000, 1, 0]]);
        var state = App.reducer(App.reducer(undefined, {}), { type: "importVideoFiles", videoList: [first, second] });
        state = App.reducer(state, { type: "startManualCounter" });
        // 10:00:17 is 17 (first file); 10:00:31 is 20 + 16 = 36 (second file).
        compare(state.manualCounterDisagreements, [17, 36]);
        state = App.reducer(at(state, 3), { type: "incManualCounter", ops: "in" });
        compare(state.manualCounterDisagreements, [3, 17, 36]);
        // 10:00:17 lies in both files; the press matches the camera there.
        state = App.reducer(at(state, 17), { type: "incManualCounter", ops: "in" });
        compare(state.manualCounterDisagreements, [3, 36]);
        state = App.reducer(at(state, 33), { type: "incManualCounter", ops: "out" });
        compare(state.manualCounterDisagreements, [3, 36, 38]);
        compare(state.manualCounterDisagreements, App.manualCounterDisagreements(state));
    }

    function test_previousStateKeepsItsList() {
        var started = App.reducer(importedVideo(), { type: "startManualCounter" });
        var before = started.manualCounterDisagreements;
        App.reducer(at(started, 12), { type: "incManualCounter", ops: "in" });
        compare(before, [5, 30]);
    }

    // Reaction time: a press matches a camera count of the same direction
    // within the tolerance; what stays unmatched is marked. The camera
    // counted in at 5, and two in and one out at 30.
    function test_reactionTolerance_data() {
        return [
            { tag: "a second late, 1 s", tolerance: 1000, presses: [[6, "in"]], expected: [30] },
            { tag: "a second late, same second only", tolerance: 0, presses: [[6, "in"]], expected: [5, 6, 30] },
            { tag: "two seconds late, 1 s", tolerance: 1000, presses: [[7, "in"]], expected: [5, 7, 30] },
            { tag: "two seconds late, 2 s", tolerance: 2000, presses: [[7, "in"]], expected: [30] },
            { tag: "a second early", tolerance: 1000, presses: [[4, "in"]], expected: [30] },
            { tag: "the other direction", tolerance: 1000, presses: [[6, "out"]], expected: [5, 6, 30] },
            { tag: "around a second of several", tolerance: 1000,
              presses: [[29, "in"], [31, "in"], [31, "out"], [5, "in"]], expected: [] },
            { tag: "one press for two counts", tolerance: 1000, presses: [[6, "in"], [30, "in"], [31, "out"]],
              expected: [30] },
            { tag: "one count for two presses", tolerance: 1000, presses: [[4, "in"], [6, "in"]],
              expected: [6, 30] },
            { tag: "the earliest partner first", tolerance: 1000,
              presses: [[29, "in"], [30, "in"], [31, "in"], [31, "out"]], expected: [5, 31] }
        ];
    }
    function test_reactionTolerance(data) {
        var state = App.reducer(importedVideo(), { type: "setManualCounterTolerance", tolerance: data.tolerance });
        state = App.reducer(state, { type: "startManualCounter" });
        for (var i = 0; i < data.presses.length; i++) {
            state = App.reducer(at(state, data.presses[i][0]), { type: "incManualCounter", ops: data.presses[i][1] });
            // Each press matches only the stretch around its second again.
            compare(state.manualCounterDisagreements, App.manualCounterDisagreements(state), "press " + i);
        }
        compare(state.manualCounterDisagreements, data.expected);
    }

    function test_changingTheToleranceMarksAgain() {
        var state = App.reducer(importedVideo(), { type: "setManualCounterTolerance", tolerance: 0 });
        state = App.reducer(state, { type: "startManualCounter" });
        state = App.reducer(at(state, 7), { type: "incManualCounter", ops: "in" });
        compare(state.manualCounterDisagreements, [5, 7, 30]);
        state = App.reducer(state, { type: "setManualCounterTolerance", tolerance: 2000 });
        compare(state.manualCounterTolerance, 2000);
        compare(state.manualCounterDisagreements, [30]);
        // Not a length of time: ignored.
        var same = App.reducer(state, { type: "setManualCounterTolerance", tolerance: "soon" });
        verify(same === state);
        compare(App.reducer(state, { type: "setManualCounterTolerance", tolerance: -1000 }), state);
    }
}
