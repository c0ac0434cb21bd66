import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Recordings dropped onto the window are imported as if chosen in the import
// dialog: no file dialog, the same abort guard during a validation, the same
// error dialog for a damaged file; other files are refused.
TestCase {
    name: "DropImport"
    when: program.ready

    ProgramWindow { id: program }

    function recording(name, start) {
        var path = SampleFiles.generate(name, ["--duration", "2", "--fps", "5", "--size", "64x48",
                                               "--preset", "ultrafast", "--start", start]);
        verify(path !== "");
        return path;
    }

    function init() {
        DialogDriver.reset();
    }

    function drop(paths) {
        return FileDrop.drop(program.window, 500, 250, paths);
    }

    function test_1_otherFilesAreRefused() {
        var text = SampleFiles.write("notes.txt", "x");
        verify(!drop([text]));
        compare(StoreProvider.videoStatus, "Null");
        compare(StoreProvider.videoLoading, false);
    }

    function test_2_droppedRecordingsAreImported() {
        var path = recording("dropped clip.MP4", "2017-07-18T10:00:00Z");
        var text = SampleFiles.write("notes.txt", "x");
        verify(drop([text, path]));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(StoreProvider.videoTitle, "dropped clip.MP4");
        compare(DialogDriver.handled.length, 0);
    }

    function test_3_duringAValidationTheDropAsksFirst() {
        var path = recording("later.3gp", "2017-07-19T10:00:00Z");
        Actions.startManualCounter();
        Actions.showHotkeyDialog({ ops: "closed" });
        var abort = program.panel.dialogs.abortDialog;
        verify(drop([path]));
        tryCompare(abort, "opened", true);
        compare(StoreProvider.videoTitle, "dropped clip.MP4");

        mouseClick(program.find("abortButton", abort.contentItem));
        compare(StoreProvider.manualCounterStatus, "Null");
        tryCompare(StoreProvider, "videoTitle", "later.3gp", 20000);
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(DialogDriver.handled.length, 0);
    }

    function test_4_damagedDropShowsTheImportError() {
        var damaged = SampleFiles.write("damaged.mp4", "not a recording");
        verify(drop([damaged]));
        var dialog = program.panel.dialogs.importErrorDialog;
        tryCompare(dialog, "opened", true, 20000);
        // The previous video stays.
        compare(StoreProvider.videoTitle, "later.3gp");
        compare(StoreProvider.videoLoading, false);
        mouseClick(program.find("okButton", dialog.contentItem));
        tryCompare(dialog, "visible", false);
    }
}
