import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import Tallyscope.store 1.0

// The frame of the real window under real mouse events: edges and corners
// resize with the minimum size pinned, the title band moves, the cursor
// follows the edge under the pointer, a maximized window ignores all that,
// and a double click in the title band maximizes and restores.
TestCase {
    id: test
    name: "ResizableFrame"
    when: program.ready

    ProgramWindow { id: program }

    readonly property int originX: 100
    readonly property int originY: 100
    property var sensor: null

    function initTestCase() {
        sensor = program.find("frameSensor");
        verify(sensor !== null);
    }

    function init() {
        var window = program.window;
        if (window.visibility !== Window.Windowed) {
            window.showNormal();
            tryCompare(window, "visibility", Window.Windowed);
        }
        window.width = 1024;
        window.height = 768;
        program.place(originX, originY);
        tryCompare(window, "x", originX);
        tryCompare(window, "y", originY);
        tryCompare(window, "width", 1024);
        tryCompare(window, "height", 768);
        // The scene follows the window's new size a little later.
        tryCompare(sensor, "width", 1024);
        tryCompare(sensor, "height", 768);
        // Park the pointer inside, away from every edge.
        mouseMove(sensor, 15, 300);
    }

    function geometry() {
        var w = program.window;
        return { x: w.x, y: w.y, width: w.width, height: w.height };
    }

    // Presses at `at` (window coordinates) and drags the pointer by `by` on
    // the screen; the window may move under it meanwhile.
    function drag(at, by) {
        var start = geometry();
        mousePress(sensor, at[0], at[1]);
        mouseMove(sensor, at[0] + by[0], at[1] + by[1], -1, Qt.LeftButton);
        var now = geometry();
        mouseRelease(sensor, at[0] + by[0] - (now.x - start.x), at[1] + by[1] - (now.y - start.y));
    }

    function test_resize_data() {
        var W = 1024, H = 768;
        // `expect`: the geometry change (x, y, width, height).
        return [
            { tag: "left edge inwards stays at the minimum", at: [2, 300], by: [50, 0], expect: [0, 0, 0, 0] },
            { tag: "left edge outwards by 100", at: [2, 300], by: [-100, 0], expect: [-100, 0, 100, 0] },
            { tag: "right edge outwards", at: [W - 2, 300], by: [100, 0], expect: [0, 0, 100, 0] },
            { tag: "right edge inwards stays at the minimum", at: [W - 2, 300], by: [-60, 0], expect: [0, 0, 0, 0] },
            { tag: "top edge outwards by 80", at: [500, 2], by: [0, -80], expect: [0, -80, 0, 80] },
            { tag: "top edge inwards stays at the minimum", at: [500, 2], by: [0, 40], expect: [0, 0, 0, 0] },
            { tag: "bottom edge outwards", at: [500, H - 2], by: [0, 60], expect: [0, 0, 0, 60] },
            { tag: "bottom edge inwards stays at the minimum", at: [500, H - 2], by: [0, -60], expect: [0, 0, 0, 0] },
            { tag: "top-left corner", at: [2, 2], by: [-40, -30], expect: [-40, -30, 40, 30] },
            { tag: "top-right corner", at: [W - 2, 2], by: [30, -20], expect: [0, -20, 30, 20] },
            { tag: "bottom-left corner", at: [2, H - 2], by: [-30, 20], expect: [-30, 0, 30, 20] },
            { tag: "bottom-right corner", at: [W - 2, H - 2], by: [30, 20], expect: [0, 0, 30, 20] },
            { tag: "sideways along the left edge only widens", at: [2, 300], by: [-20, 45], expect: [-20, 0, 20, 0] }
        ];
    }

    function test_resize(data) {
        drag(data.at, data.by);
        var e = data.expect;
        tryCompare(program.window, "width", 1024 + e[2]);
        tryCompare(program.window, "height", 768 + e[3]);
        tryCompare(program.window, "x", originX + e[0]);
        tryCompare(program.window, "y", originY + e[1]);
        compare(sensor.resizing, false);
    }

    function test_cursor_data() {
        var W = 1024, H = 768;
        return [
            { tag: "top-left", at: [3, 3], cursor: Qt.SizeFDiagCursor },
            { tag: "bottom-right", at: [W - 3, H - 3], cursor: Qt.SizeFDiagCursor },
            { tag: "top-right", at: [W - 3, 3], cursor: Qt.SizeBDiagCursor },
            { tag: "bottom-left", at: [3, H - 3], cursor: Qt.SizeBDiagCursor },
            { tag: "left", at: [3, 300], cursor: Qt.SizeHorCursor },
            { tag: "right", at: [W - 3, 300], cursor: Qt.SizeHorCursor },
            { tag: "top", at: [600, 3], cursor: Qt.SizeVerCursor },
            { tag: "bottom", at: [500, H - 3], cursor: Qt.SizeVerCursor },
            { tag: "last pixel of the band", at: [4, 300], cursor: Qt.SizeHorCursor },
            { tag: "just inside the band", at: [5, 300], cursor: Qt.ArrowCursor },
            { tag: "title bar", at: [600, 20], cursor: Qt.ArrowCursor },
            { tag: "side margin", at: [15, 300], cursor: Qt.ArrowCursor }
        ];
    }

    function test_cursor(data) {
        mouseMove(sensor, data.at[0], data.at[1]);
        compare(sensor.cursorShape, data.cursor);
    }

    function test_titleBandMoves_data() {
        return [
            { tag: "y 39 moves", y: 39, moves: true },
            { tag: "y 1 is the top edge: resizes, not moves", y: 1, moves: false },
            { tag: "y 40 does nothing", y: 40, moves: false }
        ];
    }

    function test_titleBandMoves(data) {
        drag([600, data.y], [30, 20]);
        if (data.moves) {
            tryCompare(program.window, "x", originX + 30);
            tryCompare(program.window, "y", originY + 20);
            compare(program.window.width, 1024);
            compare(program.window.height, 768);
        } else {
            wait(50);
            compare(program.window.x, originX);
            compare(program.window.y, originY);
        }
        compare(sensor.moving, false);
    }

    function test_maximizedIsDeadButDoubleClickRestores() {
        var window = program.window;
        mouseDoubleClickSequence(sensor, 600, 20);
        tryCompare(window, "visibility", Window.Maximized);
        var before = geometry();

        // No edge is sensitive and the title band does not move the window.
        mouseMove(sensor, 3, 300);
        compare(sensor.cursorShape, Qt.ArrowCursor);
        mouseMove(sensor, 3, 3);
        compare(sensor.cursorShape, Qt.ArrowCursor);
        drag([3, 300], [-50, 0]);
        drag([600, 20], [40, 30]);
        wait(50);
        compare(geometry(), before);

        // The title bar's button shows "restore" now; a double click in the
        // band restores the window.
        verify(program.find("titleBarMaximizeButton").iconSource.indexOf("restore") >= 0);
        mouseDoubleClickSequence(sensor, 600, 20);
        tryCompare(window, "visibility", Window.Windowed);
        verify(program.find("titleBarMaximizeButton").iconSource.indexOf("maximize") >= 0);
    }

    // Stands in for the window as the frame's target, to see what the frame
    // asks of the window system.
    Component {
        id: systemWindowComponent
        QtObject {
            property int visibility: Window.Windowed
            property int x: 100
            property int y: 100
            property int width: 1024
            property int height: 768
            property var requests: []
            function startSystemResize(edges) {
                requests = requests.concat([["resize", edges]]);
                return true;
            }
            function startSystemMove() {
                requests = requests.concat([["move"]]);
                return true;
            }
        }
    }

    // Under Wayland the compositor moves and resizes: the frame hands the
    // press over, with the edges under the pointer, and assigns no geometry
    // itself.
    function test_systemMovesAssignNothing_data() {
        return [
            { tag: "edge", at: [2, 300], by: [-60, 0], handed: [["resize", Qt.LeftEdge]] },
            { tag: "corner", at: [1021, 765], by: [40, 30], handed: [["resize", Qt.RightEdge | Qt.BottomEdge]] },
            { tag: "top-left corner", at: [2, 2], by: [-40, -30], handed: [["resize", Qt.LeftEdge | Qt.TopEdge]] },
            { tag: "title band", at: [600, 20], by: [40, 30], handed: [["move"]] },
            { tag: "below the band", at: [15, 300], by: [40, 30], handed: [] }
        ];
    }

    function test_systemMovesAssignNothing(data) {
        var frame = program.find("resizableFrame");
        var system = createTemporaryObject(systemWindowComponent, test);
        frame.target = system;
        frame.systemMoves = true;
        drag(data.at, data.by);
        frame.systemMoves = false;
        frame.target = program.window;
        compare(JSON.stringify(system.requests), JSON.stringify(data.handed));
        wait(50);
        compare(geometry(), { x: originX, y: originY, width: 1024, height: 768 });
        compare([system.x, system.y, system.width, system.height], [100, 100, 1024, 768]);
        compare(sensor.resizing || sensor.moving, false);
    }

    function test_doubleClickBelowTheBandDoesNotToggle() {
        mouseDoubleClickSequence(sensor, 15, 300);
        wait(50);
        compare(program.window.visibility, Window.Windowed);
    }
}
