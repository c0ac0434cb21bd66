import QtQuick 2.9
import "shapes/rulereader.js" as RuleReader
import "shapes/metadatareader.js" as MetadataReader

// The analytics overlay over the picture: motion alerts, exclusive areas, the
// shown rule and the tracked objects, all in normalised coordinates scaled to
// this canvas, which covers exactly the picture. It repaints only when an
// input or switch changes or an animation ticks.
Canvas {
    id: canvas

    property var motionDetectionAlerts: []
    property var rules: ({})
    property var jsonRules: ({})
    property var metadata: ({})
    property var metj: ({})
    // The name of the rule to draw; undefined draws every rule, "" none.
    property var showAnalyticRules
    property bool showDirection: false
    property int drawMetadataName: 0
    property alias showObjectID: canvas.drawMetadataName
    property bool showPosition: false
    property bool showTrackingBlock: false
    property bool showObjectHeight: false
    property bool showExclusiveArea: false
    // Count summaries are not shown in this program.
    property bool showSummary: false

    // What is drawn, rebuilt by the readers.
    property var exclusiveAreas: []
    property var ruleShapes: []
    // The tracked objects, the loitering ids and the camera model, which
    // outlives frames and rules.
    readonly property var tracking: MetadataReader.newState()

    // Painted into an image on the GUI thread, within the frame that brings
    // the picture: the overlay stays in step with the video, and the window
    // renders once per video frame. A threaded paint lands a frame later and
    // costs the window a second frame for every video frame (see
    // bench/README.md, overlay and window).
    renderTarget: Canvas.Image
    renderStrategy: Canvas.Immediate

    // The animations the shapes use; they belong to the canvas.
    readonly property var animationHost: ({
        createFlash: function (shape) { return flashComponent.createObject(canvas, { shape: shape }); },
        createArrow: function (shape, key) {
            return arrowComponent.createObject(canvas, { shape: shape, key: key });
        }
    })

    function releaseRuleShapes() {
        for (var i = 0; i < ruleShapes.length; ++i)
            ruleShapes[i].destroyQmlObjects();
        exclusiveAreas = [];
        ruleShapes = [];
    }

    function takeRules(read) {
        exclusiveAreas = read.areas;
        ruleShapes = read.shapes;
        requestPaint();
    }

    // Both forms share the lists: the input that changed last decides.
    onRulesChanged: {
        releaseRuleShapes();
        takeRules(RuleReader.readElementRules(rules, animationHost));
    }
    onJsonRulesChanged: {
        releaseRuleShapes();
        takeRules(RuleReader.readJsonRules(jsonRules, animationHost));
    }

    // Whether tracked objects are drawn at all. Every presented frame brings
    // new metadata; with no object switch on it changes nothing on screen,
    // and a repaint would cost the window a frame of its own.
    readonly property bool objectsShown: drawMetadataName !== 0 || showPosition
                                         || showTrackingBlock || showObjectHeight

    onMetadataChanged: {
        MetadataReader.readElementMetadata(metadata, tracking, ruleShapes);
        if (objectsShown)
            requestPaint();
    }
    onMetjChanged: {
        MetadataReader.readJsonMetadata(metj, tracking);
        if (objectsShown)
            requestPaint();
    }

    onMotionDetectionAlertsChanged: requestPaint()
    onShowAnalyticRulesChanged: requestPaint()
    onShowDirectionChanged: requestPaint()
    onDrawMetadataNameChanged: requestPaint()
    onShowPositionChanged: requestPaint()
    onShowTrackingBlockChanged: requestPaint()
    onShowObjectHeightChanged: requestPaint()
    onShowExclusiveAreaChanged: requestPaint()
    onShowSummaryChanged: requestPaint()

    // A resized canvas starts blank.
    onCanvasSizeChanged: requestPaint()

    Component.onDestruction: releaseRuleShapes()

    onPaint: {
        var fw = width, fh = height;
        // No picture yet: an empty canvas has no surface to paint on.
        if (!(fw >= 1 && fh >= 1))
            return;
        var ctx = getContext("2d");
        ctx.reset();
        ctx.stampText = textStamps.draw;
        ctx.stampOutlinedText = textStamps.drawOutlined;

        var alerts = motionDetectionAlerts || [];
        ctx.strokeStyle = "#ff0000";
        for (var a = 0; a < alerts.length; ++a) {
            var alert = alerts[a];
            if (!alert || alert.length < 2)
                continue;
            ctx.beginPath();
            ctx.moveTo(alert[0].x * fw, alert[0].y * fh);
            for (var p = 1; p < alert.length; ++p)
                ctx.lineTo(alert[p].x * fw, alert[p].y * fh);
            ctx.stroke();
        }

        if (showExclusiveArea) {
            var areas = exclusiveAreas;
            for (var e = 0; e < areas.length; ++e)
                areas[e].draw(ctx, fw, fh);
        }

        var shown = showAnalyticRules;
        if (shown !== "") {
            var shapes = ruleShapes;
            var direction = showDirection;
            for (var s = 0; s < shapes.length; ++s) {
                if (shown !== undefined && shapes[s].name !== shown)
                    continue;
                ctx.globalAlpha = shapes[s].opacity;
                shapes[s].draw(ctx, fw, fh, direction);
            }
            ctx.globalAlpha = 1.0;
        }

        var id = drawMetadataName !== 0;
        if (id || showPosition || showTrackingBlock || showObjectHeight) {
            var objects = tracking.objects;
            for (var o = 0; o < objects.length; ++o)
                objects[o].draw(ctx, fw, fh, id, showPosition, showTrackingBlock, showObjectHeight);
        }
    }

    // Pictures of the object labels, each drawn once. Rebuilding a text's
    // glyph outlines costs about 0.2 ms per label and paint; a picture is
    // copied in a few microseconds. Transparent but shown, so that it has a
    // context to draw and read back with.
    Canvas {
        id: textStamps
        width: 64
        height: 24
        opacity: 0
        renderTarget: Canvas.Image
        renderStrategy: Canvas.Immediate

        property var pictures: ({})
        property int count: 0

        // Draws white `text` centred on (x, y) (its baseline) on
        // canvas.context; false when no picture can be made yet.
        function draw(text, font, x, y) {
            var picture = pictureOf(text, font, false);
            if (!picture)
                return false;
            canvas.context.drawImage(picture.image, Math.round(x - picture.width / 2) - 2,
                                     Math.round(y) - picture.baseline);
            return true;
        }

        // White `text` outlined in black with its top-left corner at (x, y).
        function drawOutlined(text, font, x, y) {
            var picture = pictureOf(text, font, true);
            if (!picture)
                return false;
            canvas.context.drawImage(picture.image, Math.round(x) - 2, Math.round(y) - 2);
            return true;
        }

        function pictureOf(text, font, outlined) {
            var key = (outlined ? "o|" : "|") + font + "|" + text;
            var picture = pictures[key];
            if (picture === undefined) {
                picture = make(text, font, outlined);
                if (!picture)
                    return null;
                if (count > 1000) {  // ids keep growing over a long video
                    pictures = {};
                    count = 0;
                }
                pictures[key] = picture;
                ++count;
            }
            return picture;
        }

        function make(text, font, outlined) {
            if (!available)
                return null;
            var ctx = getContext("2d");
            if (!ctx)
                return null;
            var size = Number((/(\d+)px/.exec(font) || [0, 12])[1]);
            ctx.reset();
            ctx.clearRect(0, 0, width, height);
            ctx.font = font;
            ctx.textAlign = "left";
            ctx.fillStyle = "#ffffff";
            var w = Math.min(width, Math.ceil(ctx.measureText(text).width) + 4);
            if (outlined) {
                ctx.textBaseline = "top";
                ctx.strokeStyle = "#000000";
                ctx.lineWidth = 1;
                ctx.fillText(text, 2, 2);
                ctx.strokeText(text, 2, 2);
                return { image: ctx.getImageData(0, 0, w, Math.min(height, Math.ceil(size * 1.3) + 4)),
                         width: w - 4, baseline: 0 };
            }
            var baseline = size + 2;
            ctx.fillText(text, 2, baseline);
            return { image: ctx.getImageData(0, 0, w, Math.min(height, baseline + size / 2 + 2)),
                     width: w - 4, baseline: baseline };
        }
    }

    // Flash: opacity 1.0 -> 0.6 -> 1.0 in 200 ms, four times.
    Component {
        id: flashComponent
        QtObject {
            id: flash
            property var shape: null
            property real value: 1.0
            readonly property SequentialAnimation animation: SequentialAnimation {
                loops: 4
                NumberAnimation { target: flash; property: "value"; from: 1.0; to: 0.6; duration: 100 }
                NumberAnimation { target: flash; property: "value"; from: 0.6; to: 1.0; duration: 100 }
            }
            function start() { animation.restart(); }
            onValueChanged: {
                if (shape) {
                    shape.opacity = value;
                    canvas.requestPaint();
                }
            }
        }
    }

    // Arrow: an offset 0 -> 10 -> 0 in 400 ms, twice; -1 when stopped.
    Component {
        id: arrowComponent
        QtObject {
            id: arrow
            property var shape: null
            property string key: ""
            property int value: -1
            readonly property SequentialAnimation animation: SequentialAnimation {
                loops: 2
                NumberAnimation { target: arrow; property: "value"; from: 0; to: 10; duration: 200 }
                NumberAnimation { target: arrow; property: "value"; from: 10; to: 0; duration: 200 }
                onRunningChanged: {
                    if (!running)
                        arrow.value = -1;
                }
            }
            function start() { animation.restart(); }
            onValueChanged: {
                if (shape) {
                    shape[key] = value;
                    canvas.requestPaint();
                }
            }
        }
    }
}
