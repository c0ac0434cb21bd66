import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// A batch import in the real window: while the files are read the spinner
// turns in the brand blue and the text beneath it tells how many files are
// done; both go when the video is there. The batch may take less time than a
// test's polling step, so each progress step is looked at as it comes.
TestCase {
    name: "ImportProgress"
    when: program.ready

    ProgramWindow { id: program }

    readonly property int fileCount: 5
    // What the window showed at each progress step, in order.
    property var steps: []
    // Pixels of the brand blue round the spinner at the first step.
    property int spinnerBluePixels: -1
    property bool pictureTaken: false

    // Read once the bindings of the step have settled.
    Connections {
        target: StoreProvider
        function onVideoLoadingChanged() {
            Qt.callLater(recordStep);
        }
        function onVideoImportedFileCountChanged() {
            Qt.callLater(recordStep);
        }
    }

    function recordStep() {
        if (!StoreProvider.videoLoading)
            return;
        var done = StoreProvider.videoImportedFileCount;
        steps.push({
            done: done,
            spinner: program.find("loadingSpinner").visible,
            files: program.find("importProgressFiles").text,
            percent: program.find("importProgressPercent").text
        });
        if (spinnerBluePixels < 0)
            spinnerBluePixels = countSpinnerBlue();
        // A step between the ends shows the batch under way best; the
        // first step does when the batch is quicker than the steps.
        if (!pictureTaken || (done > 0 && done < fileCount && steps.length === 2)) {
            pictureTaken = true;
            program.shot("workarea-import-progress");
        }
    }

    function countSpinnerBlue() {
        var spinner = program.find("loadingSpinner");
        var picture = grabImage(program.window.contentItem);
        var centre = spinner.mapToItem(program.window.contentItem, spinner.width / 2, spinner.height / 2);
        // The picture has device pixels.
        var ratio = picture.width / program.window.contentItem.width;
        var blue = 0;
        for (var x = -25; x <= 25; x++) {
            for (var y = -25; y <= 25; y++) {
                var pixel = picture.pixel(Math.round((centre.x + x) * ratio), Math.round((centre.y + y) * ratio));
                // The brand blue, give or take the edges' smoothing.
                if (Math.abs(pixel.r - 0x30 / 255) < 0.06 && Math.abs(pixel.g - 0x7F / 255) < 0.06
                        && Math.abs(pixel.b - 0xC6 / 255) < 0.06)
                    blue++;
            }
        }
        return blue;
    }

    function test_progressUnderTheSpinner() {
        var files = [];
        for (var i = 0; i < fileCount; i++) {
            var path = SampleFiles.generate("part" + i + ".mp4",
                                            ["--duration", "60", "--fps", "10", "--size", "160x120",
                                             "--preset", "ultrafast", "--seed", String(i + 1),
                                             "--start", "2017-07-18T1" + i + ":00:00.000Z"]);
            verify(path !== "");
            files.push(path);
        }
        var spinner = program.find("loadingSpinner");
        var text = program.find("importProgressFiles");
        verify(!spinner.visible && !text.visible);

        DialogDriver.choose(files);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 60000);
        verify(!spinner.visible && !text.visible);

        // Every step showed the spinner and its own count, in order, from
        // the start of the batch. (The last files may end together with the
        // batch, too late for a step to be looked at.)
        verify(steps.length >= 1);
        compare(steps[0].done, 0);
        for (var s = 0; s < steps.length; s++) {
            var done = steps[s].done;
            verify(steps[s].spinner);
            compare(steps[s].files, "Importing " + Math.min(done + 1, fileCount) + " of 5 files");
            compare(steps[s].percent, (done * 100 / fileCount) + "%");
            if (s > 0)
                verify(done > steps[s - 1].done);
        }
        verify(spinnerBluePixels > 20, "tinted pixels: " + spinnerBluePixels);
    }
}
