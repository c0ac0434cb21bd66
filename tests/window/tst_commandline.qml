import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// `countproof FIRST SECOND`: the recordings are imported at start without a
// file dialog; the window shows the first one's title and first frame.
TestCase {
    name: "CommandLine"
    when: program.ready

    readonly property double start: Date.UTC(2017, 6, 18, 10, 0, 0, 400)

    ProgramWindow {
        id: program
        startupFiles: [
            SampleFiles.generate("first.mp4", ["--duration", "2", "--fps", "5", "--size", "320x240",
                                               "--start", "2017-07-18T10:00:00.400Z", "--people", "2"]),
            SampleFiles.generate("second.mp4", ["--duration", "2", "--fps", "5", "--size", "320x240",
                                                "--start", "2017-07-18T11:00:00Z"])
        ]
    }

    function test_importsWithoutADialog() {
        verify(program.startupFiles.every(function (path) { return path !== ""; }));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(StoreProvider.videoTitle, "first.mp4");
        tryCompare(StoreProvider, "videoCurrentTimestamp", start, 10000);
        compare(DialogDriver.handled.length, 0);
        compare(program.panel.dialogs.importErrorDialog.visible, false);
        // Both play as one video: seconds :00 to :02 of the first, then :00
        // and :01 of the second.
        compare(StoreProvider.videoTimelineSeqCount, 5);
        waitForRendering(program.window.contentItem);
        program.shot("window-command-line");
    }
}
