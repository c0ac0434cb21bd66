import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The CSV export of an imported video: the save dialog proposes
// "<title>-<rule>.csv" in the default export folder, and the chosen file
// gets the CSV of the current rule.
TestCase {
    name: "Export"
    when: windowShown

    StoreChain { id: chain }

    function initTestCase() {
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "10", "--fps", "5", "--size", "160x120",
                                                     "--start", "2017-07-18T10:00:00.400Z",
                                                     "--people", "4", "--flow-path"]);
        verify(clip !== "");
        chain.build();
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(StoreProvider.videoJsonRuleList.length, 2);
    }

    function init() {
        DialogDriver.reset();
    }

    function test_exportWritesTheCurrentRule_data() {
        return StoreProvider.videoJsonRuleList.map(function (rule) {
            return { tag: rule, rule: rule };
        });
    }

    function countAt(second, ops) {
        Actions.jumpToVideoPlayTime(second, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        Actions.incManualCounter(ops);
    }

    function test_exportWritesTheCurrentRule(data) {
        Actions.selectRule(data.rule);
        // A validation with manual counts at seconds 3, 5 and 7.
        Actions.startManualCounter();
        countAt(3, "in");
        countAt(5, "out");
        countAt(7, "in");

        var target = SampleFiles.folder + "/result " + data.rule + ".csv";
        DialogDriver.choose([target]);
        Actions.exportCsv();
        // Counted up to second 7 of the clip: the export asks first.
        compare(chain.questionDialog.last().title, "Export");
        compare(DialogDriver.handled.length, 0);
        chain.questionDialog.answer("exportAnswer");
        // Then it tells where the file went.
        compare(chain.questionDialog.last().message, "Saved to " + target);

        var dialog = DialogDriver.handled[0];
        compare(dialog.title, "Export File Name");
        compare(dialog.fileName, "clip.mp4-" + data.rule + ".csv");
        compare(dialog.directory, File.prepareDefaultExportFolder());

        // The generated clip's camera counts both rules alike: in at 10:00:06,
        // in and out at 10:00:07, in at 10:00:08. Times in the test's zone, UTC.
        // Accuracy 1 - (|3 - 2| + |1 - 1|) / (2 + 1).
        var text = SampleFiles.read(target);
        compare(text.split("\n"), [
            "Current Time,Camera In,Camera Out,Manual In,Manual Out",
            "\"2017-07-18T10:00:03\",0,0,1,0",
            "\"2017-07-18T10:00:05\",0,0,0,1",
            "\"2017-07-18T10:00:06\",1,0,0,0",
            "\"2017-07-18T10:00:07\",1,1,1,0",
            "\"2017-07-18T10:00:08\",1,0,0,0",
            "Total,3,1,2,1",
            " ",
            "Camera Accuracy Rate,,,,66.67%"]);

        // Exporting changes nothing; the validation goes on.
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 2);
        Actions.dispatch({ type: "abortManualCounter" });
    }
}
