import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// A sampled audit through the application's store chain with a stand-in
// playback cell, on a generated recording: the cell goes to each clip,
// seeks stay inside it, its end pauses the cell, and the clips' counts make
// the result.
TestCase {
    name: "AuditMiddleware"
    when: windowShown

    StoreChain { id: chain }

    function initTestCase() {
        // Ten minutes, someone every 5 s.
        var path = SampleFiles.generate("audited.mp4", ["--duration", "600", "--fps", "1", "--size", "64x48",
                                                        "--preset", "ultrafast", "--people", "120",
                                                        "--start", "2017-07-18T10:00:00.000Z"]);
        verify(path !== "");
        chain.build();
        DialogDriver.choose([path]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(StoreProvider.currentRule, "Door@Counting");
    }

    function test_audit_drives_the_cell() {
        chain.cell.clearCalls();
        Actions.startAudit(undefined, 180, 60, 2024);
        var state = chain.state();
        compare(state.auditError, "");
        compare(state.auditStatus, "Running");
        compare(StoreProvider.manualCounterStatus, "Running");
        var clips = state.auditDraw.clips;
        compare(clips.length, 3);
        compare(chain.cell.calls, ["Stop", "Play", "Pause", "NextFrame"]);
        compare(chain.cell.playStarts, [clips[0].startTimestamp]);

        for (var i = 0; i < clips.length; i++) {
            var clip = clips[i];
            chain.cell.present(clip.startTimestamp);
            // A seek far off lands on the clip's edge.
            Actions.jumpToVideoPlayTime(0);
            compare(StoreProvider.videoPlayTimestamp, clip.startTimestamp);
            Actions.jumpToVideoPlayTime(599);
            compare(StoreProvider.videoPlayTimestamp, clip.endTimestamp);

            chain.cell.clearCalls();
            Actions.playPauseVideo();
            compare(StoreProvider.videoStatus, "Playing");
            chain.cell.present(clip.startTimestamp + 10000);
            Actions.incManualCounter("in");
            Actions.incManualCounter("out");
            chain.cell.present(clip.endTimestamp);
            compare(chain.cell.calls, ["Play"]);
            // The first frame past the clip pauses the cell.
            chain.cell.present(clip.endTimestamp + 1000);
            compare(chain.cell.calls, ["Play", "Pause"]);
            compare(StoreProvider.videoStatus, "Paused");

            chain.cell.clearCalls();
            Actions.nextAuditClip();
            state = chain.state();
            compare(state.auditClipCounts[i], { "in": 1, out: 1 });
            if (i + 1 < clips.length) {
                compare(chain.cell.calls, ["Stop", "Play", "Pause", "NextFrame"]);
                compare(chain.cell.playStarts, [clips[i + 1].startTimestamp]);
            } else {
                compare(chain.cell.calls, [], "the last clip leaves the cell where it is");
            }
        }
        compare(state.auditStatus, "Done");
        compare([state.auditResult.manualIn, state.auditResult.manualOut], [3, 3]);
        verify(state.auditResult.cameraIn + state.auditResult.cameraOut > 0);
    }
}
