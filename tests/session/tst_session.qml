import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0
import "../middleware"

// The session stage in the assembled chain, on real recordings imported
// through the real file dialog: when session files are written, what
// resumes, what removes them, and that no bad file gets in the way.
TestCase {
    name: "ValidationSession"
    when: windowShown

    FakeClock { id: clock }
    StoreChain { id: chain; sessionClock: clock }

    property string clipA: ""
    property string clipB: ""
    property string staleKey: "1".repeat(64)
    property string recentKey: "2".repeat(64)

    function initTestCase() {
        var common = ["--duration", "10", "--fps", "5", "--size", "160x120", "--people", "4", "--flow-path"];
        clipA = SampleFiles.generate("a.mp4", common.concat(["--start", "2017-07-18T10:00:00.400Z"]));
        clipB = SampleFiles.generate("b.mp4", common.concat(["--start", "2017-07-18T10:00:20.000Z"]));
        verify(clipA !== "" && clipB !== "");

        // Left by earlier runs: one a month old, one from last week.
        compare(ValidationSession.save(staleKey, "{}"), "");
        compare(ValidationSession.save(recentKey, "{}"), "");
        verify(FileFixtures.setModified(ValidationSession.filePath(staleKey), Date.now() - 31 * 86400000));
        verify(FileFixtures.setModified(ValidationSession.filePath(recentKey), Date.now() - 7 * 86400000));

        chain.build();
    }

    function init() {
        DialogDriver.reset();
    }

    function cleanup() {
        if (StoreProvider.manualCounterStatus !== "Null")
            abort();
    }

    // ---- helpers ----

    function importFiles(files) {
        DialogDriver.choose(files);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(StoreProvider.videoStatus, "Ready");
    }

    function key(files) {
        return ValidationSession.identify(files || [clipA, clipB]).key;
    }

    function sessionPath(files) {
        return ValidationSession.filePath(key(files));
    }

    function readSession(files) {
        return JSON.parse(SampleFiles.read(sessionPath(files)));
    }

    function at(seqNum) {
        Actions.jumpToVideoPlayTime(seqNum, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
    }

    // What the abort dialog does on "Abort".
    function abort() {
        Actions.dispatch({ type: "abortManualCounter" });
    }

    // A validation of the second rule: counts in three seconds, one of them
    // undone again, then the write of the last change.
    function countSome() {
        var rule = StoreProvider.videoJsonRuleList[1];
        Actions.selectRule(rule);
        Actions.startManualCounter();
        at(3);
        Actions.incManualCounter("in");
        Actions.incManualCounter("in");
        at(5);
        Actions.incManualCounter("out");
        at(7);
        Actions.incManualCounter("in");
        Actions.resetManualCounter();
        at(8);
        Actions.incManualCounter("in");
        clock.advance(1000);
        return rule;
    }

    // ---- tests ----

    // The timers that the program's own clock hands out run and cancel.
    function test_realClockRunsAndCancelsTimers() {
        var real = SessionMiddleware.realClock();
        var ran = [];
        real.setTimeout(20, function () { ran.push("kept"); });
        var cancelled = real.setTimeout(10, function () { ran.push("cancelled"); });
        real.clearTimeout(cancelled);
        tryCompare(ran, "length", 1);
        wait(50);
        compare(ran, ["kept"]);
        verify(Math.abs(real.now() - Date.now()) < 1000);
    }

    function test_startRemovesMonthOldSessions() {
        verify(!SampleFiles.exists(ValidationSession.filePath(staleKey)));
        verify(SampleFiles.exists(ValidationSession.filePath(recentKey)));
    }

    function test_writesAtMostOncePerSecondAndWithinASecond() {
        importFiles([clipA, clipB]);
        var rule = StoreProvider.currentRule;
        clock.advance(5000);
        verify(!SampleFiles.exists(sessionPath()), "no file before a validation");

        // The first change is written at once.
        Actions.startManualCounter();
        var session = readSession();
        compare(session.currentRule, rule);
        compare(session.timelines[rule], { totalIn: 0, totalOut: 0, records: [] });

        // Changes within the second after a write wait for its end, and are
        // then written together.
        clock.advance(200);
        at(2);
        Actions.incManualCounter("in");
        clock.advance(300);
        Actions.incManualCounter("in");
        clock.advance(499);
        compare(readSession().timelines[rule].totalIn, 0);
        clock.advance(1);
        session = readSession();
        compare(session.timelines[rule].totalIn, 2);
        compare(session.lastCountTimestamp, StoreProvider.videoPlayTimestamp - StoreProvider.videoPlayTimestamp % 1000);
        compare(clock.timers.length, 0);

        // After a quiet second the next change is written at once.
        clock.advance(3000);
        Actions.incManualCounter("out");
        compare(readSession().timelines[rule].totalOut, 1);
        compare(readSession().timelines[rule].records,
                chain.state().manualCounterTimelines[rule].records);

        // The wall clock set back an hour right after a write: the next
        // change still reaches the file within a second.
        clock.time -= 3600000;
        Actions.incManualCounter("out");
        compare(readSession().timelines[rule].totalOut, 1);
        clock.advance(1000);
        compare(readSession().timelines[rule].totalOut, 2);
    }

    function test_resumeBringsBackEveryCount() {
        importFiles([clipA, clipB]);
        var rule = countSome();
        var counted = chain.state();
        var csv = CounterMiddleware.convertToCsv(counted);
        var lastCount = counted.videoCurrentTimestamp - counted.videoCurrentTimestamp % 1000;
        var leftover = SampleFiles.read(sessionPath());
        verify(leftover !== "");

        // What a crash leaves behind: the file without the program.
        abort();
        verify(!SampleFiles.exists(sessionPath()), "Abort removes the session");
        compare(ValidationSession.save(key(), leftover), "");

        // The same recordings, chosen in the other order, offer it.
        var opened = chain.resumeDialog.openCount;
        importFiles([clipB, clipA]);
        compare(chain.resumeDialog.openCount, opened + 1);
        compare(StoreProvider.manualCounterStatus, "Null");
        var refreshes = chain.timelineChart.refreshes.length;

        chain.resumeDialog.resume();
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.currentRule, rule);
        compare(chain.timelineChart.refreshes.length, refreshes + 1);
        compare(chain.timelineChart.refreshes[refreshes].rule, rule, "the chart shows the resumed rule");
        compare(StoreProvider.videoStatus, "Paused");
        compare(StoreProvider.videoPlayTimestamp, lastCount);
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        compare(StoreProvider.manualCounterCurrentIn, 1);
        compare(StoreProvider.manualCounterTotalIn, 3);
        compare(StoreProvider.manualCounterTotalOut, 1);
        compare(chain.state().manualCounterTimelines, counted.manualCounterTimelines);
        compare(CounterMiddleware.convertToCsv(chain.state()), csv);

        // Counting goes on into the same file; a second answer does nothing.
        chain.resumeDialog.resume();
        Actions.incManualCounter("out");
        clock.advance(1000);
        compare(readSession().timelines[rule].totalOut, 2);
    }

    function test_discardRemovesTheSession() {
        importFiles([clipA, clipB]);
        countSome();
        var leftover = SampleFiles.read(sessionPath());
        abort();
        compare(ValidationSession.save(key(), leftover), "");

        var opened = chain.resumeDialog.openCount;
        importFiles([clipA, clipB]);
        compare(chain.resumeDialog.openCount, opened + 1);
        chain.resumeDialog.discard();
        verify(!SampleFiles.exists(sessionPath()));
        compare(StoreProvider.manualCounterStatus, "Null");
        compare(StoreProvider.manualCounterTotalIn, 0);
        // Too late to change one's mind.
        chain.resumeDialog.resume();
        compare(StoreProvider.manualCounterStatus, "Null");
    }

    function test_exportKeepsTheSession() {
        importFiles([clipA, clipB]);
        countSome();
        var saved = SampleFiles.read(sessionPath());
        var target = SampleFiles.folder + "/kept.csv";
        DialogDriver.choose([target]);
        Actions.exportCsv();
        chain.questionDialog.answer("exportAnswer");
        verify(SampleFiles.exists(target));
        compare(SampleFiles.read(sessionPath()), saved);
        compare(StoreProvider.manualCounterStatus, "Running");
    }

    function test_changedRecordingsDoNotResume() {
        importFiles([clipA, clipB]);
        countSome();
        var leftover = SampleFiles.read(sessionPath());
        var oldKey = key();
        abort();
        compare(ValidationSession.save(oldKey, leftover), "");

        // Same path and size, another modification time.
        var modified = FileFixtures.modified(clipB);
        verify(FileFixtures.setModified(clipB, modified + 2000));
        verify(key() !== oldKey);
        var opened = chain.resumeDialog.openCount;
        importFiles([clipA, clipB]);
        compare(chain.resumeDialog.openCount, opened);
        compare(StoreProvider.manualCounterStatus, "Null");
        // Back as before: the old session is offered again.
        verify(FileFixtures.setModified(clipB, modified));
        importFiles([clipA, clipB]);
        compare(chain.resumeDialog.openCount, opened + 1);
        chain.resumeDialog.discard();
    }

    // A session text for the imported recordings, changed by `edit`.
    function sessionText(edit) {
        var rule = StoreProvider.videoJsonRuleList[0];
        var second = StoreProvider.videoStartTimestamp - StoreProvider.videoStartTimestamp % 1000 + 2000;
        var timelines = {};
        timelines[rule] = { totalIn: 1, totalOut: 0, records: [{ timestamp: second, "in": 1, out: 0 }] };
        var session = JSON.parse(SessionFile.serialize(ValidationSession.identify([clipA, clipB]).recordings,
                                                       rule, second, timelines));
        if (edit)
            edit(session, rule);
        return JSON.stringify(session);
    }

    function firstSecond() {
        return StoreProvider.videoStartTimestamp - StoreProvider.videoStartTimestamp % 1000;
    }

    function lastSecond() {
        return StoreProvider.videoEndTimestamp - StoreProvider.videoEndTimestamp % 1000;
    }

    // Saves the session text changed by `edit`(session, rule, second of
    // its one count).
    function saveEdited(edit) {
        compare(ValidationSession.save(key(), sessionText(function (s, rule) {
            edit(s, rule, s.timelines[rule].records[0].timestamp);
        })), "");
    }

    function setCount(session, rule, index, count) {
        session.timelines[rule].records[index]["in"] = count;
        session.timelines[rule].totalIn = count;
    }

    // The one count at another second.
    function moveCount(session, rule, second) {
        session.timelines[rule].records[0].timestamp = second;
    }

    function test_unusableSessionGivesAWarningAndANormalImport_data() {
        return [
            { tag: "truncated", warning: /ignored: .* not JSON/,
              write: function (path) { var t = sessionText(); ValidationSession.save(key(), t.slice(0, t.length / 2)); } },
            { tag: "empty", warning: /ignored: .* is empty/,
              write: function (path) { ValidationSession.save(key(), ""); } },
            { tag: "binary", warning: /ignored: .* not JSON/,
              write: function (path) { FileFixtures.copy(clipA, path); } },
            { tag: "oversized", warning: /ignored: .* is too large/,
              write: function (path) {
                  var t = sessionText();
                  ValidationSession.save(key(), t + " ".repeat(16 * 1024 * 1024 + 1 - t.length));
              } },
            { tag: "foreign", warning: /ignored: .* not a validation session/,
              write: function (path) { ValidationSession.save(key(), "{\"format\": \"spreadsheet\", \"rows\": []}"); } },
            { tag: "other recordings", warning: /ignored: .* made for other recordings/,
              write: function (path) {
                  ValidationSession.save(key(), sessionText(function (s) { s.recordings[0].path = "/elsewhere/a.mp4"; }));
              } },
            { tag: "unknown rule", warning: /ignored: .* rules that the recordings do not have/,
              write: function (path) {
                  ValidationSession.save(key(), sessionText(function (s, rule) {
                      s.timelines["Elsewhere@Counting"] = s.timelines[rule];
                  }));
              } },
            { tag: "totals off", warning: /ignored: .* damaged counts.*not the sums/,
              write: function (path) {
                  ValidationSession.save(key(), sessionText(function (s, rule) { s.timelines[rule].totalIn = 5; }));
              } },
            // Values no validation of these recordings can have made.
            { tag: "huge count", warning: /ignored: .* damaged counts.*no whole number from 0 to 2147483647/,
              write: function (path) { saveEdited(function (s, rule, second) { setCount(s, rule, 0, 1e300); }); } },
            { tag: "count past the counters", warning: /ignored: .* damaged counts.*no whole number from 0 to 2147483647/,
              write: function (path) { saveEdited(function (s, rule, second) { setCount(s, rule, 0, 2147483648); }); } },
            { tag: "totals past the counters", warning: /ignored: .* damaged counts.*totals beyond 2147483647/,
              write: function (path) {
                  saveEdited(function (s, rule, second) {
                      var records = s.timelines[rule].records;
                      records.push({ timestamp: second + 1000, "in": 2147483647, out: 0 });
                      s.timelines[rule].totalIn = 1 + 2147483647;
                  });
              } },
            { tag: "count before the video", warning: /ignored: .* a count at a second outside the video/,
              write: function (path) { saveEdited(function (s, rule, second) { moveCount(s, rule, firstSecond() - 1000); }); } },
            { tag: "count after the video", warning: /ignored: .* a count at a second outside the video/,
              write: function (path) { saveEdited(function (s, rule, second) { moveCount(s, rule, lastSecond() + 1000); }); } },
            { tag: "count between the files", warning: /ignored: .* a count at a second outside the video/,
              write: function (path) {
                  // a.mp4 ends at 10:00:10, b.mp4 starts at 10:00:20.
                  saveEdited(function (s, rule, second) { moveCount(s, rule, Date.UTC(2017, 6, 18, 10, 0, 15)); });
              } },
            { tag: "a million seconds later", warning: /ignored: .* a count at a second outside the video/,
              write: function (path) { saveEdited(function (s, rule, second) { moveCount(s, rule, second + 1e9); }); } },
            { tag: "last count outside", warning: /ignored: .* the last count at a second outside the video/,
              write: function (path) {
                  saveEdited(function (s, rule, second) { s.lastCountTimestamp = lastSecond() + 60000; });
              } },
            // Not a file to read at all: the import must not wait on it.
            { tag: "fifo", warning: /ignored: .* is not a regular file/,
              write: function (path) { FileFixtures.remove(path); verify(FileFixtures.makeFifo(path)); } }
        ];
    }

    function test_unusableSessionGivesAWarningAndANormalImport(data) {
        importFiles([clipA, clipB]);
        data.write(sessionPath());
        verify(SampleFiles.exists(sessionPath()));

        var opened = chain.resumeDialog.openCount;
        ignoreWarning(data.warning);
        importFiles([clipA, clipB]);
        compare(chain.resumeDialog.openCount, opened);
        compare(StoreProvider.videoJsonRuleList.length, 2);
        compare(StoreProvider.manualCounterStatus, "Null");

        // A new validation replaces the bad file with a good one.
        Actions.startManualCounter();
        at(2);
        Actions.incManualCounter("in");
        clock.advance(1000);
        compare(readSession().timelines[StoreProvider.currentRule].totalIn, 1);
        abort();
    }

    // A folder in the session file's place: no write can succeed. The user
    // is told once per run of failures, again after a write succeeded, and
    // again in the next validation.
    function test_failedWritesAreShownOnce() {
        importFiles([clipA, clipB]);
        var path = sessionPath();
        FileFixtures.remove(path);
        verify(FileFixtures.makeFolder(path));
        try {
            var dialog = chain.errorDialog;
            var opened = dialog.openCount;

            ignoreWarning(/Validation session not saved: Cannot save .*: Is a folder/);
            Actions.startManualCounter();
            clock.advance(1000);
            compare(dialog.openCount, opened + 1);
            compare(dialog.title, "Counts Not Saved");
            compare(dialog.message, "The manual counts are not being saved (Is a folder). "
                                    + "Export them before closing the program.");
            ignoreWarning(/Validation session not saved/);
            at(2);
            Actions.incManualCounter("in");
            clock.advance(1000);
            compare(dialog.openCount, opened + 1);

            verify(FileFixtures.removeFolder(path));
            Actions.incManualCounter("in");
            clock.advance(1000);
            compare(readSession().timelines[StoreProvider.currentRule].totalIn, 2);
            FileFixtures.remove(path);
            verify(FileFixtures.makeFolder(path));
            ignoreWarning(/Validation session not saved/);
            Actions.incManualCounter("out");
            clock.advance(1000);
            compare(dialog.openCount, opened + 2);

            abort();
            ignoreWarning(/Validation session not saved/);
            Actions.startManualCounter();
            clock.advance(1000);
            compare(dialog.openCount, opened + 3);
            abort();
        } finally {
            FileFixtures.removeFolder(path);
        }
    }

    function test_recordsMustBeAscendingWholeSecondsWithCounts_data() {
        return [
            { tag: "valid", records: [[2000, 1, 0], [3000, 0, 2]], valid: true },
            { tag: "zeroed record kept", records: [[2000, 0, 0]], valid: true },
            { tag: "not ascending", records: [[3000, 1, 0], [2000, 1, 0]], valid: false },
            { tag: "same second twice", records: [[2000, 1, 0], [2000, 1, 0]], valid: false },
            { tag: "not a whole second", records: [[2500, 1, 0]], valid: false },
            { tag: "negative count", records: [[2000, -1, 0]], valid: false },
            { tag: "fraction", records: [[2000, 0.5, 0]], valid: false },
            { tag: "text count", records: [[2000, "1", 0]], valid: false }
        ];
    }

    function test_recordsMustBeAscendingWholeSecondsWithCounts(data) {
        var recordings = [{ path: "/v/a.mp4", size: 10, modified: 5 }];
        var records = data.records.map(function (r) { return { timestamp: r[0], "in": r[1], out: r[2] }; });
        var totalIn = 0;
        var totalOut = 0;
        records.forEach(function (r) { totalIn += Number(r["in"]); totalOut += Number(r.out); });
        var text = SessionFile.serialize(recordings, "R@Counting", 2000,
                                         { "R@Counting": { totalIn: totalIn, totalOut: totalOut, records: records } });
        // The seconds 0 to 10 of the epoch make the video.
        var seqNumTable = { seqCount: 11, ranges: [{ startTimestamp: 0, endTimestamp: 10000,
                                                     startSeq: 0, endSeq: 10, jsonRules: "" }] };
        var parsed = SessionFile.parse(text, recordings, ["R@Counting"], seqNumTable);
        compare(parsed.error === undefined, data.valid, parsed.error);
        if (data.valid)
            compare(parsed.timelines["R@Counting"].records, records);
    }
}
