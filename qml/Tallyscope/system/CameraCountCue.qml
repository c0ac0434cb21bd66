import QtQuick 2.9
import Tallyscope.store 1.0
import "shapes/geometry.js" as Geometry

// What the camera counted, on the picture: when the second shown holds
// camera counts of the chosen rule, the rule's line flashes and "+1 In" or
// "+1 Out" stands beside it, on its In or Out side, for about a second. It
// follows the camera's counts of the second (the state's counters), so it
// works with either form of metadata. Covers the picture like the canvas.
Item {
    id: cue

    // The overlay canvas's shapes and the name of the rule it shows.
    property var ruleShapes: []
    property string ruleName: ""

    // The counts of the cue under way.
    property int countIn: 0
    property int countOut: 0
    readonly property bool showing: appear.running || label.opacity > 0
    readonly property var shape: shapeNamed(ruleShapes, ruleName)
    readonly property var geometry: geometryOf(shape, width, height)
    readonly property alias inLabel: inLabel
    readonly property alias outLabel: outLabel

    function shapeNamed(shapes, name) {
        if (!shapes || name === "")
            return null;
        for (var i = 0; i < shapes.length; ++i) {
            if (shapes[i].name === name && (shapes[i].points || shapes[i].segments))
                return shapes[i];
        }
        return null;
    }

    // The lines to flash and the two anchors beside them (pixels), the In
    // side being the one the direction circles mark.
    function geometryOf(shape, fw, fh) {
        if (!shape || !(fw > 0 && fh > 0))
            return null;
        function scaled(points) {
            return points.map(function (p) { return new Geometry.Point(p.x * fw, p.y * fh); });
        }
        var lines;
        var inAt;
        var outAt;
        if (shape.segments) {
            lines = shape.segments.map(scaled);
            if (lines.length < 5)
                return null;
            var fifth = lines[4];
            var side = fifth[0].subtract(fifth[1]).normalize();
            inAt = fifth[0].add(side.scale(44));
            outAt = fifth[1].add(side.scale(-44));
        } else {
            var p = scaled(shape.points);
            if (p.length < 3)
                return null;
            lines = [p];
            var along = p[1].subtract(p[0]).normalize().add(p[2].subtract(p[1]).normalize());
            var left = along.rotate(-Math.PI / 2).normalize();
            inAt = p[1].add(left.scale(48));
            outAt = p[1].add(left.scale(-48));
        }
        return { lines: lines, inAt: inAt, outAt: outAt };
    }

    // Called after the state settled on a new second.
    function checkSecond() {
        var countedIn = StoreProvider.counterCurrentIn;
        var countedOut = StoreProvider.counterCurrentOut;
        if (!(countedIn > 0 || countedOut > 0) || !geometry)
            return;
        countIn = countedIn;
        countOut = countedOut;
        appear.restart();
        flash.restart();
    }

    Connections {
        target: StoreProvider
        // The counters are written in the same dispatch as the second;
        // look once all of it is mirrored.
        function onVideoCurrentSeqNumChanged() { Qt.callLater(cue.checkSecond); }
    }

    // The rule's line, drawn over in white and flashing three times.
    Canvas {
        id: highlight
        objectName: "cameraCountFlash"
        anchors.fill: parent
        opacity: 0
        renderTarget: Canvas.Image
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            var g = cue.geometry;
            if (!g)
                return;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            for (var pass = 0; pass < 2; ++pass) {
                ctx.strokeStyle = pass === 0 ? "rgba(255, 255, 255, 0.9)" : "#FFD23F";
                ctx.lineWidth = pass === 0 ? 12 : 6;
                for (var i = 0; i < g.lines.length; ++i) {
                    var line = g.lines[i];
                    ctx.beginPath();
                    ctx.moveTo(line[0].x, line[0].y);
                    for (var k = 1; k < line.length; ++k)
                        ctx.lineTo(line[k].x, line[k].y);
                    ctx.stroke();
                }
            }
        }
    }

    onGeometryChanged: highlight.requestPaint()

    SequentialAnimation {
        id: flash
        loops: 3
        NumberAnimation { target: highlight; property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { target: highlight; property: "opacity"; from: 1; to: 0; duration: 180 }
    }

    // "+1 In" and "+1 Out" beside the line, for about a second.
    Item {
        id: label
        anchors.fill: parent
        opacity: 0

        CountBadge {
            id: inLabel
            objectName: "cameraCountIn"
            visible: cue.countIn > 0 && !!cue.geometry
            text: "+" + cue.countIn + " " + qsTr("In")
            colour: "#FF2660B7"
            centre: cue.geometry ? cue.geometry.inAt : null
        }

        CountBadge {
            id: outLabel
            objectName: "cameraCountOut"
            visible: cue.countOut > 0 && !!cue.geometry
            text: "+" + cue.countOut + " " + qsTr("Out")
            colour: "#FFE46020"
            centre: cue.geometry ? cue.geometry.outAt : null
        }
    }

    SequentialAnimation {
        id: appear
        NumberAnimation { target: label; property: "opacity"; to: 1; duration: 80 }
        PauseAnimation { duration: 850 }
        NumberAnimation { target: label; property: "opacity"; to: 0; duration: 200 }
    }
}
