import QtQuick 2.0
import QtQuick.Window 2.2
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.constants 1.0

// The system stage's window operations on a real window: close, minimise,
// maximise or restore, geometry, each followed by forced repaints.
TestCase {
    name: "SystemWindow"
    when: windowShown

    Window {
        id: window
        x: 100
        y: 80
        width: 400
        height: 300
        visible: true
        color: "white"

        property int closeRequests: 0

        // As the main window: a close request never closes it directly.
        onClosing: {
            close.accepted = false;
            closeRequests++;
        }
    }

    UpdateRequestCounter { id: repaints; window: window }

    StoreChain { id: chain; window: window }

    function initTestCase() {
        chain.build();
    }

    function init() {
        window.showNormal();
        window.x = 100;
        window.y = 80;
        window.width = 400;
        window.height = 300;
        tryCompare(window, "visibility", Window.Windowed);
    }

    function test_toggle_data() {
        return [
            { tag: "windowed window maximises", from: Window.Windowed, to: Window.Maximized },
            { tag: "maximised window is restored", from: Window.Maximized, to: Window.Windowed },
            { tag: "minimised window is restored", from: Window.Minimized, to: Window.Windowed }
        ];
    }

    function test_toggle(data) {
        if (data.from === Window.Maximized)
            window.showMaximized();
        else if (data.from === Window.Minimized)
            window.showMinimized();
        tryCompare(window, "visibility", data.from);
        Actions.updateWindowStatus(Constants.windowToggleOps);
        tryCompare(window, "visibility", data.to);
    }

    function test_minimize() {
        Actions.updateWindowStatus(Constants.windowMinimizeOps);
        tryCompare(window, "visibility", Window.Minimized);
    }

    function test_closeAsksTheWindow() {
        var requests = window.closeRequests;
        Actions.updateWindowStatus(Constants.windowCloseOps);
        compare(window.closeRequests, requests + 1);
        verify(window.visible);
    }

    function test_resizeSetsOnlyTheGivenNames() {
        Actions.resizeWindow({ width: 500, x: 40 });
        compare([window.width, window.height, window.x, window.y], [500, 300, 40, 80]);
        Actions.resizeWindow({ height: 320, y: 60 });
        compare([window.width, window.height, window.x, window.y], [500, 320, 40, 60]);
    }

    function test_windowActionsChangeNoState() {
        var before = chain.state();
        Actions.resizeWindow({ width: 420 });
        Actions.updateWindowStatus("unknown");
        verify(chain.state() === before);
    }

    // Nothing in the window changes, so every repaint request after the
    // action is one of the forced ones.
    function test_repaintsFollowEveryOperation_data() {
        return [
            { tag: "resize without geometry", act: function () { Actions.resizeWindow({}); } },
            { tag: "unknown operation", act: function () { Actions.updateWindowStatus("unknown"); } }
        ];
    }

    function test_repaintsFollowEveryOperation(data) {
        wait(1000); // the repaints of earlier operations are over
        repaints.count = 0;
        data.act();
        tryCompare(repaints, "count", 4, 5000);
        wait(300);
        compare(repaints.count, 4);
    }
}
