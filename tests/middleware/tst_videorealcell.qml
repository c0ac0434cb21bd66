import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The video stage driving the real playback cell of the program's holder:
// the imported recording's first frame appears paused, playing to the end
// ends in "Stopped", a step shows its frame.
TestCase {
    name: "VideoRealCell"
    when: windowShown

    MainViewCell { id: holder }
    StoreChain { id: chain; viewCell: holder.viewcell }

    // 10 frames a second for 3 s: the last frame is at 10:00:03.300.
    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)
    readonly property double end: start + 2900

    function initTestCase() {
        verify(holder.viewcell !== null);
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "3", "--fps", "10", "--size", "64x48",
                                                     "--preset", "ultrafast",
                                                     "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        chain.build();
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
    }

    // One road, in order: each part starts where the one before ended.
    function test_importPlayStepAndStartOver() {
        // The import shows the first frame, paused.
        tryCompare(StoreProvider, "videoCurrentTimestamp", start, 10000);
        compare(holder.viewcell.playState, 2);
        compare(StoreProvider.videoStatus, "Ready");

        // Playing to the end: the cell stops there and the state follows.
        Actions.changeVideoPlaySpeed("inc");
        Actions.changeVideoPlaySpeed("inc");
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        tryCompare(StoreProvider, "videoStatus", "Stopped", 20000);
        verify(Math.abs(StoreProvider.videoCurrentTimestamp - end) <= 1000);

        // A step back shows the frame of that second, paused.
        Actions.jumpToVideoPlayTimeByOffset(-1000);
        compare(StoreProvider.videoStatus, "Paused");
        var second = StoreProvider.videoPlayTimestamp;
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === second;
        }, 10000);
        compare(holder.viewcell.playState, 2);

        // After a seek to the end second, play starts over.
        Actions.jumpToVideoPlayTime(StoreProvider.videoTimelineSeqCount - 1);
        compare(StoreProvider.videoStatus, "Stopped");
        Actions.changeVideoPlaySpeed("dec");
        Actions.changeVideoPlaySpeed("dec");
        Actions.playPauseVideo();
        compare(StoreProvider.videoPlayTimestamp, start);
        tryVerify(function () { return StoreProvider.videoCurrentTimestamp < start + 1000; }, 10000);
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Paused");
    }
}
