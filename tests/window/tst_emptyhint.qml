import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// The empty window says what to do: in the video panel, drop recordings or
// press Import, and which files those are. A failed import leaves it there;
// the first video loaded takes it away.
TestCase {
    name: "EmptyHint"
    when: program.ready

    ProgramWindow { id: program }

    property var hintInk: []

    function hint() { return program.find("videoEmptyHint"); }

    // The light pixels inside `item`'s box, with their colours: the text
    // drawn on the panel's dark ground.
    function inkOf(image, item) {
        var origin = item.mapToItem(program.window.contentItem, 0, 0);
        var ink = [];
        for (var x = 0; x < item.width; x++) {
            for (var y = 0; y < item.height; y++) {
                var c = image.pixel(origin.x + x, origin.y + y);
                if (c.r + c.g + c.b > 1.8)
                    ink.push({ x: origin.x + x, y: origin.y + y, color: c });
            }
        }
        return ink;
    }

    // How many of the text's pixels the window still shows as they were.
    function stillInked(image) {
        return hintInk.filter(function (p) {
            var c = image.pixel(p.x, p.y);
            return Math.abs(c.r - p.color.r) + Math.abs(c.g - p.color.g) + Math.abs(c.b - p.color.b) < 0.03;
        }).length;
    }

    function test_1_emptyWindowShowsTheHint() {
        compare(StoreProvider.videoStatus, "Null");
        var text = program.find("videoEmptyHintText");
        var types = program.find("videoEmptyHintTypes");
        compare(text.text, "Drop camera recordings here or press Import");
        verify(types.text.indexOf("*.mp4") >= 0 && types.text.indexOf("*.3gp") >= 0, types.text);
        verify(hint().visible);

        // Drawn in the middle of the video panel, in light text on its dark ground.
        var panel = program.find("videoPlayerPanel");
        var centre = hint().mapToItem(panel, hint().width / 2, hint().height / 2);
        verify(Math.abs(centre.x - panel.width / 2) < 1 && Math.abs(centre.y - panel.height / 2) < 1,
               centre.x + "," + centre.y);
        var image = grabImage(program.window.contentItem);
        hintInk = inkOf(image, text);
        verify(hintInk.length > 100, "text pixels " + hintInk.length);
        program.shot("empty-window");
    }

    function test_2_failedImportKeepsTheHint() {
        var damaged = SampleFiles.write("damaged.mp4", "not a recording");
        verify(FileDrop.drop(program.window, 500, 250, [damaged]));
        var dialog = program.panel.dialogs.importErrorDialog;
        tryCompare(dialog, "opened", true, 20000);
        mouseClick(program.find("okButton", dialog.contentItem));
        tryCompare(dialog, "visible", false);
        compare(StoreProvider.videoStatus, "Null");
        verify(hint().visible);
        waitForRendering(program.window.contentItem);
        compare(stillInked(grabImage(program.window.contentItem)), hintInk.length);
    }

    function test_3_loadedVideoTakesTheHintAway() {
        var path = SampleFiles.generate("first.mp4", ["--duration", "2", "--fps", "5", "--size", "320x240",
                                                      "--preset", "ultrafast", "--start", "2017-07-18T10:00:00Z"]);
        verify(path !== "");
        verify(FileDrop.drop(program.window, 500, 250, [path]));
        // Not while the recording is read either: the spinner has the middle.
        compare(StoreProvider.videoLoading, true);
        compare(hint().visible, false);
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(hint().visible, false);
        waitForRendering(program.window.contentItem);
        wait(300);
        var left = stillInked(grabImage(program.window.contentItem));
        verify(left < hintInk.length / 4, left + " of " + hintInk.length + " text pixels still drawn");
        program.shot("empty-hint-gone");
    }
}
