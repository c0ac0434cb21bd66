import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// The title bar of the real window: its buttons' places, colours and tool
// tips under the real pointer, and what each button does.
TestCase {
    name: "TitleBar"
    when: program.ready

    ProgramWindow { id: program }

    function button(name) {
        return program.find(name);
    }

    function colourAt(item, x, y) {
        var image = grabImage(program.window.contentItem);
        var p = item.mapToItem(program.window.contentItem, x, y);
        return image.pixel(p.x, p.y);
    }

    function init() {
        if (program.window.visibility !== Window.Windowed) {
            program.window.showNormal();
            tryCompare(program.window, "visibility", Window.Windowed);
        }
        // Away from every button.
        mouseMove(program.window.contentItem, 600, 20);
    }

    function test_buttonsSitAtTheirMargins_data() {
        return [
            { tag: "hotkeys", name: "titleBarHotkeyButton", right: 195, tip: "Hotkeys" },
            { tag: "information", name: "titleBarInformationButton", right: 145, tip: "Information" },
            { tag: "minimize", name: "titleBarMinimizeButton", right: 65, tip: "" },
            { tag: "maximize", name: "titleBarMaximizeButton", right: 35, tip: "" },
            { tag: "close", name: "titleBarCloseButton", right: 5, tip: "" }
        ];
    }

    function test_buttonsSitAtTheirMargins(data) {
        var b = button(data.name);
        var p = b.mapToItem(program.window.contentItem, 0, 0);
        compare([b.width, b.height], [30, 30]);
        compare(p.x + b.width, program.window.width - data.right);
        compare(p.y, 5);
        compare(b.focusPolicy, Qt.NoFocus);
        compare(b.tip, data.tip);

        // Transparent, then lighter and darker blue under the pointer.
        verify(Qt.colorEqual(colourAt(b, 1, 1), "#307FC6"));
        mouseMove(b, 15, 15);
        tryVerify(function () { return Qt.colorEqual(colourAt(b, 1, 1), "#2569A8"); });
        mousePress(b, 15, 15);
        tryVerify(function () { return Qt.colorEqual(colourAt(b, 1, 1), "#175793"); });
        // Dragged off and released there: no click.
        mouseMove(b, 15, 200, -1, Qt.LeftButton);
        mouseRelease(b, 15, 200);
        compare(program.panel.dialogs.hotkeyDialog.visible, false);
        compare(program.panel.dialogs.aboutDialog.visible, false);
    }

    function test_toolTipOfTheHotkeyButton() {
        var b = button("titleBarHotkeyButton");
        var tip = null;
        for (var i = 0; i < b.data.length; i++)
            if (b.data[i].text === "Hotkeys")
                tip = b.data[i];
        verify(tip !== null);
        mouseMove(b, 15, 15);
        tryCompare(tip, "opened", true, 3000);
        compare(tip.y, 35);
        program.shot("tooltip-hotkeys");
        mouseMove(program.window.contentItem, 600, 20);
        tryCompare(tip, "visible", false);
    }

    // White pixels of the title bar's middle, where the title is centred.
    function titlePixels() {
        var image = grabImage(program.window.contentItem);
        var middle = program.window.width / 2;
        var n = 0;
        for (var y = 8; y < 32; ++y)
            for (var x = middle - 120; x < middle + 120; ++x) {
                var c = image.pixel(x, y);
                if (c.r > 0.9 && c.g > 0.9 && c.b > 0.9)
                    ++n;
            }
        return n;
    }

    // No video, no title; an imported recording's file name is shown in
    // white in the middle of the bar.
    function test_titleShowsTheVideoTitle() {
        var title = program.find("titleBarTitle");
        compare(StoreProvider.videoStatus, "Null");
        compare(title.text, "");
        compare(titlePixels(), 0);

        var path = SampleFiles.generate("Entrance 3.mp4", ["--duration", "1", "--fps", "5", "--size", "64x48",
                                                           "--preset", "ultrafast"]);
        verify(path !== "");
        verify(FileDrop.drop(program.window, 500, 250, [path]));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        compare(title.text, "Entrance 3.mp4");
        var bar = title.parent;
        var centre = title.mapToItem(bar, title.width / 2, title.height / 2);
        verify(title.width > 40, "the name is laid out: " + title.width);
        compare([Math.round(centre.x), Math.round(centre.y)], [Math.round(bar.width / 2), Math.round(bar.height / 2)]);
        tryVerify(function () { return titlePixels() > 40; }, 3000, "the title's white text");
        program.shot("titlebar-video-title");
    }

    function test_maximizeButtonTogglesAndSwapsItsIcon() {
        var b = button("titleBarMaximizeButton");
        verify(b.iconSource.indexOf("maximize") >= 0);
        mouseClick(b);
        tryCompare(program.window, "visibility", Window.Maximized);
        verify(b.iconSource.indexOf("restore") >= 0);
        mouseClick(button("titleBarMaximizeButton"));
        tryCompare(program.window, "visibility", Window.Windowed);
        verify(b.iconSource.indexOf("maximize") >= 0);
    }

    function test_minimizeButtonMinimizes() {
        mouseClick(button("titleBarMinimizeButton"));
        tryCompare(program.window, "visibility", Window.Minimized);
    }

    // Without a validation the close button ends the program (the runner
    // only counts the quit); the window itself refuses to close.
    function test_closeButtonQuits() {
        var quits = QuitProbe.quitCount;
        mouseClick(button("titleBarCloseButton"));
        compare(QuitProbe.quitCount, quits + 1);
        verify(program.window.visible);
    }
}
