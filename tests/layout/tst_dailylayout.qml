import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// The window at its smallest size (1024 x 768) as a daily user meets it:
// drags over the window, long file names,
// the display switches, the import spinner over a picture with its rules
// and the dialogs' edges. The tests build on each other in name order.
TestCase {
    id: testCase
    name: "DailyLayout"
    when: program.ready

    ProgramWindow { id: program }

    readonly property string longName: "entrance-north-door-camera-03-continuous-recording-of-the-whole-afternoon-shift-from-twelve-to-six-2017-07-18.mp4"
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
    property var loadingLooks: null

    function recording(name, start, seed) {
        var path = SampleFiles.generate(name, ["--duration", "30", "--fps", "5", "--size", "320x240",
                                               "--preset", "ultrafast", "--start", start,
                                               "--seed", String(seed || 1)]);
        verify(path !== "");
        return path;
    }

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 600);
        waitForRendering(program.window.contentItem);
        program.shot("layout-" + name + (software ? "-software" : ""));
    }

    function grab() {
        waitForRendering(program.window.contentItem);
        return grabImage(program.window.contentItem);
    }

    function at(image, item, x, y) {
        var p = item.mapToItem(program.window.contentItem, x, y);
        return image.pixel(Math.round(p.x), Math.round(p.y));
    }

    function luminance(c) {
        return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    }

    function importFiles(paths) {
        DialogDriver.choose(paths);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoLoading", false, 30000);
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
    }

    function initTestCase() {
        program.place(50, 50);
        tryCompare(program.window, "width", 1024);
        tryCompare(program.window, "height", 768);
        compare(program.window.visibility, Window.Windowed);
    }

    // Files dragged over the window light it up; a drag without recordings
    // says what it takes, before and after its drop.
    function test_1_dragHighlightAndRefusedDrop() {
        var highlight = program.find("dropHighlight");
        var message = program.find("dropMessage");
        var text = program.find("dropMessageText");
        var notes = SampleFiles.write("notes.csv", "a,b\n");
        var clip = recording("dragged.mp4", "2017-07-18T08:00:00Z");
        var before = grab();

        verify(FileDrop.hover(program.window, 500, 300, [clip]));
        verify(highlight.visible);
        verify(message.visible);
        compare(text.text, "Drop to import the recordings");
        var image = grab();
        // The brand blue border along the window's left edge, a tint inside.
        verify(Qt.colorEqual(at(image, highlight, 1, 300), "#307FC6"));
        verify(!Qt.colorEqual(at(image, highlight, 20, 300), at(before, highlight, 20, 300)));
        picture("drag-over");
        FileDrop.leave(program.window);
        verify(!highlight.visible);
        verify(!message.visible);

        // A folder and a CSV: refused, with the reason shown.
        verify(FileDrop.hover(program.window, 500, 300, [notes, SampleFiles.folder]));
        verify(highlight.visible);
        compare(text.text, "Only MP4 and 3GP recordings can be imported");
        FileDrop.leave(program.window);
        verify(!FileDrop.drop(program.window, 500, 300, [notes]));
        verify(message.visible);
        compare(text.text, "Only MP4 and 3GP recordings can be imported");
        picture("refused-drop");
        compare(StoreProvider.videoStatus, "Null");
        compare(StoreProvider.videoLoading, false);
        tryCompare(message, "visible", false, 6000);
    }

    // Two files chosen later one first: the title names the file playing,
    // elided in the middle between the logo and the buttons with the whole
    // name in the tool tip; the CSV is named after the earliest file.
    function test_2_titleAndCsvName() {
        var later = recording("later.mp4", "2017-07-18T09:00:00Z", 2);
        var earliest = recording(longName, "2017-07-18T08:00:00Z", 3);
        importFiles([later, earliest]);
        var title = program.find("titleBarTitle");
        compare(StoreProvider.videoTitle, longName);
        compare(title.text, longName);
        verify(title.truncated);
        var logo = program.find("titleBarLogo");
        var hotkeys = program.find("titleBarHotkeyButton");
        var left = title.mapToItem(program.window.contentItem, 0, 0).x;
        var right = left + title.width;
        verify(left >= logo.mapToItem(program.window.contentItem, logo.width, 0).x + 10);
        verify(right <= hotkeys.mapToItem(program.window.contentItem, 0, 0).x - 10);
        // The title bar's blue between the title and the hotkey button.
        var image = grab();
        verify(Qt.colorEqual(at(image, hotkeys, -5, 15), "#307FC6"));

        var tip = program.find("titleBarTitleTip");
        mouseMove(title, title.width / 2, title.height / 2);
        tryCompare(tip, "opened", true, 3000);
        compare(tip.text, longName);
        program.shot("layout-long-title" + (software ? "-software" : ""));
        mouseMove(program.window.contentItem, 10, 600);
        tryCompare(tip, "visible", false);

        // Playing on into the later file changes the title.
        Actions.jumpToVideoPlayTime(StoreProvider.videoTimelineSeqCount - 3);
        tryCompare(StoreProvider, "videoTitle", "later.mp4", 10000);
        compare(title.text, "later.mp4");
        verify(!title.truncated);

        DialogDriver.reset();
        Actions.exportCsv();
        tryCompare(DialogDriver.handled, "length", 1);
        var proposed = DialogDriver.handled[0].fileName;
        compare(proposed.indexOf(longName + "-"), 0);
        tryVerify(program.activate);
    }

    // At the smallest window the display switches stay inside the video
    // panel and leave the import row above it alone.
    function test_3_switchPanelFits() {
        var panel = program.find("videoPlayerPanel");
        var overlay = program.find("videoControlOverlay");
        mouseClick(program.find("propertiesButton"));
        tryCompare(overlay, "visible", true);
        verify(panel.height < 300);
        verify(overlay.y >= 0);
        verify(overlay.height <= panel.height);
        verify(overlay.x >= 0);
        // Every switch can be reached.
        var names = ["preferenceAnalyticRulesVisible", "preferenceDirectionVisible", "preferenceObjectIdVisible",
                     "preferencePositionVisible", "preferenceTrackingBlockVisible",
                     "preferenceObjectHeightVisible", "preferenceExclusiveAreaVisible"];
        for (var i = 0; i < names.length; i++) {
            var row = program.find("switch_" + names[i]);
            var bottom = row.mapToItem(panel, 0, row.height).y;
            verify(bottom <= panel.height, names[i]);
        }
        var image = grab();
        // The row above the video keeps its background over the panel.
        verify(Qt.colorEqual(at(image, panel, overlay.x + 10, -3), "#EDEFF2"));
        verify(luminance(at(image, panel, overlay.x + 3, 2)) < 0.3);
        picture("switch-panel-1024");

        var exclusive = program.find("switch_preferenceExclusiveAreaVisible");
        mouseClick(exclusive, exclusive.width - 20, exclusive.height / 2);
        compare(StoreProvider.preferenceExclusiveAreaVisible, true);
        mouseClick(exclusive, exclusive.width - 20, exclusive.height / 2);
        compare(StoreProvider.preferenceExclusiveAreaVisible, false);
        mouseClick(program.find("propertiesButton"));
        tryCompare(overlay, "visible", false);
    }

    Connections {
        target: StoreProvider
        function onVideoLoadingChanged() {
            if (StoreProvider.videoLoading && testCase.loadingLooks === null)
                Qt.callLater(testCase.lookAtLoading);
        }
    }

    function lookAtLoading() {
        if (!StoreProvider.videoLoading)
            return;
        var backdrop = program.find("importBackdrop");
        var spinner = program.find("loadingSpinner");
        var image = grabImage(program.window.contentItem);
        var dark = 0;
        var points = [[6, 6], [backdrop.width - 6, 6], [6, backdrop.height - 6],
                      [backdrop.width - 6, backdrop.height - 6], [backdrop.width / 2, 6]];
        for (var i = 0; i < points.length; i++) {
            var pixel = at(image, backdrop, points[i][0], points[i][1]);
            if (Qt.colorEqual(pixel, "#262A31"))
                dark++;
            else
                console.log("not the backdrop at", points[i], pixel);
        }
        var s = spinner.mapToItem(backdrop, 0, 0);
        loadingLooks = {
            visible: backdrop.visible,
            dark: dark,
            points: points.length,
            holdsSpinner: s.x >= 0 && s.y >= 0 && s.x + spinner.width <= backdrop.width
                          && s.y + spinner.height <= backdrop.height
        };
        program.shot("layout-import-backdrop" + (software ? "-software" : ""));
    }

    // A new import over a picture with its rules drawn: the spinner and its
    // text lie on a dark backdrop above everything.
    function test_4_spinnerBackdrop() {
        compare(StoreProvider.preferenceAnalyticRulesVisible, true);
        var files = [];
        for (var i = 0; i < 4; i++)
            files.push(SampleFiles.generate("batch" + i + ".mp4",
                                            ["--duration", "60", "--fps", "10", "--size", "320x240",
                                             "--preset", "ultrafast", "--seed", String(10 + i),
                                             "--start", "2017-07-19T0" + i + ":00:00Z"]));
        loadingLooks = null;
        importFiles(files);
        verify(loadingLooks !== null, "the loading state was seen");
        verify(loadingLooks.visible);
        verify(loadingLooks.holdsSpinner);
        compare(loadingLooks.dark, loadingLooks.points);
        verify(!program.find("importBackdrop").visible);
    }

    // The dialogs have an edge and a shadow under either renderer.
    function test_5_dialogEdge() {
        mouseClick(program.find("titleBarInformationButton"));
        var dialog = program.panel.dialogs.aboutDialog;
        tryCompare(dialog, "opened", true);
        var image = grab();
        var card = dialog.contentItem;
        var background = Qt.rgba(0xED / 255, 0xEF / 255, 0xF2 / 255, 1);
        // The border on the card's edge, the shadow just below and right of it.
        verify(luminance(at(image, card, card.width / 2, 0)) < 0.85);
        verify(luminance(at(image, card, card.width / 2, card.height + 1))
               < luminance(background) - 0.08);
        verify(luminance(at(image, card, card.width + 1, card.height / 2))
               < luminance(background) - 0.05);
        picture("about-dialog");
        keyClick(Qt.Key_Escape);
        tryCompare(dialog, "visible", false);
    }

    // With a video loaded the video takes the hover: the pointer jumps from
    // it straight into a band of the frame and back, and the cursor the
    // window shows always tells what a press there would do.
    function test_6_cursorAfterJumps_data() {
        var W = 1024, H = 768;
        return [
            { tag: "video to left edge", to: [2, 300], cursor: Qt.SizeHorCursor },
            { tag: "video to right edge", to: [W - 2, 300], cursor: Qt.SizeHorCursor },
            { tag: "video to bottom-left corner", to: [2, H - 2], cursor: Qt.SizeBDiagCursor },
            { tag: "video to top edge", to: [500, 2], cursor: Qt.SizeVerCursor }
        ];
    }

    function test_6_cursorAfterJumps(data) {
        var content = program.window.contentItem;
        var video = program.find("videoPlayerPanel");
        var inside = video.mapToItem(content, video.width / 2, video.height / 2);
        mouseMove(content, inside.x, inside.y);
        compare(WindowCursor.shape(program.window), Qt.ArrowCursor);

        mouseMove(content, data.to[0], data.to[1]);
        compare(WindowCursor.shape(program.window), data.cursor);

        // Straight back onto the video, 20 pixels in: no resize there, and
        // the cursor says so.
        var back = video.mapToItem(content, 20, 20);
        mouseMove(content, back.x, back.y);
        compare(WindowCursor.shape(program.window), Qt.ArrowCursor);
    }
}
