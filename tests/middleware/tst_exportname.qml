import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The name that the export's save dialog proposes is one file name in the
// default export folder, whatever characters the video's title and the
// rule's name hold.
TestCase {
    name: "ExportName"
    when: windowShown

    StoreChain { id: chain }

    property string clip: ""

    function initTestCase() {
        clip = SampleFiles.generate("clip.mp4", ["--duration", "2", "--fps", "5", "--size", "64x48",
                                                 "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        chain.build();
    }

    function init() {
        DialogDriver.reset();
    }

    function test_separatorsBecomeUnderscores_data() {
        return [
            { tag: "rule with separators", file: "door.mp4", rule: "In/Out\\Door:A",
              proposed: "door.mp4-In_Out_Door_A@Counting.csv" },
            { tag: "title with separators and a tab", file: "cam\\1:\tB.mp4", rule: "Door",
              proposed: "cam_1__B.mp4-Door@Counting.csv" },
        ];
    }

    function test_separatorsBecomeUnderscores(data) {
        var recording = SampleFiles.renameRule(data.file, clip, "Door", data.rule);
        verify(recording !== "");
        DialogDriver.choose([recording]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(StoreProvider.currentRule, data.rule + "@Counting");

        DialogDriver.cancelNext();
        Actions.exportCsv();
        var dialog = DialogDriver.handled[1];
        compare(dialog.save, true);
        compare(dialog.fileName, data.proposed);
        compare(dialog.directory, File.prepareDefaultExportFolder());
    }
}
