import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// `countproof DAMAGED`: the import fails as if the file had been chosen in
// the dialog: "Damaged video", and the window stays without a video.
TestCase {
    name: "CommandLineDamaged"
    when: program.ready

    ProgramWindow {
        id: program
        startupFiles: [SampleFiles.write("damaged.mp4", "not a recording at all")]
    }

    function test_damagedFileShowsTheImportError() {
        var dialog = program.panel.dialogs.importErrorDialog;
        tryCompare(dialog, "opened", true, 20000);
        compare(program.find("dialogTitle", dialog.contentItem).text, "Damaged video");
        compare(DialogDriver.handled.length, 0);
        compare(StoreProvider.videoStatus, "Null");
        compare(StoreProvider.videoLoading, false);
        program.shot("dialog-import-error-command-line");
    }
}
