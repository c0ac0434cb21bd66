import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The video stage with a stand-in playback cell, the real import service on
// generated recordings and Qt's own file dialogs answered by DialogDriver.
TestCase {
    name: "VideoMiddleware"
    when: windowShown

    StoreChain { id: chain }

    // 2017-07-18T10:00:00.400Z; 5 frames a second for 10 s, so the last
    // frame is at 10:00:10.200 and the video has the seconds 0 to 10.
    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)
    readonly property double startSecond: Date.UTC(2017, 6, 18, 10, 0, 0)
    readonly property double end: start + 9800
    readonly property double endSecond: startSecond + 10000

    property string clip: ""
    property string other: ""
    property string damaged: ""

    // What the first import did, for test_importShowsTheFirstFramePaused.
    property var importCalls: []
    property var importPlayStarts: []
    property var loadingChanges: []

    Connections {
        target: StoreProvider
        function onVideoLoadingChanged() { loadingChanges.push(StoreProvider.videoLoading); }
    }

    function generate(name, startIso) {
        var path = SampleFiles.generate(name, ["--duration", "10", "--fps", "5", "--size", "160x120",
                                               "--start", startIso, "--people", "4", "--flow-path"]);
        verify(path !== "", "recording " + name);
        return path;
    }

    // Imports through the file dialog and waits for the import job.
    function importFiles(files) {
        DialogDriver.choose(files);
        Actions.importVideoFiles();
        compare(DialogDriver.pendingAnswers, 0);
        tryCompare(StoreProvider, "videoLoading", false, 20000);
    }

    function initTestCase() {
        clip = generate("clip.mp4", "2017-07-18T10:00:00.400Z");
        other = generate("other.mp4", "2017-07-18T11:00:00.000Z");
        damaged = SampleFiles.write("damaged.mp4", "not a recording");
        chain.build();
        importFiles([clip]);
        compare(StoreProvider.videoStatus, "Ready");
        importCalls = chain.cell.calls;
        importPlayStarts = chain.cell.playStarts;
    }

    function init() {
        DialogDriver.reset();
        chain.cell.clearCalls();
    }

    function cleanup() {
        compare(DialogDriver.pendingAnswers, 0, "every queued dialog answer was used");
    }

    // Shows second `seqNum` paused, as after a click on the chart, and lets
    // the cell present that frame.
    function showPaused(seqNum) {
        if (StoreProvider.videoStatus === "Playing")
            Actions.playPauseVideo();
        Actions.jumpToVideoPlayTime(seqNum, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        chain.cell.clearCalls();
    }

    function test_importShowsTheFirstFramePaused() {
        // Stopped before the import, and again before the first frame of the
        // new video is shown.
        compare(importCalls, ["Stop", "Stop", "Play", "Pause", "NextFrame"]);
        compare(importPlayStarts, [start]);
        compare(loadingChanges, [true, false]);
        compare(StoreProvider.videoTitle, "clip.mp4");
        compare(StoreProvider.videoStartTimestamp, start);
        compare(StoreProvider.videoEndTimestamp, end);
        compare(StoreProvider.videoTimelineSeqCount, 11);
        compare(chain.settings.lastOpenVideoFolder, SampleFiles.folder);
        var refresh = chain.timelineChart.refreshes[0];
        compare(refresh.rule, StoreProvider.videoJsonRuleList[0]);
        verify(refresh.records.length > 0);
    }

    function test_framePresentedMovesThePosition() {
        showPaused(3);
        var t = startSecond + 4200;
        chain.cell.present(t);
        compare(StoreProvider.videoCurrentTimestamp, t);
        compare(StoreProvider.videoCurrentLocaleText, VideoImporter.formatDateTime(t));
        compare(StoreProvider.videoCurrentSeqNum, 4);
        compare(chain.cell.calls, []);
    }

    function test_quickStepsAddUpFromTheSameBase() {
        showPaused(2);
        var base = startSecond + 2000;
        var overlay = [];
        var onOverlay = function () { overlay.push(StoreProvider.videoOverlayVisible); };
        StoreProvider.videoOverlayVisibleChanged.connect(onOverlay);
        var positions = [];
        for (var i = 0; i < 5; i++) {
            Actions.jumpToVideoPlayTimeByOffset(1000);
            positions.push(StoreProvider.videoPlayTimestamp);
        }
        StoreProvider.videoOverlayVisibleChanged.disconnect(onOverlay);
        // The fifth step finds four pending and is dropped.
        compare(positions, [base + 1000, base + 2000, base + 3000, base + 4000, base + 4000]);
        compare(chain.cell.playStarts, [base + 1000, base + 2000, base + 3000, base + 4000]);
        var oneSeek = ["Stop", "Play", "Pause", "NextFrame"];
        compare(chain.cell.calls, oneSeek.concat(oneSeek, oneSeek, oneSeek));
        compare(overlay, [false, true, false, true, false, true, false, true]);
        compare(StoreProvider.videoStatus, "Paused");

        // A presented frame answers the pending steps: the next one starts
        // from the frame shown.
        chain.cell.present(base + 4000);
        Actions.jumpToVideoPlayTimeByOffset(-3000);
        compare(StoreProvider.videoPlayTimestamp, base + 1000);
    }

    function test_stepRightInTheEndSecondDoesNothing() {
        showPaused(10);
        compare(StoreProvider.videoStatus, "Stopped");
        var before = chain.state();
        Actions.jumpToVideoPlayTimeByOffset(1000);
        Actions.jumpToVideoPlayTimeByOffset(3000);
        verify(chain.state() === before);
        compare(chain.cell.calls, []);
    }

    // A step that changes nothing leaves no pending step behind: four steps
    // right still fit, and they count from the start.
    function test_stepLeftAtTheStartDoesNotGrowTheQueue() {
        showPaused(0);
        compare(StoreProvider.videoPlayTimestamp, start);
        Actions.jumpToVideoPlayTimeByOffset(-1000);
        Actions.jumpToVideoPlayTimeByOffset(-3000);
        compare(StoreProvider.videoPlayTimestamp, start);
        var positions = [];
        for (var i = 0; i < 4; i++) {
            Actions.jumpToVideoPlayTimeByOffset(1000);
            positions.push(StoreProvider.videoPlayTimestamp);
        }
        compare(positions, [startSecond + 1000, startSecond + 2000, startSecond + 3000, startSecond + 4000]);
    }

    function test_cellStoppingByItself_data() {
        return [
            { tag: "800 ms before the end", at: end - 800, status: "Stopped" },
            { tag: "at the end", at: end, status: "Stopped" },
            { tag: "2 s before the end", at: end - 2000, status: "Playing" },
            { tag: "in the middle", at: start + 4000, status: "Playing" }
        ];
    }

    function test_cellStoppingByItself(data) {
        showPaused(5);
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        chain.cell.stopByItselfAt(data.at);
        compare(StoreProvider.videoStatus, data.status);
        if (data.status === "Stopped")
            compare(StoreProvider.videoCurrentTimestamp, data.at);
    }

    // Near the end the cell reports the Stop() of a seek as a stop; that is
    // not the end of the video.
    function test_ownStopNearTheEndIsNotTheEnd() {
        showPaused(9);
        chain.cell.present(end - 500);
        Actions.jumpToVideoPlayTimeByOffset(-1000);
        compare(StoreProvider.videoStatus, "Paused");
        compare(StoreProvider.videoPlayTimestamp, endSecond - 2000);
    }

    function test_playPause() {
        showPaused(4);
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Paused");
        compare(chain.cell.calls, ["Play", "Pause"]);
    }

    function test_playAfterASeekToTheEndStartsOver() {
        showPaused(10);
        compare(StoreProvider.videoStatus, "Stopped");
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        compare(StoreProvider.videoPlayTimestamp, start);
        compare(chain.cell.calls, ["Stop", "Play"]);
        compare(chain.cell.playStarts, [start]);
    }

    function test_seekWhilePlayingKeepsPlaying() {
        showPaused(2);
        Actions.playPauseVideo();
        chain.cell.clearCalls();
        Actions.jumpToVideoPlayTime(6);
        compare(StoreProvider.videoStatus, "Playing");
        compare(chain.cell.calls, ["Stop", "Play"]);
        compare(chain.cell.playStarts, [startSecond + 6000]);
        compare(StoreProvider.videoOverlayVisible, true);
    }

    function test_clearManualCounter_data() {
        return [
            { tag: "while playing it pauses", playing: true, calls: ["Pause"], status: "Paused" },
            { tag: "otherwise it rewinds", playing: false, calls: ["Stop", "Play", "Pause", "NextFrame"],
              status: "Paused" }
        ];
    }

    function test_clearManualCounter(data) {
        showPaused(3);
        if (data.playing)
            Actions.playPauseVideo();
        var position = StoreProvider.videoPlayTimestamp;
        Actions.startManualCounter();
        Actions.incManualCounter("in");
        chain.cell.clearCalls();
        Actions.clearManualCounter();
        compare(chain.cell.calls, data.calls);
        compare(StoreProvider.videoStatus, data.status);
        compare(StoreProvider.videoPlayTimestamp, data.playing ? position : start);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 0);
        Actions.dispatch({ type: "abortManualCounter" });
    }

    function test_selectRuleRedrawsTheChartAfterTheState() {
        var rules = StoreProvider.videoJsonRuleList;
        compare(rules.length, 2);
        for (var i = rules.length - 1; i >= 0; i--) {
            Actions.selectRule(rules[i]);
            var refresh = chain.timelineChart.refreshes[chain.timelineChart.refreshes.length - 1];
            compare(refresh.rule, rules[i]);
            verify(refresh.records === StoreProvider.timelineRecords);
        }
    }

    function test_cancelledImportOnlyPauses() {
        showPaused(2);
        Actions.playPauseVideo();
        chain.cell.clearCalls();
        var loading = loadingChanges.length;
        DialogDriver.cancelNext();
        Actions.importVideoFiles();
        compare(StoreProvider.videoStatus, "Paused");
        compare(chain.cell.calls, ["Pause"]);
        compare(loadingChanges.length, loading);
        compare(StoreProvider.videoTitle, "clip.mp4");
    }

    // A canceled import gives back the video that played: the cell shows
    // its frame again and plays on; the canceled jobs' end changes nothing.
    // Quitting cancels an import too.
    function test_canceledImportPlaysThePreviousVideoOn_data() {
        return [
            { tag: "cancel", end: function () { Actions.cancelImport(); }, quits: 0 },
            { tag: "quit", end: function () { Actions.quitApp(); }, quits: 1 }
        ];
    }
    function test_canceledImportPlaysThePreviousVideoOn(data) {
        showPaused(4);
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        var before = chain.state();
        var files = [];
        for (var i = 0; i < 40; i++)
            files.push(other);
        chain.cell.clearCalls();
        var quits = QuitProbe.quitCount;
        var errors = chain.importErrorDialog.openCount;
        loadingChanges = [];
        Actions.importVideoFiles(files);
        compare(StoreProvider.videoLoading, true);
        data.end();
        compare(QuitProbe.quitCount, quits + data.quits);
        compare(StoreProvider.videoLoading, false);
        if (data.quits === 0) {
            // Paused and stopped for the import, then the frame at the
            // position shown again and played.
            compare(chain.cell.calls, ["Pause", "Stop", "Stop", "Play", "Pause", "NextFrame", "Play"]);
            compare(StoreProvider.videoStatus, "Playing");
        }
        wait(2000);
        compare(loadingChanges, [true, false]);
        var after = chain.state();
        ["videoTitle", "videoStartTimestamp", "videoEndTimestamp", "videoTimelines",
         "videoSeqNumTable", "currentRule"].forEach(function (key) {
            verify(after[key] === before[key], key);
        });
        compare(chain.importErrorDialog.openCount, errors);
        if (StoreProvider.videoStatus === "Playing")
            Actions.playPauseVideo();
    }

    function test_damagedBatchKeepsThePreviousVideo() {
        showPaused(4);
        var before = chain.state();
        var opened = chain.importErrorDialog.openCount;
        loadingChanges = [];
        importFiles([other, damaged]);
        compare(chain.importErrorDialog.openCount, opened + 1);
        compare(loadingChanges, [true, false]);
        // Stopped for the import, then the previous frame shown again.
        compare(chain.cell.calls, ["Stop", "Stop", "Play", "Pause", "NextFrame"]);
        // The dialog started in the folder of the last import.
        compare(DialogDriver.handled[0].directory, SampleFiles.folder);
        var after = chain.state();
        ["videoTitle", "videoStartTimestamp", "videoEndTimestamp", "videoPlayTimestamp",
         "videoCurrentTimestamp", "videoTimelines", "videoSeqNumTable", "currentRule",
         "videoStatus"].forEach(function (key) {
            verify(after[key] === before[key], key);
        });
        compare(StoreProvider.videoTitle, "clip.mp4");
    }

    // A frame step pauses where the video is and steps the cell; at the end
    // (stopped) only back.
    function test_frameStep_data() {
        return [
            { tag: "next while paused", from: "Paused", ops: "next", calls: ["NextFrame"],
              status: "Paused" },
            { tag: "previous while paused", from: "Paused", ops: "previous", calls: ["PreviousFrame"],
              status: "Paused" },
            { tag: "next while playing", from: "Playing", ops: "next", calls: ["Pause", "NextFrame"],
              status: "Paused" },
            { tag: "previous at the end", from: "Stopped", ops: "previous", calls: ["PreviousFrame"],
              status: "Paused" },
            { tag: "next at the end", from: "Stopped", ops: "next", calls: [], status: "Stopped" }
        ];
    }
    function test_frameStep(data) {
        showPaused(data.from === "Stopped" ? 10 : 3);
        if (data.from === "Playing") {
            Actions.playPauseVideo();
            chain.cell.clearCalls();
        }
        compare(StoreProvider.videoStatus, data.from);
        Actions.stepVideoFrame(data.ops);
        compare(chain.cell.calls, data.calls);
        compare(StoreProvider.videoStatus, data.status);
    }
}
