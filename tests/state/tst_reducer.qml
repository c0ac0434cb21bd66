import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// The reducer's import and playback cases.
TestCase {
    name: "Reducer"

    // Two files overlapping by part of a second; the second file brings a
    // rule the first one does not have.
    function fileA() {
        return F.reply("a.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 4, 900), "rules A", {
            "both@Counting": [F.sample(F.at(10, 0, 2, 100), 1, 0), F.sample(F.at(10, 0, 4, 300), 1, 0)]
        });
    }
    function fileB() {
        return F.reply("b.mp4", F.at(10, 0, 4, 200), F.at(10, 0, 9), "rules B", {
            "alpha@Counting": [F.sample(F.at(10, 0, 8), 0, 1)],
            "both@Counting": [F.sample(F.at(10, 0, 4, 600), 0, 1), F.sample(F.at(10, 0, 7), 2, 0)]
        });
    }

    // Two files joined in one second (10:00:05), one rule.
    function joined() {
        return F.imported([
            F.reply("a.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 5), "rules A",
                    { "r@Counting": [F.sample(F.at(10, 0, 0, 600), 1, 0)] }),
            F.reply("b.mp4", F.at(10, 0, 5), F.at(10, 0, 9), "rules B",
                    { "r@Counting": [F.sample(F.at(10, 0, 5, 500), 0, 1)] })
        ]);
    }

    // Two files with a gap from 10:00:05 to 10:00:09.
    function withGap() {
        return F.imported([
            F.reply("a.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 4, 900), "rules A",
                    { "r@Counting": [F.sample(F.at(10, 0, 2, 100), 1, 0)] }),
            F.reply("b.mp4", F.at(10, 0, 10), F.at(10, 0, 14), "rules B",
                    { "r@Counting": [F.sample(F.at(10, 0, 12, 500), 0, 2)] })
        ]);
    }

    function reduce(state, action) {
        return App.reducer(state, action);
    }

    function withKeys(state, keys) {
        return App.assign({}, state, keys);
    }

    // The keys of `after` whose values are not identical to `before`'s.
    function changedKeys(before, after) {
        var keys = Object.keys(after).filter(function (k) { return before[k] !== after[k]; });
        Object.keys(before).forEach(function (k) {
            if (!(k in after))
                keys.push(k);
        });
        return keys.sort();
    }

    function test_object_helpers() {
        var nested = { deep: 1 };
        var target = { a: 1 };
        verify(App.assign(target, { a: 2, n: nested }, null, undefined, { b: 3 }) === target);
        compare(target, { a: 2, n: { deep: 1 }, b: 3 });
        verify(target.n === nested, "assign is shallow");

        compare(App.last([1, 2, 3]), 3);
        compare(App.last([]), undefined);

        var picked = App.pick({ a: 1, b: undefined, c: 3 }, ["a", "b", "missing"]);
        compare(Object.keys(picked), ["a", "b"]);
        compare(picked.a, 1);

        var filled = App.defaults({ a: 1, b: undefined, c: null }, { a: 9, b: 2, c: 9, d: 4 }, { d: 5, e: 6 });
        compare(filled, { a: 1, b: 2, c: null, d: 4, e: 6 });
    }

    function test_initial_state_is_a_fresh_copy() {
        var first = App.reducer(undefined, { type: "anything" });
        var second = App.reducer(null, { type: "importVideoFiles", status: "Loading" });
        compare(first, App.initialState);
        compare(second, App.initialState);
        verify(first !== App.initialState && first.videoSeqNumTable !== App.initialState.videoSeqNumTable
               && first.videoJsonRuleList !== App.initialState.videoJsonRuleList, "deep copy");
        first.videoSeqNumTable.ranges.push({});
        compare(App.initialState.videoSeqNumTable.ranges, []);
    }

    function test_unknown_action_keeps_the_state_object() {
        var state = F.initial();
        verify(reduce(state, { type: "startApp" }) === state);
        verify(reduce(state, { type: "exportCsv", ops: "open" }) === state);
    }

    function test_import_data() {
        return [
            { tag: "files in start order", list: [fileA(), fileB()],
              title: "a.mp4", relayPath: "/tmp/recording-a.mp4",
              ruleList: ["both@Counting", "alpha@Counting"], rule: "both@Counting", totals: [4, 1] },
            // The title names the file that plays first: the earliest.
            { tag: "later file chosen first", list: [fileB(), fileA()],
              title: "a.mp4", relayPath: "/tmp/recording-b.mp4",
              ruleList: ["alpha@Counting", "both@Counting"], rule: "alpha@Counting", totals: [0, 1] }
        ];
    }
    function test_import(data) {
        var state = F.imported(data.list);
        compare(state.videoStatus, "Ready");
        compare(state.videoLoading, false);
        compare(state.videoCameraId, "0");
        compare(state.videoTitle, data.title);
        compare(state.videoRelayPath, data.relayPath);

        // The whole span, whichever file comes first in the list.
        compare(state.videoStartTimestamp, F.at(10, 0, 0, 400));
        compare(state.videoEndTimestamp, F.at(10, 0, 9));
        compare(state.videoCurrentTimestamp, F.at(10, 0, 0, 400));
        compare(state.videoPlayTimestamp, F.at(10, 0, 0, 400));
        compare(state.videoStartLocaleText, "start of a.mp4");
        compare(state.videoCurrentLocaleText, "start of a.mp4");
        compare(state.videoEndLocaleText, "end of b.mp4");
        compare(state.videoCurrentSeqNum, 0);

        // Sorted, not merged: the second 10:00:04 has two numbers.
        compare(state.videoTimelineSeqCount, 11);
        compare(state.videoSeqNumTable.seqCount, 11);
        compare(state.videoSeqNumTable.ranges.map(function (r) {
            return [r.startTimestamp, r.endTimestamp, r.startSeq, r.endSeq, r.jsonRules];
        }), [[F.at(10, 0, 0), F.at(10, 0, 4), 0, 4, "rules A"], [F.at(10, 0, 4), F.at(10, 0, 9), 5, 10, "rules B"]]);
        compare(state.videoJsonRules, "rules A");

        compare(state.videoJsonRuleList, data.ruleList);
        compare(Object.keys(state.videoTimelines).sort(), ["alpha@Counting", "both@Counting"]);
        compare(state.currentRule, data.rule);
        compare([state.counterTotalIn, state.counterTotalOut], data.totals);
        verify(state.timelineRecords === state.videoTimelines[data.rule].records, "the rule's own records");

        // One timeline over both files: the overlapping second 10:00:04 adds
        // both files' counts; running totals go on across the files.
        var both = state.videoTimelines["both@Counting"];
        compare(F.rows(both.records), [
            [F.at(10, 0, 1), 0, 0, 0, 0], [F.at(10, 0, 2), 1, 0, 1, 0], [F.at(10, 0, 3), 0, 0, 1, 0],
            [F.at(10, 0, 4), 1, 1, 2, 1], [F.at(10, 0, 5), 0, 0, 2, 1], [F.at(10, 0, 6), 0, 0, 2, 1],
            [F.at(10, 0, 7), 2, 0, 4, 1], [F.at(10, 0, 8), 0, 0, 4, 1]]);
        compare(both.records.map(function (r) { return r.seqNum; }), [1, 2, 3, 4, 6, 7, 8, 9]);
        compare([both.totalIn, both.totalOut], [4, 1]);
        var alpha = state.videoTimelines["alpha@Counting"];
        compare(F.rows(alpha.records), [[F.at(10, 0, 7), 0, 0, 0, 0], [F.at(10, 0, 8), 0, 1, 0, 1],
                                        [F.at(10, 0, 9), 0, 0, 0, 1]]);
    }

    // The title names the file under the play position; the CSV is named
    // after the earliest file, whatever the order of the list.
    function test_title_follows_the_playing_file_data() {
        return [
            { tag: "first file", state: function () { return F.imported([fileB(), fileA()]); },
              at: F.at(10, 0, 1), title: "a.mp4" },
            { tag: "where two overlap, the later one", state: function () { return F.imported([fileB(), fileA()]); },
              at: F.at(10, 0, 4, 500), title: "b.mp4" },
            { tag: "second file", state: function () { return F.imported([fileA(), fileB()]); },
              at: F.at(10, 0, 8), title: "b.mp4" },
            { tag: "in a gap, the file before it", state: withGap, at: F.at(10, 0, 7), title: "a.mp4" },
            { tag: "after the gap", state: withGap, at: F.at(10, 0, 11), title: "b.mp4" }
        ];
    }
    function test_title_follows_the_playing_file(data) {
        var state = data.state();
        compare(state.videoEarliestFileName, "a.mp4");
        var next = reduce(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: data.at });
        compare(next.videoTitle, data.title);
        compare(next.videoEarliestFileName, "a.mp4");
    }

    function test_import_with_equal_starts_keeps_list_order() {
        var state = F.imported([F.reply("first.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 3), "rules 1"),
                                F.reply("second.mp4", F.at(10, 0, 0, 400), F.at(10, 0, 2), "rules 2")]);
        compare(state.videoStartLocaleText, "start of first.mp4");
        compare(state.videoJsonRules, "rules 1");
        compare(state.videoSeqNumTable.ranges.map(function (r) { return r.jsonRules; }), ["rules 1", "rules 2"]);
        compare(state.videoEndLocaleText, "end of first.mp4");
    }

    function test_import_without_timelines() {
        var state = F.imported([F.reply("plain.mp4", F.at(10, 0, 0), F.at(10, 0, 5), "")]);
        compare(state.videoJsonRuleList, []);
        compare(state.videoTimelines, {});
        compare(state.currentRule, "");
        compare([state.counterTotalIn, state.counterTotalOut], [0, 0]);
        compare(state.timelineRecords, []);
        compare(state.videoTimelineSeqCount, 6);
        compare(state.videoStatus, "Ready");
    }

    function test_import_resets_counters_and_validation() {
        var before = withKeys(withGap(), {
            videoStatus: "Playing", videoLoading: true, videoPlaySpeed: 2,
            videoControlOverlayVisible: true, videoOverlayVisible: false, preferenceObjectIdVisible: true,
            counterCurrentIn: 3, counterCurrentAccIn: 7, counterCurrentAccOut: 2,
            manualCounterStatus: "Running", manualCounterTotalIn: 4, manualCounterCurrentAccIn: 4,
            manualCounterTimelines: { "r@Counting": { totalIn: 4, totalOut: 0, records: [] } }
        });
        var state = reduce(before, { type: "importVideoFiles", videoList: [fileA()] });
        compare(state.videoStatus, "Ready");
        compare(state.videoLoading, false);
        compare([state.counterCurrentIn, state.counterCurrentOut, state.counterCurrentAccIn,
                 state.counterCurrentAccOut], [0, 0, 0, 0]);
        compare(state.manualCounterStatus, "Null");
        compare([state.manualCounterTotalIn, state.manualCounterCurrentAccIn], [0, 0]);
        compare(state.manualCounterTimelines, {});
        compare(state.videoPlaySpeed, 2);
        compare(state.videoControlOverlayVisible, true);
        compare(state.videoOverlayVisible, false);
        compare(state.preferenceObjectIdVisible, true);
    }

    // The phases that carry no records touch the loading flag only; a
    // failed import also keeps what failed, for its dialog.
    function test_import_phases_data() {
        var failures = [{ fileName: "b.mp4", failure: "cut short" }];
        return [
            { tag: "Loading", status: "Loading", from: false, expected: true, keys: ["videoLoading"] },
            { tag: "Canceled", status: "Canceled", from: true, expected: false, keys: ["videoLoading"] },
            { tag: "Failed", status: "Failed", from: true, expected: false, failures: failures,
              others: ["/a.mp4"],
              keys: ["importFailures", "importOthers", "videoLoading"] }
        ];
    }
    function test_import_phases(data) {
        var before = withKeys(withGap(), { videoLoading: data.from });
        var state = reduce(before, { type: "importVideoFiles", status: data.status,
                                     failures: data.failures, others: data.others });
        compare(state.videoLoading, data.expected);
        compare(changedKeys(before, state), data.keys);
        if (data.failures) {
            compare(state.importFailures, data.failures);
            compare(state.importOthers, data.others);
        }
    }

    // A finished import keeps what it left out and forgets an earlier
    // failure.
    function test_import_keeps_what_it_left_out() {
        var failed = reduce(withGap(), { type: "importVideoFiles", status: "Failed",
                                         failures: [{ fileName: "b.mp4", failure: "cut short" }],
                                         others: ["/a.mp4"] });
        var leftOut = [{ fileName: "copy.mp4", overlapsWith: "a.mp4" }];
        var state = reduce(failed, { type: "importVideoFiles", videoList: [fileA()], leftOut: leftOut });
        compare(state.importLeftOut, leftOut);
        compare([state.importFailures, state.importOthers], [[], []]);
        compare(state.videoStatus, "Ready");
    }

    function test_playPauseVideo_data() {
        return [
            { tag: "Ready", from: "Ready", to: "Playing", rewinds: false },
            { tag: "Paused", from: "Paused", to: "Playing", rewinds: false },
            { tag: "Playing", from: "Playing", to: "Paused", rewinds: false },
            { tag: "Stopped starts over", from: "Stopped", to: "Playing", rewinds: true }
        ];
    }
    function test_playPauseVideo(data) {
        var before = withKeys(withGap(), { videoStatus: data.from, videoPlayTimestamp: F.at(10, 0, 14) });
        var state = reduce(before, { type: "playPauseVideo" });
        compare(state.videoStatus, data.to);
        compare(state.videoPlayTimestamp, data.rewinds ? F.at(10, 0, 0, 400) : F.at(10, 0, 14));
    }

    function test_playPauseVideo_without_video_keeps_the_state_object() {
        var state = F.initial();
        verify(reduce(state, { type: "playPauseVideo" }) === state);
    }

    function test_changeVideoPlaySpeed_data() {
        return [
            { tag: "inc", from: 0, ops: "inc", expected: 1 },
            { tag: "inc at 3", from: 3, ops: "inc", expected: 3 },
            { tag: "dec", from: 2, ops: "dec", expected: 1 },
            { tag: "dec below 1x", from: 0, ops: "dec", expected: -1 },
            { tag: "dec at 1/4x", from: -2, ops: "dec", expected: -2 },
            { tag: "inc from 1/4x", from: -2, ops: "inc", expected: -1 },
            { tag: "other ops", from: 2, ops: "up", expected: 2 },
            // A key pressed before the first import leaves the speed alone.
            { tag: "inc before any import", from: 0, ops: "inc", expected: 0, status: "Null" }
        ];
    }
    function test_changeVideoPlaySpeed(data) {
        var before = withKeys(F.initial(), { videoPlaySpeed: data.from, videoStatus: data.status || "Ready" });
        var state = reduce(before, { type: "changeVideoPlaySpeed", ops: data.ops });
        if (data.status === "Null")
            verify(state === before);
        else
            verify(state !== before);
        compare(state.videoPlaySpeed, data.expected);
    }

    function test_toggleVideoControlOverlayVisible() {
        var once = reduce(F.initial(), { type: "toggleVideoControlOverlayVisible" });
        compare(once.videoControlOverlayVisible, true);
        compare(reduce(once, { type: "toggleVideoControlOverlayVisible" }).videoControlOverlayVisible, false);
    }

    // Files 10:00:00.400-10:00:04.900 ("rules A", in 1 at 10:00:02) and
    // 10:00:10-10:00:14 ("rules B", out 2 at 10:00:12).
    function test_setVideoCurrentTimestamp_data() {
        return [
            { tag: "in the first file", at: F.at(10, 0, 2, 700), stored: F.at(10, 0, 2, 700), seqNum: 2,
              rules: "rules A", current: [1, 0], acc: [1, 0] },
            { tag: "in the gap", at: F.at(10, 0, 5, 500), stored: F.at(10, 0, 5, 500), seqNum: -1,
              rules: "rules B", current: [0, 0], acc: [1, 0] },
            { tag: "in the second file", at: F.at(10, 0, 12), stored: F.at(10, 0, 12), seqNum: 7,
              rules: "rules B", current: [0, 2], acc: [1, 2] },
            { tag: "past the end", at: F.at(10, 0, 15), stored: F.at(10, 0, 14), seqNum: 9,
              rules: "rules B", current: [0, 0], acc: [1, 2] },
            { tag: "before the first record", at: F.at(9, 59, 59), stored: F.at(9, 59, 59), seqNum: -1,
              rules: "rules B", current: [0, 0], acc: [0, 0] }
        ];
    }
    function test_setVideoCurrentTimestamp(data) {
        // Start from the second file so that a change of rules shows.
        var before = withKeys(withGap(), { videoJsonRules: "rules B", counterCurrentIn: 9, counterCurrentAccIn: 9 });
        var state = reduce(before, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: data.at,
                                     videoCurrentLocaleText: "text " + data.tag });
        compare(state.videoCurrentTimestamp, data.stored);
        compare(state.videoCurrentLocaleText, "text " + data.tag);
        compare(state.videoCurrentSeqNum, data.seqNum);
        compare(state.videoJsonRules, data.rules);
        compare([state.counterCurrentIn, state.counterCurrentOut], data.current);
        compare([state.counterCurrentAccIn, state.counterCurrentAccOut], data.acc);
        compare(state.videoStatus, "Ready");
    }

    function test_setVideoCurrentTimestamp_carries_the_stop() {
        var before = withKeys(withGap(), { videoStatus: "Playing" });
        var state = reduce(before, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, 13, 800),
                                     videoCurrentLocaleText: "end", videoStatus: "Stopped" });
        compare(state.videoStatus, "Stopped");
        compare(state.videoCurrentTimestamp, F.at(10, 0, 13, 800));
    }

    // Files 10:00:00.400-10:00:05 (seq 0-5) and 10:00:05-10:00:09 (seq
    // 6-10), camera in 1 at 10:00:00.
    function test_jumpToVideoPlayTime_data() {
        return [
            { tag: "seq 0 lands on the start", from: "Ready", action: { seqNum: 0 },
              play: F.at(10, 0, 0, 400), status: "Ready", cameraIn: 1 },
            { tag: "seq beyond the last gives the start", from: "Paused", action: { seqNum: 11 },
              play: F.at(10, 0, 0, 400), status: "Paused" },
            { tag: "seq wins over a timestamp", from: "Playing",
              action: { seqNum: 2, videoPlayTimestamp: F.at(10, 0, 7) }, play: F.at(10, 0, 2), status: "Playing" },
            { tag: "seq in the second file", from: "Ready", action: { seqNum: 7 },
              play: F.at(10, 0, 6), status: "Ready" },
            { tag: "+1000 across the joined second", from: "Playing",
              action: { videoPlayTimestamp: F.at(10, 0, 5), offset: 1000 }, play: F.at(10, 0, 6), status: "Playing" },
            { tag: "-1000 back into the joined second", from: "Paused",
              action: { videoPlayTimestamp: F.at(10, 0, 6, 300), offset: -1000, videoStatus: "Paused" },
              play: F.at(10, 0, 5), status: "Paused" },
            { tag: "+3000", from: "Playing",
              action: { videoPlayTimestamp: F.at(10, 0, 1, 500), offset: 3000, videoStatus: "Paused" },
              play: F.at(10, 0, 4), status: "Paused" },
            { tag: "-1500 steps two seconds", from: "Paused",
              action: { videoPlayTimestamp: F.at(10, 0, 4), offset: -1500 }, play: F.at(10, 0, 2), status: "Paused" },
            { tag: "-1000 at the start stays", from: "Ready",
              action: { videoPlayTimestamp: F.at(10, 0, 0, 400), offset: -1000, videoStatus: "Paused" },
              play: F.at(10, 0, 0, 400), status: "Paused" },
            { tag: "+1000 in the end second stops", from: "Paused",
              action: { videoPlayTimestamp: F.at(10, 0, 9), offset: 1000, videoStatus: "Paused" },
              play: F.at(10, 0, 9), status: "Stopped" },
            { tag: "to the end second stops", from: "Playing",
              action: { videoPlayTimestamp: F.at(10, 0, 9) }, play: F.at(10, 0, 9), status: "Stopped" },
            { tag: "beyond the end is clamped and stops", from: "Playing",
              action: { videoPlayTimestamp: F.at(10, 0, 30) }, play: F.at(10, 0, 9), status: "Stopped" },
            { tag: "from Stopped to the middle pauses", from: "Stopped", action: { seqNum: 3 },
              play: F.at(10, 0, 3), status: "Paused" },
            { tag: "from Stopped with a status keeps it", from: "Stopped",
              action: { seqNum: 3, videoStatus: "Playing" }, play: F.at(10, 0, 3), status: "Playing" },
            { tag: "counters before the offset", from: "Paused",
              action: { videoPlayTimestamp: F.at(10, 0, 0, 700), offset: 1000 }, play: F.at(10, 0, 1),
              status: "Paused", cameraIn: 1 }
        ];
    }
    function test_jumpToVideoPlayTime(data) {
        var before = withKeys(joined(), { videoStatus: data.from, videoCurrentTimestamp: F.at(10, 0, 3) });
        var action = App.assign({ type: "jumpToVideoPlayTime" }, data.action);
        var state = reduce(before, action);
        compare(state.videoPlayTimestamp, data.play);
        compare(state.videoStatus, data.status);
        if (data.cameraIn !== undefined)
            compare(state.counterCurrentIn, data.cameraIn);
        verify(!state.hasOwnProperty("seqNum") && !state.hasOwnProperty("offset"), "no action fields in the state");
        compare(state.videoCurrentTimestamp, F.at(10, 0, 3));
    }

    function test_jumpToVideoPlayTime_overlay_only() {
        var before = withKeys(joined(), { videoStatus: "Stopped", videoOverlayVisible: false });
        var shown = reduce(before, { type: "jumpToVideoPlayTime", videoOverlayVisible: true });
        compare(changedKeys(before, shown), ["videoOverlayVisible"]);
        // A timestamp key without a value leaves the play position alone.
        var hidden = reduce(shown, { type: "jumpToVideoPlayTime", videoOverlayVisible: false,
                                     videoPlayTimestamp: undefined });
        compare(changedKeys(shown, hidden), ["videoOverlayVisible"]);
    }

    function test_selectRule_data() {
        return [
            { tag: "other rule", rule: "alpha@Counting", totals: [0, 1], current: [0, 1], acc: [0, 1] },
            { tag: "same rule", rule: "both@Counting", totals: [4, 1], current: [0, 0], acc: [4, 1] },
            { tag: "no rule", rule: "", totals: [0, 0], current: [0, 0], acc: [4, 1] }
        ];
    }
    function test_selectRule(data) {
        var state = F.imported([fileA(), fileB()]);
        // At 10:00:08 "alpha" counts out 1; "both" has a running total of 4/1.
        state = reduce(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, 8, 200) });
        state = withKeys(state, { manualCounterTimelines: {
            "alpha@Counting": { totalIn: 5, totalOut: 0, records: [{ timestamp: F.at(10, 0, 8), "in": 5, out: 0 }] }
        } });
        var selected = reduce(state, { type: "selectRule", rule: data.rule });
        compare(selected.currentRule, data.rule);
        compare([selected.counterTotalIn, selected.counterTotalOut], data.totals);
        if (data.rule === "")
            compare(selected.timelineRecords, []);
        else
            verify(selected.timelineRecords === state.videoTimelines[data.rule].records, "shared records");
        // Camera numbers follow the rule; with no rule they stay as they were.
        compare([selected.counterCurrentIn, selected.counterCurrentOut], data.current);
        compare([selected.counterCurrentAccIn, selected.counterCurrentAccOut], data.acc);
        // Manual numbers follow too.
        var manualIn = data.rule === "alpha@Counting" ? 5 : 0;
        compare([selected.manualCounterTotalIn, selected.manualCounterCurrentIn,
                 selected.manualCounterCurrentAccIn], [manualIn, manualIn, manualIn]);
    }

    function test_selectRule_unknown_keeps_the_state() {
        var state = F.imported([fileA(), fileB()]);
        ignoreWarning("Selected rule not found");
        verify(reduce(state, { type: "selectRule", rule: "nothing@Counting" }) === state);
    }

    function test_setVideoPreference_data() {
        return [
            { tag: "rules", preference: "preferenceAnalyticRulesVisible", value: false },
            { tag: "object id", preference: "preferenceObjectIdVisible", value: true },
            { tag: "tracking block", preference: "preferenceTrackingBlockVisible", value: true },
            { tag: "object height", preference: "preferenceObjectHeightVisible", value: true },
            { tag: "exclusive area", preference: "preferenceExclusiveAreaVisible", value: true },
            { tag: "direction", preference: "preferenceDirectionVisible", value: true },
            { tag: "position", preference: "preferencePositionVisible", value: true },
            { tag: "unknown name", preference: "videoStatus", value: true },
            { tag: "missing name", preference: undefined, value: true }
        ];
    }
    function test_setVideoPreference(data) {
        var before = F.initial();
        var state = reduce(before, { type: "setVideoPreference", preference: data.preference, value: data.value });
        verify(state !== before);
        var known = data.preference !== undefined && data.preference.indexOf("preference") === 0;
        compare(changedKeys(before, state), known ? [data.preference] : []);
        if (known)
            compare(state[data.preference], data.value);
    }

    function test_hotkeyDialog_data() {
        return [
            { tag: "open", action: { ops: "open" }, status: "Opened" },
            { tag: "closed", action: { ops: "closed" }, status: "Closed" },
            { tag: "no ops", action: {}, status: "Closed" }
        ];
    }
    function test_hotkeyDialog(data) {
        var before = withKeys(F.initial(), { hotkeyDialog: { status: "Opened" } });
        var state = reduce(before, App.assign({ type: "showHotkeyDialog" }, data.action));
        compare(state.hotkeyDialog, { status: data.status });
        verify(state.hotkeyDialog !== before.hotkeyDialog, "a new object");
        compare(before.hotkeyDialog.status, "Opened");
    }

    // Every case but the manual increment gives a new top-level state and
    // leaves the old one as it was. A deep-frozen copy of the old state must
    // give the same result: the modules run in strict mode, so a write into
    // a frozen object throws.
    function counting() {
        var state = withKeys(joined(), { videoCurrentTimestamp: F.at(10, 0, 3, 200) });
        state = reduce(state, { type: "startManualCounter" });
        state = reduce(state, { type: "incManualCounter", ops: "in" });
        return reduce(state, { type: "incManualCounter", ops: "out" });
    }
    function test_cases_leave_the_old_state_data() {
        var files = [fileA(), fileB()];
        return [
            { tag: "import", state: joined(), action: { type: "importVideoFiles", videoList: files } },
            { tag: "import while counting", state: counting(),
              action: { type: "importVideoFiles", videoList: files } },
            { tag: "import loading", state: joined(), action: { type: "importVideoFiles", status: "Loading" } },
            { tag: "import failed", state: joined(), action: { type: "importVideoFiles", status: "Failed" } },
            { tag: "play", state: joined(), action: { type: "playPauseVideo" } },
            { tag: "play from Stopped", state: withKeys(joined(), { videoStatus: "Stopped" }),
              action: { type: "playPauseVideo" } },
            { tag: "speed", state: joined(), action: { type: "changeVideoPlaySpeed", ops: "inc" } },
            { tag: "control overlay", state: joined(), action: { type: "toggleVideoControlOverlayVisible" } },
            { tag: "current timestamp", state: counting(),
              action: { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: F.at(10, 0, 6, 100) } },
            { tag: "seek by offset", state: joined(),
              action: { type: "jumpToVideoPlayTime", videoPlayTimestamp: F.at(10, 0, 5), offset: 1000,
                        videoStatus: "Paused" } },
            { tag: "seek by seq", state: counting(), action: { type: "jumpToVideoPlayTime", seqNum: 8 } },
            { tag: "select rule", state: F.imported(files), action: { type: "selectRule", rule: "alpha@Counting" } },
            { tag: "select no rule", state: counting(), action: { type: "selectRule", rule: "" } },
            { tag: "preference", state: joined(),
              action: { type: "setVideoPreference", preference: "preferenceDirectionVisible", value: true } },
            { tag: "hotkey dialog", state: joined(), action: { type: "showHotkeyDialog", ops: "open" } },
            { tag: "start counting", state: joined(), action: { type: "startManualCounter" } },
            { tag: "start again", state: counting(), action: { type: "startManualCounter" } },
            { tag: "reset second", state: counting(), action: { type: "resetManualCounter" } },
            { tag: "clear", state: counting(), action: { type: "clearManualCounter" } },
            { tag: "abort", state: counting(), action: { type: "abortManualCounter" } }
        ];
    }
    function test_cases_leave_the_old_state(data) {
        var snapshot = JSON.stringify(data.state);
        var result = reduce(data.state, data.action);
        verify(result !== data.state, "a new top-level state");
        compare(JSON.stringify(data.state), snapshot, "old state unchanged");
        var fromFrozen = reduce(F.deepFreeze(F.deepCopy(data.state)), data.action);
        compare(JSON.stringify(fromFrozen), JSON.stringify(result));
    }
}
