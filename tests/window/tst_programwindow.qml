import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// The fixture itself: the real window boots with the store built, the host's
// version, and its picture can be saved and read back. Without a video the
// lower half of the window is empty and dead.
TestCase {
    name: "ProgramWindow"
    when: program.ready

    ProgramWindow { id: program }

    function test_bootsTheRealWindow() {
        compare(program.window.width, 1024);
        compare(program.window.height, 768);
        verify(program.panel !== null);
        compare(StoreProvider.version, "v1.0.0.23");
        compare(StoreProvider.videoStatus, "Null");
        verify(ObjectStore.abortDialog !== null);
        verify(ObjectStore.importErrorDialog !== null);
        verify(ObjectStore.errorDialog !== null);
    }

    function test_savesAPicture() {
        var path = program.shot("window-no-video");
        verify(path !== "");
        verify(SampleFiles.exists(path));
        var image = grabImage(program.window.contentItem);
        compare(image.width, 1024);
        compare(image.height, 768);
        // The title bar is the brand blue across the top.
        verify(Qt.colorEqual(image.pixel(512, 2), "#307FC6"), "title bar " + image.pixel(512, 2));
    }

    // Every pixel on a coarse grid over `item` has the panel's colour.
    function blankPixels(image, item) {
        var origin = item.mapToItem(program.window.contentItem, 0, 0);
        var bad = [];
        for (var x = 2; x < item.width; x += 23) {
            for (var y = 2; y < item.height; y += 11) {
                var pixel = image.pixel(origin.x + x, origin.y + y);
                if (!Qt.colorEqual(pixel, "#EDEFF2"))
                    bad.push([x, y, pixel].join(" "));
            }
        }
        return bad;
    }

    function test_withoutVideoTheLowerViewsAreInvisibleAndDead() {
        compare(StoreProvider.videoStatus, "Null");
        var views = ["videoToolBar", "counterArea", "timelineView"].map(function (name) { return program.find(name); });
        var image = grabImage(program.window.contentItem);
        views.forEach(function (view) {
            verify(view.width > 0 && view.height > 0, view.objectName);
            compare(view.opacity, 0, view.objectName);
            compare(view.enabled, false, view.objectName);
            compare(blankPixels(image, view).slice(0, 3), [], view.objectName);
        });

        // Clicks on them reach nothing: no action, no dialog.
        var stateBefore = JSON.stringify([StoreProvider.videoStatus, StoreProvider.manualCounterStatus,
                                          StoreProvider.videoPlaySpeed, StoreProvider.hotkeyDialog]);
        views.forEach(function (view) {
            for (var fx = 0.1; fx < 1; fx += 0.2)
                mouseClick(view, view.width * fx, view.height / 2);
        });
        compare(JSON.stringify([StoreProvider.videoStatus, StoreProvider.manualCounterStatus,
                                StoreProvider.videoPlaySpeed, StoreProvider.hotkeyDialog]), stateBefore);
        ["abortDialog", "importErrorDialog", "errorDialog", "hotkeyDialog", "aboutDialog"].forEach(function (name) {
            compare(program.panel.dialogs[name].visible, false, name);
        });

        // The import button and the rule selector above the video stay.
        var group = program.find("toolButtonGroup");
        verify(group.visible && group.enabled && group.opacity === 1);
        verify(blankPixels(image, group).length > 0, "the tool button group shows something");
    }
}
