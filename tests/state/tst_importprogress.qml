import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0

// The import's progress phase: how many of how many files are done, and
// nothing else.
TestCase {
    name: "ImportProgress"

    function test_progressSetsTheFileCountsOnly() {
        var loading = App.reducer(App.reducer(undefined, { type: "startApp" }),
                                  { type: "importVideoFiles", status: "Loading" });
        var step = App.reducer(loading, { type: "importVideoFiles", status: "Progress",
                                          fileCount: 5, importedFileCount: 2 });
        compare([step.videoImportFileCount, step.videoImportedFileCount], [5, 2]);
        var changed = Object.keys(step).filter(function (key) { return step[key] !== loading[key]; });
        compare(changed.sort(), ["videoImportFileCount", "videoImportedFileCount"]);
        compare(step.videoLoading, true);
    }
}
