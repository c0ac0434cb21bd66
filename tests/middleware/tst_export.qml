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

    function rowsAt(lines, time) {
        return lines.filter(function (line) { return line.indexOf("\"" + time + "\",") === 0; });
    }

    // The last two fields of a row: the manual in and out.
    function manualPart(row) {
        return row.match(/,\d+,\d+$/)[0];
    }

    function init() {
        DialogDriver.reset();
    }

    function test_exportWritesTheCurrentRule_data() {
        return StoreProvider.videoJsonRuleList.map(function (rule) {
            return { tag: rule, rule: rule };
        });
    }

    function test_exportWritesTheCurrentRule(data) {
        Actions.selectRule(data.rule);
        // A validation with one manual "in" at second 3, one "out" at 5.
        Actions.jumpToVideoPlayTime(3, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        Actions.startManualCounter();
        Actions.incManualCounter("in");
        Actions.jumpToVideoPlayTime(5, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        Actions.incManualCounter("out");

        var target = SampleFiles.folder + "/result " + data.rule + ".csv";
        DialogDriver.choose([target]);
        Actions.exportCsv();

        var dialog = DialogDriver.handled[0];
        compare(dialog.title, "Export File Name");
        compare(dialog.fileName, "clip.mp4-" + data.rule + ".csv");
        compare(dialog.directory, File.prepareDefaultExportFolder());

        var text = SampleFiles.read(target);
        compare(text, CounterMiddleware.convertToCsv(chain.state()));
        var lines = text.split("\n");
        compare(lines[0], "Current Time,Camera In,Camera Out,Manual In,Manual Out");
        verify(lines.indexOf("Total," + StoreProvider.counterTotalIn + "," + StoreProvider.counterTotalOut
                             + ",1,1") >= 0, "totals line");
        // Times in the local zone of the test, UTC.
        compare(rowsAt(lines, "2017-07-18T10:00:03").map(manualPart), [",1,0"]);
        compare(rowsAt(lines, "2017-07-18T10:00:05").map(manualPart), [",0,1"]);

        // Exporting changes nothing; the validation goes on.
        compare(StoreProvider.manualCounterStatus, "Running");
        compare(StoreProvider.manualCounterTotalIn, 1);
        Actions.dispatch({ type: "abortManualCounter" });
    }
}
