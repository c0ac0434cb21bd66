import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// An audit through the application's reducer: the clips drawn, the play
// position kept inside the current clip, each clip's manual counts taken on
// "Next clip", and the result after the last one.
TestCase {
    name: "AuditState"

    readonly property real start: Date.UTC(2017, 6, 18, 8, 0, 0)
    property var reduce: RootReducer.reducer

    // Two hours in one file, someone walking in every 20 s.
    function importedState() {
        var records = [], acc = 0;
        for (var s = 10; s < 7200; s += 20) {
            acc++;
            records.push({ timestamp: start + s * 1000, "in": 1, out: 0, accIn: acc, accOut: 0 });
        }
        var end = start + 7199000;
        var file = {
            fileName: "day.mp4", relayPath: "/tmp/recording", error: false,
            startTimestamp: start / 1000, startMilliSecond: 0, endTimestamp: end / 1000, endMilliSecond: 0,
            startLocaleText: "start", endLocaleText: "end", jsonRules: "{}",
            timelines: { "Door@Counting": { totalIn: acc, totalOut: 0, globalMaxIn: 1, globalMaxOut: 0,
                                            startTimestamp: start, endTimestamp: end, records: records } }
        };
        var state = reduce(undefined, { type: "@@INIT" });
        return reduce(state, { type: "importVideoFiles", videoList: [file] });
    }

    function frame(state, timestamp, status) {
        return reduce(state, { type: "setVideoCurrentTimestamp", videoCurrentTimestamp: timestamp,
                               videoStatus: status || "Playing" });
    }

    function test_wrong_settings_are_answered() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 1800, clipSeconds: 0, seed: 3 });
        compare(state.auditStatus, "Null");
        verify(/clip length/.test(state.auditError), state.auditError);
        compare(state.manualCounterStatus, "Null");
        state = reduce(state, { type: "startAudit", totalSeconds: 9000, clipSeconds: 300, seed: 3 });
        verify(/longer than the video/.test(state.auditError), state.auditError);
    }

    function test_audit_from_draw_to_result() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 1800, clipSeconds: 300, seed: 42 });
        compare(state.auditError, "");
        compare(state.auditStatus, "Running");
        compare([state.auditRule, state.auditSeed, state.auditTotalSeconds, state.auditClipSeconds],
                ["Door@Counting", 42, 1800, 300]);
        compare(state.manualCounterStatus, "Running");
        var clips = state.auditDraw.clips;
        compare(clips.length, 6);
        compare(state.videoPlayTimestamp, clips[0].startTimestamp);
        compare(state.videoStatus, "Paused");

        for (var i = 0; i < clips.length; i++) {
            var clip = clips[i];
            compare(state.auditClipIndex, i);
            // Seeks and steps stay inside the clip.
            state = reduce(state, { type: "jumpToVideoPlayTime", seqNum: 0 });
            compare(state.videoPlayTimestamp, clip.startTimestamp, "clip " + i);
            state = reduce(state, { type: "jumpToVideoPlayTime", seqNum: 7199 });
            compare(state.videoPlayTimestamp, clip.endTimestamp, "clip " + i);
            compare(state.videoStatus, "Paused", "held inside the clip, not stopped at the video's end");
            // Counted within the clip: i + 1 in, one out.
            state = frame(state, clip.startTimestamp + 1500);
            for (var k = 0; k <= i; k++)
                state = reduce(state, { type: "incManualCounter", ops: "in" });
            state = frame(state, clip.endTimestamp + 400);
            state = reduce(state, { type: "incManualCounter", ops: "out" });
            compare(state.videoStatus, "Playing");
            // The clip's end pauses.
            state = frame(state, clip.endTimestamp + 1000);
            compare(state.videoStatus, "Paused");
            compare(state.videoPlayTimestamp, clip.endTimestamp);
            state = reduce(state, { type: "nextAuditClip" });
            compare(state.auditClipCounts[i], { "in": i + 1, out: 1 });
            compare(state.auditResult.countedClips, i + 1);
        }
        compare(state.auditStatus, "Done");
        compare(state.auditClipIndex, -1);
        var result = state.auditResult;
        compare([result.manualIn, result.manualOut], [21, 6]);
        compare(result.cameraIn, clips.reduce(function (sum, c) { return sum + c.cameraIn; }, 0));
        verify(result.ratio["in"].low !== null && result.totals["in"].estimate > 0);
        // Once done the play position is free again.
        state = reduce(state, { type: "jumpToVideoPlayTime", seqNum: 0 });
        compare(state.videoPlayTimestamp, start);
    }

    // The accuracy beside the counts covers the seconds the audit counted:
    // the clips done and the current one up to the second shown, not the
    // uncounted seconds between the clips.
    function test_accuracy_covers_the_counted_seconds() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 1800, clipSeconds: 300, seed: 42 });
        var clips = state.auditDraw.clips;
        for (var i = 0; i < clips.length; i++) {
            // Every camera count of the clip counted by hand too.
            state = frame(state, clips[i].endTimestamp + 400);
            for (var k = 0; k < clips[i].cameraIn; k++)
                state = reduce(state, { type: "incManualCounter", ops: "in" });
            compare(state.manualCounterAccuracy, 1, "clip " + i);
            state = reduce(state, { type: "nextAuditClip" });
        }
        compare(state.auditStatus, "Done");
        compare(state.auditResult.accuracy, 1);
        compare(state.manualCounterAccuracy, 1);
        // A count outside the clips is no part of the audit.
        var outside = start;
        while (clips.some(function (c) { return c.startTimestamp <= outside && outside <= c.endTimestamp; }))
            outside += 300000;
        state = frame(state, outside + 100000);
        state = reduce(state, { type: "incManualCounter", ops: "out" });
        compare(state.manualCounterAccuracy, 1);
    }

    // The chart marks disagreements only where the audit counts: within the
    // clips counted and the current one. After the audit the validation's
    // marks and accuracy cover its whole range again.
    function test_marks_within_the_clips() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 1800, clipSeconds: 300, seed: 42 });
        var clips = state.auditDraw.clips;
        function inClips(indexes) {
            return state.manualCounterDisagreements.every(function (seqNum) {
                return indexes.some(function (i) {
                    return clips[i].startSeq <= seqNum && seqNum < clips[i].startSeq + 300;
                });
            });
        }
        // Nothing counted yet: the camera's counts of the first clip.
        compare(state.manualCounterDisagreements.length, clips[0].cameraIn);
        verify(inClips([0]));
        state = frame(state, clips[0].startTimestamp + 35400);
        state = reduce(state, { type: "incManualCounter", ops: "out" });
        state = reduce(state, { type: "nextAuditClip" });
        verify(inClips([0, 1]));
        compare(state.manualCounterDisagreements.length, clips[0].cameraIn + 1 + clips[1].cameraIn);
        var kept = state.manualCounterDisagreements;
        state = frame(state, clips[1].startTimestamp + 2000);
        compare(state.manualCounterDisagreements, kept, "a frame leaves the marks as they were");
        verify(state.manualCounterDisagreements === kept);

        state = reduce(state, { type: "endAudit" });
        compare(state.manualCounterStatus, "Running");
        // Every camera count of the video unmatched, and the manual out.
        compare(state.manualCounterDisagreements.length, 360 + 1);
        verify(state.manualCounterAccuracy < 0);
    }

    // A clip's counts are the manual counts within its seconds, as they are
    // counted and also after "Next clip": an undo reaching a clip done
    // before changes its counts and the result.
    function test_clip_counts_follow_the_manual_counts() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 1800, clipSeconds: 300, seed: 42 });
        var clips = state.auditDraw.clips;
        compare(state.auditCurrentCounts, { "in": 0, out: 0 });
        state = frame(state, clips[0].startTimestamp + 5400);
        state = reduce(state, { type: "incManualCounter", ops: "in" });
        state = reduce(state, { type: "incManualCounter", ops: "in" });
        compare(state.auditCurrentCounts, { "in": 2, out: 0 });
        state = reduce(state, { type: "nextAuditClip" });
        compare(state.auditClipCounts[0], { "in": 2, out: 0 });
        compare(state.auditCurrentCounts, { "in": 0, out: 0 });
        var before = state.auditResult;
        state = reduce(state, { type: "undoManualCounter" });
        compare(state.auditClipCounts[0], { "in": 1, out: 0 });
        compare(state.auditResult.manualIn, 1);
        verify(state.auditResult !== before);
        // A frame changes nothing of it.
        var counts = state.auditClipCounts;
        state = frame(state, clips[1].startTimestamp + 1400);
        verify(state.auditClipCounts === counts);
    }

    // A done audit goes with the counts it came from.
    function test_ending_the_validation_ends_a_done_audit() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 600, clipSeconds: 300, seed: 5 });
        state = reduce(reduce(state, { type: "nextAuditClip" }), { type: "nextAuditClip" });
        compare(state.auditStatus, "Done");
        state = reduce(state, { type: "abortManualCounter" });
        compare([state.auditStatus, state.auditResult], ["Null", null]);
    }

    function test_ending_the_validation_ends_the_audit() {
        var state = reduce(importedState(), { type: "startAudit", totalSeconds: 600, clipSeconds: 300, seed: 5 });
        compare(state.auditStatus, "Running");
        state = reduce(state, { type: "abortManualCounter" });
        compare(state.auditStatus, "Null");
        compare(state.auditDraw, null);
        state = reduce(state, { type: "jumpToVideoPlayTime", seqNum: 7000 });
        compare(state.videoPlayTimestamp, start + 7000000);
    }

    function test_same_seed_same_clips() {
        var a = reduce(importedState(), { type: "startAudit", seed: 77 });
        var b = reduce(importedState(), { type: "startAudit", seed: 77 });
        compare(a.auditTotalSeconds, 1800);
        compare(a.auditClipSeconds, 300);
        compare(a.auditDraw.clips.map(function (c) { return c.startTimestamp; }),
                b.auditDraw.clips.map(function (c) { return c.startTimestamp; }));
    }
}
