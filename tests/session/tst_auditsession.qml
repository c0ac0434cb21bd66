import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0
import "../middleware"

// A sampled audit in the session file, through the assembled chain on a
// generated recording imported through the real file dialog: what is
// written and when, what comes back after a crash, and what is left behind.
TestCase {
    name: "AuditSession"
    when: windowShown

    FakeClock { id: clock }
    StoreChain { id: chain; sessionClock: clock }

    property string recording: ""
    // 60 s in clips of 20 s: three clips of the two-minute recording.
    readonly property int total: 60
    readonly property int clipLength: 20
    readonly property int seed: 4711

    function initTestCase() {
        recording = SampleFiles.generate("audited.mp4", ["--duration", "120", "--fps", "1", "--size", "64x48",
                                                         "--preset", "ultrafast", "--people", "40",
                                                         "--start", "2017-07-18T10:00:00.000Z"]);
        verify(recording !== "");
        chain.build();
    }

    function init() {
        DialogDriver.reset();
    }

    function cleanup() {
        if (StoreProvider.manualCounterStatus !== "Null")
            abort();
        ValidationSession.remove(key());
    }

    // ---- helpers ----

    function importRecording() {
        DialogDriver.choose([recording]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(StoreProvider.videoStatus, "Ready");
    }

    function key() {
        return ValidationSession.identify([recording]).key;
    }

    function readSession() {
        return JSON.parse(SampleFiles.read(ValidationSession.filePath(key())));
    }

    function abort() {
        Actions.dispatch({ type: "abortManualCounter" });
    }

    function clips() {
        return chain.state().auditDraw.clips;
    }

    function startAudit() {
        Actions.startAudit(undefined, total, clipLength, seed);
        compare(chain.state().auditError, "");
        compare(StoreProvider.auditStatus, "Running");
    }

    // Counts at a second of the current clip, `offset` seconds into it.
    function countAt(offset, counts) {
        var clip = clips()[StoreProvider.auditClipIndex];
        chain.cell.present(clip.startTimestamp + offset * 1000);
        for (var i = 0; i < counts.length; i++)
            Actions.incManualCounter(counts[i]);
        return clip.startTimestamp + offset * 1000;
    }

    // What a crash leaves: the session file as written last, the program
    // gone, and the same recordings imported again.
    function crashAndReimport() {
        clock.advance(1000);
        var leftover = SampleFiles.read(ValidationSession.filePath(key()));
        verify(leftover !== "");
        abort();
        compare(ValidationSession.save(key(), leftover), "");
        var opened = chain.resumeDialog.openCount;
        importRecording();
        compare(StoreProvider.auditStatus, "Null");
        compare(chain.resumeDialog.openCount, opened + 1);
        return JSON.parse(leftover);
    }

    function starts(list) {
        return list.map(function (clip) { return clip.startTimestamp; });
    }

    // ---- tests ----

    function test_auditIsWrittenAtStartAtEachClipAndAtItsEnd() {
        importRecording();
        clock.advance(5000);
        startAudit();
        var rule = StoreProvider.auditRule;
        var drawn = starts(clips());
        compare(readSession().audit, { rule: rule, totalSeconds: total, clipSeconds: clipLength, seed: seed,
                                       status: "Running", clipIndex: 0, clipStarts: drawn, clipCounts: [] });

        countAt(3, ["in", "in", "out"]);
        clock.advance(1000);
        compare(readSession().timelines[rule].totalIn, 2);
        // Next clip within the second after a write: written at once all
        // the same, with the clip's counts.
        clock.advance(200);
        countAt(5, ["in"]);
        Actions.nextAuditClip();
        var audit = readSession().audit;
        compare([audit.status, audit.clipIndex], ["Running", 1]);
        compare(audit.clipCounts, [{ "in": 3, out: 1 }]);
        compare(readSession().timelines[rule].totalIn, 3);

        Actions.nextAuditClip();
        Actions.nextAuditClip();
        audit = readSession().audit;
        compare([audit.status, audit.clipIndex], ["Done", -1]);
        compare(audit.clipCounts, [{ "in": 3, out: 1 }, { "in": 0, out: 0 }, { "in": 0, out: 0 }]);

        // Ending the audit keeps the validation and its counts.
        Actions.endAudit();
        compare(StoreProvider.manualCounterStatus, "Running");
        var session = readSession();
        compare(session.audit, undefined);
        compare([session.timelines[rule].totalIn, session.timelines[rule].totalOut], [3, 1]);

        // Aborting the validation during an audit removes the file.
        startAudit();
        verify(readSession().audit !== undefined);
        abort();
        compare(StoreProvider.auditStatus, "Null");
        verify(!SampleFiles.exists(ValidationSession.filePath(key())));
    }

    // Resumed at the clip being counted: at the second of the last count
    // when that is in the clip, else at the clip's start.
    function test_resumeBringsTheRunningAuditBack_data() {
        return [
            { tag: "last count in the clip", countInSecondClip: true },
            { tag: "nothing counted in the clip yet", countInSecondClip: false }
        ];
    }

    function test_resumeBringsTheRunningAuditBack(data) {
        importRecording();
        startAudit();
        var before = chain.state();
        countAt(2, ["in", "in"]);
        countAt(9, ["out"]);
        Actions.nextAuditClip();
        var resumeAt = clips()[1].startTimestamp;
        if (data.countInSecondClip)
            resumeAt = countAt(7, ["in"]);
        var counts = chain.state().manualCounterTimelines;
        var session = crashAndReimport();
        compare(session.audit.clipIndex, 1);

        chain.cell.clearCalls();
        chain.resumeDialog.resume();
        var state = chain.state();
        compare(state.manualCounterStatus, "Running");
        compare(state.manualCounterTimelines, counts);
        compare([state.auditStatus, state.auditClipIndex, state.auditSeed], ["Running", 1, seed]);
        compare([state.auditRule, state.auditTotalSeconds, state.auditClipSeconds],
                [before.auditRule, total, clipLength]);
        compare(state.auditDraw, before.auditDraw, "the same clips, drawn again");
        compare(state.auditClipCounts, [{ "in": 2, out: 1 }, null, null]);
        compare(state.auditResult.manualIn, 2);
        compare([state.videoStatus, state.videoPlayTimestamp], ["Paused", resumeAt]);
        compare(chain.cell.calls.slice(-4), ["Stop", "Play", "Pause", "NextFrame"]);
        compare(chain.cell.playStarts.slice(-1), [resumeAt]);
        // Written at once, as it came back.
        compare(readSession().audit, session.audit);

        // Held in the clip as before the crash; the clip-1 counts make the
        // result.
        Actions.jumpToVideoPlayTime(0);
        compare(StoreProvider.videoPlayTimestamp, clips()[1].startTimestamp);
        Actions.nextAuditClip();
        Actions.nextAuditClip();
        state = chain.state();
        compare(state.auditStatus, "Done");
        compare(state.auditClipCounts[0], { "in": 2, out: 1 });
        compare([state.auditResult.manualIn, state.auditResult.manualOut], [data.countInSecondClip ? 3 : 2, 1]);
    }

    function test_doneAuditComesBackWithItsResult() {
        importRecording();
        startAudit();
        countAt(4, ["in", "out"]);
        Actions.nextAuditClip();
        countAt(1, ["in"]);
        Actions.nextAuditClip();
        Actions.nextAuditClip();
        var done = chain.state();
        compare(done.auditStatus, "Done");
        var lastCount = clips()[1].startTimestamp + 1000;
        crashAndReimport();

        chain.resumeDialog.resume();
        var state = chain.state();
        compare(state.auditStatus, "Done");
        compare(state.auditClipIndex, -1);
        compare(state.auditClipCounts, done.auditClipCounts);
        compare(state.auditResult, done.auditResult);
        compare(StoreProvider.auditResult.countedClips, 3);
        compare([state.videoStatus, state.videoPlayTimestamp], ["Paused", lastCount]);
    }

    // A saved audit that cannot come back is left behind with a warning;
    // the counts resume all the same.
    function test_damagedAuditIsIgnoredWhileCountsResume_data() {
        return [
            { tag: "not an object", warning: /not an object/, edit: function (a, s) { s.audit = [a]; } },
            { tag: "unknown rule", warning: /a rule that the recordings do not have/,
              edit: function (a) { a.rule = "Elsewhere@Counting"; } },
            { tag: "fraction of a second", warning: /times that are no whole seconds/,
              edit: function (a) { a.clipSeconds = 20.5; } },
            { tag: "clip length zero", warning: /times that are no whole seconds/,
              edit: function (a) { a.clipSeconds = 0; } },
            { tag: "seed as text", warning: /no whole-number seed/, edit: function (a) { a.seed = "4711"; } },
            { tag: "seed beyond exact numbers", warning: /no whole-number seed/, edit: function (a) { a.seed = 1e300; } },
            { tag: "unknown status", warning: /an unknown status/, edit: function (a) { a.status = "Paused"; } },
            { tag: "clip index past the clips", warning: /a clip index out of range/,
              edit: function (a) { a.clipIndex = 3; } },
            { tag: "negative clip index", warning: /a clip index out of range/,
              edit: function (a) { a.clipIndex = -1; } },
            { tag: "done with a clip index", warning: /a clip index out of range/,
              edit: function (a) { a.status = "Done"; } },
            { tag: "counts missing", warning: /counts of 0 clips where 1 were counted/,
              edit: function (a) { a.clipCounts = []; } },
            { tag: "negative count", warning: /a clip count that is no whole number/,
              edit: function (a) { a.clipCounts[0].out = -1; } },
            { tag: "count past the counters", warning: /a clip count that is no whole number from 0 to 2147483647/,
              edit: function (a) { a.clipCounts[0]["in"] = 2147483648; } },
            { tag: "count as text", warning: /a clip count that is no whole number/,
              edit: function (a) { a.clipCounts[0]["in"] = "2"; } },
            { tag: "no clips", warning: /no clips/, edit: function (a) { delete a.clipStarts; } },
            { tag: "clip longer than the video", warning: /its clips cannot be drawn again.*longer than the video/,
              edit: function (a) { a.clipSeconds = 600; a.totalSeconds = 600; } },
            { tag: "other clips drawn", warning: /the clips drawn again differ from the saved ones/,
              edit: function (a) { a.clipStarts[2] += 1000; } },
            { tag: "fewer clips drawn", warning: /the clips drawn again differ from the saved ones/,
              edit: function (a) { a.totalSeconds = 40; } }
        ];
    }

    function test_damagedAuditIsIgnoredWhileCountsResume(data) {
        importRecording();
        startAudit();
        countAt(2, ["in", "out"]);
        Actions.nextAuditClip();
        var counts = chain.state().manualCounterTimelines;
        clock.advance(1000);
        var session = readSession();
        abort();
        data.edit(session.audit, session);
        compare(ValidationSession.save(key(), JSON.stringify(session)), "");

        var opened = chain.resumeDialog.openCount;
        ignoreWarning(new RegExp("Validation session: audit ignored, " + data.warning.source));
        importRecording();
        compare(chain.resumeDialog.openCount, opened + 1);
        chain.resumeDialog.resume();
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(chain.state().manualCounterTimelines, counts);
        compare(StoreProvider.auditStatus, "Null");
        compare(StoreProvider.videoPlayTimestamp, session.lastCountTimestamp);
    }

    // "Start audit" while a saved validation is still on offer would replace
    // it unasked: the same question as "Manual validate" comes first.
    function test_startAuditAsksAboutTheSavedValidation_data() {
        return [
            { tag: "resume", answer: "resumeAnswer", audit: "Null", totalIn: 1 },
            { tag: "start over", answer: "startOverAnswer", audit: "Running", totalIn: 0 }
        ];
    }

    // A validation saved with one count in; its resume dialog closed
    // without an answer. Returns the file's text.
    function offerSavedValidation() {
        importRecording();
        Actions.startManualCounter();
        chain.cell.present(StoreProvider.videoStartTimestamp + 3000);
        Actions.incManualCounter("in");
        clock.advance(1000);
        var saved = SampleFiles.read(ValidationSession.filePath(key()));
        abort();
        compare(ValidationSession.save(key(), saved), "");
        var opened = chain.resumeDialog.openCount;
        importRecording();
        compare(chain.resumeDialog.openCount, opened + 1);
        return saved;
    }

    function test_startAuditAsksAboutTheSavedValidation(data) {
        var saved = offerSavedValidation();
        Actions.startAudit(undefined, total, clipLength, seed);
        compare(StoreProvider.auditStatus, "Null");
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(SampleFiles.read(ValidationSession.filePath(key())), saved);
        var question = chain.questionDialog.last();
        verify(question !== null);
        verify(question.message.indexOf("A saved manual validation of these recordings holds 1 in, 0 out") === 0,
               question.message);

        chain.questionDialog.answer(data.answer);
        compare(StoreProvider.auditStatus, data.audit);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, data.totalIn);
        var session = readSession();
        compare(session.timelines[StoreProvider.currentRule].totalIn, data.totalIn);
        compare(session.audit !== undefined, data.audit === "Running");
    }

    // Settings that draw no clips get their answer without the question:
    // "Start over" would have deleted the saved counts for nothing.
    function test_wrongAuditSettingsLeaveTheSavedValidationOnOffer() {
        var saved = offerSavedValidation();
        var asked = chain.questionDialog.asked.length;
        Actions.startAudit(undefined, 600, clipLength, seed);
        compare(chain.questionDialog.asked.length, asked);
        verify(/longer than the video/.test(StoreProvider.auditError), StoreProvider.auditError);
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(SampleFiles.read(ValidationSession.filePath(key())), saved);
        // Still on offer.
        Actions.startManualCounter();
        compare(chain.questionDialog.asked.length, asked + 1);
        chain.questionDialog.answer("resumeAnswer");
        compare(StoreProvider.manualCounterTotalIn, 1);
    }

    // The question names the saved audit, which "Resume" brings back.
    function test_questionNamesTheSavedAudit() {
        importRecording();
        startAudit();
        countAt(1, ["in"]);
        Actions.nextAuditClip();
        crashAndReimport();
        Actions.startManualCounter();
        var question = chain.questionDialog.last();
        verify(/holds 1 in, 0 out, counted up to [0-9:]+\. Its sampled audit is at clip 2 of 3\.\n/
               .test(question.message), question.message);
        chain.questionDialog.answer("resumeAnswer");
        compare([StoreProvider.auditStatus, StoreProvider.auditClipIndex], ["Running", 1]);
    }
}
