import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Window 2.2
import Tallyscope.actions 1.0
import Tallyscope.constants 1.0

// The invisible frame round the frameless window: its edges and corners
// resize the window, the title band moves it and a double click there
// maximizes or restores it. Its mouse area lies under the content, so it
// only sees presses that no content item takes: the title bar and margins.
Control {
    id: frame
    default property alias content: contentHolder.data
    property int sensorMargin: 5
    property var target: null
    property int minimumWidth: 1024
    property int minimumHeight: 768

    // The title bar's height: presses above it move the window.
    readonly property int titleBandHeight: 40
    // Under Wayland a window cannot place itself; the compositor moves and
    // resizes it instead (QWindow's system move and resize).
    property bool systemMoves: Qt.platform.pluginName.indexOf("wayland") === 0

    padding: 0

    background: Rectangle {
        color: "#FFEDEFF2"

        MouseArea {
            id: sensor
            objectName: "frameSensor"
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: false

            // The edge or corner under the pointer, each component -1, 0 or 1.
            property point vector: Qt.point(0, 0)
            property point clickPos: Qt.point(0, 0)
            property var targetOrigGeom: ({ x: 0, y: 0, width: 0, height: 0 })
            property bool resizing: false
            property bool moving: false

            function maximized() {
                return frame.target !== null && frame.target.visibility === Window.Maximized;
            }

            function edgeVector(x, y) {
                var m = frame.sensorMargin;
                var vx = (x >= 0 && x < m) ? -1 : (x > width - m && x < width) ? 1 : 0;
                var vy = (y >= 0 && y < m) ? -1 : (y > height - m && y < height) ? 1 : 0;
                return maximized() ? Qt.point(0, 0) : Qt.point(vx, vy);
            }

            function cursorFor(v) {
                if (v.x === 0 && v.y === 0)
                    return Qt.ArrowCursor;
                if (v.x + v.y === 0)
                    return Qt.SizeBDiagCursor;
                if (Math.abs(v.x + v.y) > 1)
                    return Qt.SizeFDiagCursor;
                return v.x !== 0 ? Qt.SizeHorCursor : Qt.SizeVerCursor;
            }

            function hover(x, y) {
                vector = edgeVector(x, y);
                cursorShape = cursorFor(vector);
            }

            function systemEdges(v) {
                return (v.x < 0 ? Qt.LeftEdge : v.x > 0 ? Qt.RightEdge : 0)
                        | (v.y < 0 ? Qt.TopEdge : v.y > 0 ? Qt.BottomEdge : 0);
            }

            function resize(mx, my) {
                var t = frame.target;
                var orig = targetOrigGeom;
                var dx = vector.x === 0 ? 0 : mx - clickPos.x;
                var dy = vector.y === 0 ? 0 : my - clickPos.y;
                var geom = {};
                if (vector.x < 0) {
                    var newX = t.x + dx;
                    var newWidth = orig.width + orig.x - newX;
                    if (newWidth <= frame.minimumWidth) {
                        newX = orig.x + orig.width - frame.minimumWidth;
                        newWidth = frame.minimumWidth;
                    }
                    geom.width = newWidth;
                    geom.x = newX;
                } else if (vector.x > 0) {
                    geom.width = Math.max(orig.width + dx, frame.minimumWidth);
                }
                if (vector.y < 0) {
                    var newY = t.y + dy;
                    var newHeight = orig.height + orig.y - newY;
                    if (newHeight < frame.minimumHeight) {
                        newY = orig.y + orig.height - frame.minimumHeight;
                        newHeight = frame.minimumHeight;
                    }
                    geom.height = newHeight;
                    geom.y = newY;
                } else if (vector.y > 0) {
                    geom.height = Math.max(orig.height + dy, frame.minimumHeight);
                }
                Actions.resizeWindow(geom);
            }

            // Content above the frame takes the hover wherever it lies, so
            // the pointer may come into the band straight from the video
            // without a move over the frame: the entry shows the edge's
            // cursor. Over content the frame's cursor would still show
            // (content sets none of its own), so leaving resets it.
            onEntered: {
                if (!resizing && !moving)
                    hover(mouseX, mouseY);
            }

            onExited: {
                if (!resizing && !moving)
                    hover(-1, -1);
            }

            onPositionChanged: {
                if (resizing)
                    resize(mouse.x, mouse.y);
                else if (moving) {
                    // The frame moves with the window, so the offset stays small.
                    frame.target.x += mouse.x - clickPos.x;
                    frame.target.y += mouse.y - clickPos.y;
                } else
                    hover(mouse.x, mouse.y);
            }

            onPressed: {
                // A press may come without a hover before it (a touch, or
                // a click right after the window appeared).
                hover(mouse.x, mouse.y);
                if (!frame.target)
                    return;
                if (vector.x !== 0 || vector.y !== 0) {
                    if (frame.systemMoves) {
                        frame.target.startSystemResize(systemEdges(vector));
                        return;
                    }
                    clickPos = Qt.point(mouse.x, mouse.y);
                    var t = frame.target;
                    targetOrigGeom = { x: t.x, y: t.y, width: t.width, height: t.height };
                    resizing = true;
                } else if (mouse.y < frame.titleBandHeight && !maximized()) {
                    if (frame.systemMoves) {
                        frame.target.startSystemMove();
                        return;
                    }
                    clickPos = Qt.point(mouse.x, mouse.y);
                    moving = true;
                }
            }

            onReleased: {
                resizing = false;
                moving = false;
                // A drag may end away from the edge it started on.
                hover(mouse.x, mouse.y);
            }

            onCanceled: {
                resizing = false;
                moving = false;
            }

            onDoubleClicked: {
                if (mouse.y < frame.titleBandHeight)
                    Actions.updateWindowStatus(Constants.windowToggleOps);
            }
        }
    }

    contentItem: Item {
        id: contentHolder
    }
}
