import QtQuick 2.9
import Tallyscope.system 1.0

// The overlay canvas alone over a dark picture, every switch on; the bench
// sets the render target, strategy and inputs.
Rectangle {
    width: 960
    height: 720
    color: "#FF2E3139"

    property alias canvas: canvas
    // Set before the canvas has its context; they cannot change afterwards.
    property int target: Canvas.Image
    property int strategy: Canvas.Immediate

    DrawMotionCanvas {
        id: canvas
        anchors.fill: parent
        renderTarget: parent.target
        renderStrategy: parent.strategy
        showDirection: true
        showObjectID: 1
        showPosition: true
        showTrackingBlock: true
        showObjectHeight: true
        showExclusiveArea: true
    }
}
