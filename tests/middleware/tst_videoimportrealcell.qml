import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Imports that go wrong, through the real import service, recording store
// and playback cell: whatever a batch holds, the video on screen stays the
// one the state describes and plays to its end.
TestCase {
    name: "VideoImportRealCell"
    when: windowShown

    MainViewCell { id: holder }
    StoreChain { id: chain; viewCell: holder.viewcell }

    // 10 frames a second for 3 s: the last frame is at 10:00:03.300.
    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)
    readonly property double end: start + 2900
    readonly property double otherStart: Date.UTC(2017, 6, 20, 8, 0, 0, 0)

    property string clip: ""
    property string other: ""
    property string broken: ""

    function generate(name, args) {
        var path = SampleFiles.generate(name, ["--fps", "10", "--size", "64x48", "--preset", "ultrafast"]
                                        .concat(args));
        verify(path !== "", name);
        return path;
    }

    function initTestCase() {
        verify(holder.viewcell !== null);
        clip = generate("clip.mp4", ["--duration", "3", "--start", "2017-07-18T10:00:00.400Z"]);
        other = generate("other.mp4", ["--duration", "2", "--start", "2017-07-20T08:00:00.000Z"]);
        broken = SampleFiles.write("broken.mp4", "not a camera recording");
        chain.build();
    }

    function init() {
        DialogDriver.reset();
    }

    // Runs an import through the file dialog to its end.
    function importFiles(files) {
        DialogDriver.choose(files);
        Actions.importVideoFiles();
        compare(DialogDriver.pendingAnswers, 0);
        tryCompare(StoreProvider, "videoLoading", false, 30000);
    }

    // The clip imported and its first frame shown, paused.
    function showClip() {
        importFiles([clip]);
        compare(StoreProvider.videoStatus, "Ready");
        compare(StoreProvider.videoTitle, "clip.mp4");
        tryCompare(StoreProvider, "videoCurrentTimestamp", start, 10000);
        compare(holder.viewcell.playState, 2);
    }

    // What the store lists: its day files and their media rows.
    function storeContent() {
        var relayPath = StoreProvider.videoRelayPath;
        return StoreProbe.files(relayPath).map(function (file) {
            return [file, StoreProbe.query(relayPath + "/" + file,
                                           "SELECT mfserial, pathname, startrecordtime FROM mediafilediskmap")];
        });
    }

    function playToTheEnd() {
        Actions.playPauseVideo();
        compare(StoreProvider.videoStatus, "Playing");
        tryCompare(StoreProvider, "videoStatus", "Stopped", 30000);
        verify(Math.abs(StoreProvider.videoCurrentTimestamp - end) <= 1000,
               String(StoreProvider.videoCurrentTimestamp - end));
    }

    // A refused batch must not take the store from under the video that
    // stays on screen.
    function expectRefused(files) {
        showClip();
        var listed = storeContent();
        compare(listed.length, 1);
        var opened = chain.importErrorDialog.openCount;
        importFiles(files);
        compare(chain.importErrorDialog.openCount, opened + 1);
        compare(StoreProvider.videoTitle, "clip.mp4");
        compare(storeContent(), listed);
        playToTheEnd();
    }

    // Play or a step pressed while the next video loads: the old video must
    // not play or step under the new one's state and move it to the old
    // video's times.
    function test_pressesWhileLoading_data() {
        return [
            { tag: "play", press: function () { Actions.playPauseVideo(); }, ignored: true },
            { tag: "step", press: function () { Actions.jumpToVideoPlayTimeByOffset(1000); }, ignored: false },
        ];
    }

    function test_pressesWhileLoading(data) {
        showClip();
        DialogDriver.choose([other]);
        Actions.importVideoFiles();
        verify(StoreProvider.videoLoading);
        var status = StoreProvider.videoStatus;
        data.press();
        if (data.ignored) {
            compare(StoreProvider.videoStatus, status);
            compare(holder.viewcell.playState, 1);
        }
        tryCompare(StoreProvider, "videoLoading", false, 30000);
        compare(StoreProvider.videoTitle, "other.mp4");
        tryCompare(StoreProvider, "videoCurrentTimestamp", otherStart, 10000);
        compare(holder.viewcell.playState, 2);
        wait(300);
        compare(StoreProvider.videoCurrentTimestamp, otherStart);
        compare(holder.viewcell.cameraTime, otherStart);
    }

    function test_refusedBatchKeepsTheVideoPlayable() {
        expectRefused([other, broken]);
    }

    // Samples that count 2147483647 people each: the totals must not wrap.
    function test_countsBeyondThirtyTwoBits() {
        var truthFile = SampleFiles.folder + "/crowd.csv";
        var crowd = generate("crowd.mp4", ["--duration", "10", "--people", "6", "--miss-rate", "0",
                                           "--double-rate", "0", "--count-scale", "2147483647",
                                           "--start", "2017-07-22T08:00:00.000Z", "--truth", truthFile]);
        var sumIn = 0, sumOut = 0;
        SampleFiles.read(truthFile).trim().split("\n").slice(1).forEach(function (line) {
            var f = line.split(",");
            sumIn += Number(f[1]);
            sumOut += Number(f[2]);
        });
        verify(sumIn + sumOut > 1, "people cross the door");
        importFiles([crowd]);
        compare(StoreProvider.videoTitle, "crowd.mp4");
        compare(StoreProvider.currentRule, "Door@Counting");
        compare([chain.state().counterTotalIn, chain.state().counterTotalOut],
                [sumIn * 2147483647, sumOut * 2147483647]);
        compare([StoreProvider.counterTotalIn, StoreProvider.counterTotalOut],
                [sumIn * 2147483647, sumOut * 2147483647]);
    }

    // Cameras that write progressively put the sample tables first; cut
    // short, such a file still opens, but its tables point past its end.
    function test_cutShortRecordingIsRefused() {
        var whole = generate("progressive.mp4", ["--duration", "10", "--moov-first",
                                                 "--start", "2017-07-21T08:00:00.000Z"]);
        importFiles([whole]);
        compare(StoreProvider.videoTitle, "progressive.mp4");
        compare(StoreProvider.videoEndTimestamp, Date.UTC(2017, 6, 21, 8, 0, 9, 900));
        expectRefused([SampleFiles.cutShort("cut.mp4", whole, 0.5)]);
    }
}
