import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Where the platform has no playback cell (ObjectStore.viewCell null) every
// flow of the video stage still changes the state, only without cell calls.
TestCase {
    name: "VideoWithoutCell"
    when: windowShown

    StoreChain { id: chain; viewCell: null }

    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)
    readonly property double startSecond: Date.UTC(2017, 6, 18, 10, 0, 0)

    function initTestCase() {
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "10", "--fps", "5", "--size", "160x120",
                                                     "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        chain.build();
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
    }

    function test_flowsRunWithoutTheCell() {
        compare(StoreProvider.videoLoading, false);
        compare(chain.timelineChart.refreshes.length, 1);

        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Paused");

        Actions.jumpToVideoPlayTime(5);
        compare(StoreProvider.videoPlayTimestamp, startSecond + 5000);
        compare(StoreProvider.videoOverlayVisible, true);

        // No frame is ever presented, so the steps keep adding up.
        Actions.jumpToVideoPlayTimeByOffset(1000);
        Actions.jumpToVideoPlayTimeByOffset(1000);
        compare(StoreProvider.videoPlayTimestamp, startSecond + 2000);

        Actions.playPauseVideo();
        Actions.clearManualCounter();
        compare(StoreProvider.videoStatus, "Paused");

        Actions.clearManualCounter();
        compare(StoreProvider.videoPlayTimestamp, start);
        compare(chain.cell.calls, []);
    }
}
