import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import "../window"

// `countproof` with 200 recordings on its command line, as "Open with" from
// a file manager starts it. The window stayed frozen at the first file in
// some starts: the jobs took every thread of the pool that Qt's own image
// work waits for. Through the whole import the window must answer a hover
// at once, show the spinner and count the files; the CMake test starts it
// many times in a row. The 200 are hard links of one recording, so all but
// the first are left out as the same hour, which the window then says.
// A frozen window takes seconds to show a hover; on an idle machine it takes
// a few milliseconds. The 100 ms target for each hover is measured by
// bench/window/import_hover.sh, whose report reads the line this test logs;
// here a hover may be slow only as long as other programs can delay it.
TestCase {
    name: "CommandLineBatch"
    when: program.ready

    readonly property int fileCount: 200
    // Longer than any delay of a busy machine; a window that waits for the
    // import takes longer.
    readonly property int freezeLimit: 1000

    ProgramWindow {
        id: program
        startupFiles: {
            var source = SampleFiles.generate("hour.mp4", ["--duration", "600", "--fps", "10",
                                                           "--size", "64x48", "--preset", "ultrafast",
                                                           "--start", "2017-07-18T10:00:00.000Z"]);
            var files = [source];
            for (var i = 1; i < fileCount; i++) {
                var link = SampleFiles.folder + "/hour-" + i + ".mp4";
                files.push(FileFixtures.hardLink(source, link) ? link : "");
            }
            return files;
        }
    }

    property int swaps: 0
    Connections {
        target: program.window
        function onFrameSwapped() { swaps++; }
    }

    // Milliseconds from a hover change on the import button to the frame
    // that shows it.
    function hoverLatency(button, inside) {
        var before = swaps;
        var started = Date.now();
        if (inside)
            mouseMove(button, button.width / 2, button.height / 2);
        else
            mouseMove(program.panel, 5, program.panel.height / 2);
        while (button.hovered !== inside || swaps === before) {
            wait(2);
            if (Date.now() - started > 10000)
                break;
        }
        return Date.now() - started;
    }

    function spinnerIsBlue() {
        var spinner = program.find("loadingSpinner");
        var picture = grabImage(program.window.contentItem);
        var centre = spinner.mapToItem(program.window.contentItem, spinner.width / 2, spinner.height / 2);
        var ratio = picture.width / program.window.contentItem.width;
        var blue = 0;
        for (var x = -25; x <= 25; x++) {
            for (var y = -25; y <= 25; y++) {
                var p = picture.pixel(Math.round((centre.x + x) * ratio), Math.round((centre.y + y) * ratio));
                if (p.b > 0.6 && p.r < 0.35 && p.g > 0.35 && p.g < 0.65)
                    blue++;
            }
        }
        return blue > 20;
    }

    function test_windowAnswersThroughTheWholeImport() {
        verify(program.startupFiles.every(function (path) { return path !== ""; }));
        var button = program.find("importButton");
        var progress = program.find("importProgressFiles");
        tryVerify(function () { return StoreProvider.videoLoading; }, 20000);
        // A frozen window shows its first frame only when the import ends.
        var doneAtStart = StoreProvider.videoImportedFileCount;

        var latencies = [];
        var texts = [];
        var spinnerSeen = false;
        var shotTaken = false;
        while (StoreProvider.videoLoading) {
            latencies.push(hoverLatency(button, latencies.length % 2 === 0));
            if (texts.length === 0 || texts[texts.length - 1] !== progress.text)
                texts.push(progress.text);
            if (!spinnerSeen && program.find("loadingSpinner").visible && spinnerIsBlue())
                spinnerSeen = true;
            if (!shotTaken && StoreProvider.videoImportedFileCount > fileCount / 3) {
                shotTaken = true;
                program.shot("command-line-batch-importing");
            }
        }
        var worst = Math.max.apply(null, latencies);
        var slow = latencies.filter(function (ms) { return ms > 100; }).length;
        console.log("hover repaint during the import: worst " + worst + " ms, " + slow + " of "
                    + latencies.length + " samples over 100 ms");
        verify(latencies.length >= 20, "samples through the import: " + latencies.length
               + "; the window came up " + doneAtStart + " files into the import");
        verify(worst <= freezeLimit, "a hover took " + worst + " ms to show, sample "
               + latencies.indexOf(worst) + " of " + latencies.length + ": " + latencies.join(" "));
        verify(spinnerSeen, "the spinner turned in the brand blue");
        // The count went up in several steps.
        verify(texts.length >= 5, texts.join(" | "));
        for (var t = 1; t < texts.length; t++)
            verify(Number(texts[t].split(" ")[1]) > Number(texts[t - 1].split(" ")[1]), texts.join(" | "));

        // The first recording plays; the other 199 are the same hour.
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(StoreProvider.videoTitle, "hour.mp4");
        compare(StoreProvider.importLeftOut.length, fileCount - 1);
        tryCompare(program.panel.dialogs.importLeftOutDialog, "opened", true);
    }
}
