import QtQuick 2.0
import QtQuick.Window 2.2
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Optrix.ShaderEffect 1.0

// The rule overlay as pixels: the canvas is drawn in a window over a white
// picture and read back.
TestCase {
    id: test
    name: "RuleCanvas"
    when: windowShown
    width: 400
    height: 300

    // A window of its own: pictures are read back from it.
    Window {
        id: window
        width: 400
        height: 300
        visible: true

        Rectangle {
            id: picture
            anchors.fill: parent
            color: "#ffffff"

            DrawMotionCanvas {
                id: canvas
                anchors.fill: parent
            }
        }
    }

    SignalSpy { id: painted; target: canvas; signalName: "painted" }

    // A counting line across the middle, walked from left to right.
    readonly property var door: ({ Counting: { Door: { Line: [[{ x: 2000, y: 5000 }, { x: 5000, y: 5000 },
                                                                 { x: 8000, y: 5000 }]] } } })
    readonly property var cabinet: ({ ExclusiveArea: { Field: [[{ x: 0, y: 0 }, { x: 2500, y: 0 },
                                                                  { x: 2500, y: 2500 }, { x: 0, y: 2500 }]] } })

    function init() {
        canvas.metj = {};
        canvas.metadata = {};
        canvas.showObjectID = 0;
        canvas.showPosition = false;
        canvas.showTrackingBlock = false;
        canvas.showObjectHeight = false;
        canvas.rules = {};
        canvas.jsonRules = {};
        canvas.showAnalyticRules = undefined;
        canvas.showDirection = false;
        canvas.showExclusiveArea = false;
    }

    // grabImage renders the window's scene itself, so the canvas's new
    // content is in the picture once it has painted.
    function render() {
        painted.clear();
        canvas.requestPaint();
        painted.wait(5000);
        return grabImage(picture);
    }

    function near(image, x, y, rgb, tolerance) {
        var c = image.pixel(x, y);
        var ok = Math.abs(c.r * 255 - rgb[0]) <= tolerance && Math.abs(c.g * 255 - rgb[1]) <= tolerance
                 && Math.abs(c.b * 255 - rgb[2]) <= tolerance;
        if (!ok)
            console.log("pixel", x, y, "is", Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255),
                        "expected", rgb);
        return ok;
    }

    // Rule colour #20f4d4 anywhere in a box of the picture.
    function ruleColourIn(image, x0, y0, x1, y1) {
        for (var y = y0; y <= y1; ++y)
            for (var x = x0; x <= x1; ++x) {
                var c = image.pixel(x, y);
                if (Math.abs(c.r * 255 - 0x20) < 20 && Math.abs(c.g * 255 - 0xf4) < 20
                        && Math.abs(c.b * 255 - 0xd4) < 20)
                    return true;
            }
        return false;
    }

    // In above the line (translucent blue over white), Out below (orange),
    // each at 25 pixels from the middle point, with white text in them.
    function test_countingDirectionCircles() {
        canvas.jsonRules = door;
        canvas.showDirection = true;
        var image = render();
        verify(near(image, 200, 150, [0x20, 0xf4, 0xd4], 8), "the line itself");
        // Sample the circles off their text.
        verify(near(image, 200 - 12, 150 - 25 - 8, [168, 191, 226], 6), "In circle above");
        verify(near(image, 200 - 12, 150 + 25 + 8, [251, 191, 166], 6), "Out circle below");
        var white = 0;
        for (var x = 190; x <= 210; ++x) {
            var c = image.pixel(x, 150 - 25 + 2);
            if (c.r > 0.85 && c.g > 0.85 && c.b > 0.9)
                ++white;
        }
        WindowShots.save(window, "overlay-counting-direction");
        verify(white > 2, "the In label's text");
        canvas.showDirection = false;
        image = render();
        verify(near(image, 200 - 12, 150 - 25 - 8, [255, 255, 255], 2), "no circles without direction");
    }

    // A flow path: six short upright arrows along the top and, fifth, a
    // horizontal one from (120, 180) to (280, 180). In sits 21 pixels before
    // the fifth segment's first point, Out 21 pixels past its second point.
    function test_flowPathDirectionCircles() {
        var segments = [];
        for (var i = 0; i < 7; ++i) {
            if (i === 4)
                segments.push([{ x: 3000, y: 6000 }, { x: 7000, y: 6000 }]);
            else
                segments.push([{ x: 1000 + i * 1200, y: 1000 }, { x: 1000 + i * 1200, y: 2000 }]);
        }
        canvas.jsonRules = { FlowPathCounting: { Passage: { Line: segments } } };
        canvas.showDirection = true;
        var image = render();
        WindowShots.save(window, "overlay-flow-path-direction");
        verify(near(image, 200, 180, [0x20, 0xf4, 0xd4], 8), "the fifth segment itself");
        // Sampled off the labels: 12 px left of and 8 px above each centre.
        verify(near(image, 99 - 12, 180 - 8, [168, 191, 226], 6), "In circle before the first point");
        verify(near(image, 301 - 12, 180 - 8, [251, 191, 166], 6), "Out circle past the second point");
        // Nothing round the segment's middle or on its far sides.
        verify(near(image, 200, 180 - 21, [255, 255, 255], 2), "no circle beside the segment");
        verify(near(image, 200, 180 + 21, [255, 255, 255], 2), "no circle beside the segment");
        canvas.showDirection = false;
        image = render();
        verify(near(image, 99 - 12, 180 - 8, [255, 255, 255], 2), "no In circle without direction");
        verify(near(image, 301 - 12, 180 - 8, [255, 255, 255], 2), "no Out circle without direction");
    }

    // The rules switch gives an empty name: no rule shape, exclusive areas
    // still drawn.
    function test_rulesSwitchOffKeepsExclusiveAreas() {
        canvas.jsonRules = {
            Counting: door.Counting,
            ExclusiveArea: cabinet.ExclusiveArea
        };
        canvas.showExclusiveArea = true;
        canvas.showAnalyticRules = "";
        var image = render();
        verify(!ruleColourIn(image, 60, 140, 340, 160), "no rule shape");
        verify(near(image, 50, 40, [119, 119, 119], 3), "the exclusive area's veil");
        canvas.showAnalyticRules = undefined;
        image = render();
        verify(ruleColourIn(image, 60, 140, 340, 160), "every rule while the name is undefined");
        canvas.showExclusiveArea = false;
        image = render();
        verify(near(image, 50, 40, [255, 255, 255], 2), "exclusive areas off");
    }

    // Only the shape whose name is shown; the video output derives the name
    // from the current rule's timeline key.
    function test_shownRuleByName() {
        canvas.jsonRules = { Counting: {
            Door: door.Counting.Door,
            Gate: { Line: [[{ x: 2000, y: 8000 }, { x: 5000, y: 8000 }, { x: 8000, y: 8000 }]] } } };
        canvas.showAnalyticRules = "Door";
        var image = render();
        verify(ruleColourIn(image, 190, 145, 210, 155));
        verify(!ruleColourIn(image, 190, 235, 210, 245));
        canvas.showAnalyticRules = "Gate";
        image = render();
        verify(!ruleColourIn(image, 190, 145, 210, 155));
        verify(ruleColourIn(image, 190, 235, 210, 245));
    }

    Component {
        id: outputComponent
        MainVideoOutput { width: 100; height: 100 }
    }

    Component {
        id: stereoCellComponent
        QtObject {
            property bool isStereoCamera: false
            property size resolution: Qt.size(1280, 720)
            property var stereoCameraInfo: ({ baseline: 60 })
            property var rules: ({})
            property var jsonRules: ({})
            property var metadata: ({})
            property var metj: ({})
            property var motionDetectionAlerts: []
        }
    }

    // The plug-in's effect as it comes, for its own shader text.
    Component {
        id: bareEffectComponent
        LustrelShaderEffect {}
    }

    // A picture that only the effect can show in the output's place: red on
    // the left, blue on the right, a green band along the top.
    Component {
        id: stereoPictureComponent
        Item {
            x: 250
            width: 100
            height: 100
            Rectangle { width: 50; height: 100; color: "#FFFF0000" }
            Rectangle { x: 50; width: 50; height: 100; color: "#FF0000FF" }
            Rectangle { width: 100; height: 10; color: "#FF00FF00" }
        }
    }

    // The stereo shader is loaded only for a stereo camera, over the video
    // output, following the cell's resolution and stereo information; it
    // draws with the plug-in's own shader, which passes the picture through.
    function test_stereoEffectFollowsTheCell() {
        var cell = createTemporaryObject(stereoCellComponent, test);
        var output = createTemporaryObject(outputComponent, picture, { viewcell: cell });
        verify(!output.stereoEffect.active);
        compare(output.stereoEffect.item, null);
        cell.isStereoCamera = true;
        tryCompare(output.stereoEffect, "status", Loader.Ready);
        var effect = output.stereoEffect.item;
        var own = String(createTemporaryObject(bareEffectComponent, test).fragmentShaderSource);
        verify(own.indexOf("gl_FragColor") >= 0 && own.indexOf("sampler2D source") >= 0, own);
        compare(String(effect.fragmentShader), own);
        // The effect shows its source, here a known picture, in the output's
        // place (0, 0, 100, 100) and hides the picture itself.
        effect.video = createTemporaryObject(stereoPictureComponent, picture);
        tryVerify(function () {
            var shot = grabImage(picture);
            return Qt.colorEqual(shot.pixel(25, 60), "#ff0000") && Qt.colorEqual(shot.pixel(75, 60), "#0000ff")
                   && Qt.colorEqual(shot.pixel(50, 4), "#00ff00") && Qt.colorEqual(shot.pixel(275, 60), "#ffffff");
        }, 3000, "the picture passes through the effect, the right way up");
        effect.video = Qt.binding(function () { return output.videoOutput; });
        compare(effect.source.sourceItem, output.videoOutput);
        verify(effect.source.hideSource);
        compare(effect.resolution, Qt.size(1280, 720));
        compare(effect.stereoCameraInfo.baseline, 60);
        cell.isStereoCamera = false;
        compare(output.stereoEffect.item, null);
    }

    function test_currentRuleKeyNamesTheShape() {
        var output = createTemporaryObject(outputComponent, test);
        var kept = [StoreProvider.currentRule, StoreProvider.preferenceAnalyticRulesVisible];
        StoreProvider.currentRule = "Door@Counting";
        compare(output.canvas.showAnalyticRules, "Door");
        StoreProvider.currentRule = "Door@Counting@x";
        compare(output.canvas.showAnalyticRules, "Door");
        StoreProvider.preferenceAnalyticRulesVisible = false;
        compare(output.canvas.showAnalyticRules, "");
        StoreProvider.currentRule = kept[0];
        StoreProvider.preferenceAnalyticRulesVisible = kept[1];
    }

    // Whichever form of the rules changed last decides what is drawn.
    function test_lastRulesInputReplacesTheShapes() {
        var top = { Rules: { Rule: { "@Type": "LineDetection", "@Name": "Top",
                                     Polyline: { Point: [{ "@x": "2000", "@y": "2000" }, { "@x": "5000", "@y": "2000" },
                                                         { "@x": "8000", "@y": "2000" }] } } } };
        canvas.rules = top;
        var image = render();
        verify(ruleColourIn(image, 190, 55, 210, 65), "element-form line at the top");
        canvas.jsonRules = door;
        image = render();
        verify(!ruleColourIn(image, 190, 55, 210, 65), "the element-form shape is gone");
        verify(ruleColourIn(image, 190, 145, 210, 155), "the JSON-form line");
        canvas.rules = top;
        image = render();
        verify(ruleColourIn(image, 190, 55, 210, 65));
        verify(!ruleColourIn(image, 190, 145, 210, 155));
        compare(canvas.ruleShapes.length, 1);
    }

    // A crossing on a "Left" line: the blue arrow on the left side moves out by
    // up to 10 pixels and back, twice, then disappears.
    function test_leftArrowPulsesTwice() {
        canvas.rules = { Rules: { Rule: { "@Type": "LineDetection", "@Name": "L", Direction: "Left",
                                          Polyline: { Point: [{ "@x": "2000", "@y": "5000" }, { "@x": "5000", "@y": "5000" },
                                                              { "@x": "8000", "@y": "5000" }] } } } };
        var image = render();
        var shape = canvas.ruleShapes[0];
        compare(shape.leftArrowOffset, -1);
        var offsets = [], opacities = [];
        var record = function () {
            offsets.push(shape.leftArrowOffset);
            opacities.push(shape.opacity);
        };
        canvas.painted.connect(record);
        shape.crossed();
        // Any arrow colour: the left one's blue #3598db or the right one's
        // green #47b100.
        function arrowAt(shot, y) {
            var c = shot.pixel(200, y);
            var blue = Math.abs(c.r * 255 - 0x35) < 30 && Math.abs(c.g * 255 - 0x98) < 30
                       && Math.abs(c.b * 255 - 0xdb) < 30;
            var green = Math.abs(c.r * 255 - 0x47) < 30 && Math.abs(c.g * 255 - 0xb1) < 30
                        && c.b * 255 < 30;
            return blue || green;
        }
        var sawArrow = false, arrowsBelow = 0;
        tryVerify(function () {
            if (!sawArrow && shape.leftArrowOffset >= 3) {
                // The blue arrow above the line's middle, none below: the
                // same picture is looked at on both sides.
                var shot = grabImage(picture);
                for (var y = 100; y < 128 && !sawArrow; ++y)
                    sawArrow = arrowAt(shot, y) && Math.abs(shot.pixel(200, y).b * 255 - 0xdb) < 30;
                if (sawArrow) {
                    for (var below = 172; below <= 200; ++below)
                        arrowsBelow += arrowAt(shot, below) ? 1 : 0;
                }
            }
            return offsets.length > 0 && offsets[offsets.length - 1] === -1;
        }, 3000);
        canvas.painted.disconnect(record);
        verify(sawArrow, "the arrow was drawn on the left side");
        compare(arrowsBelow, 0, "no arrow on the right side");
        compare(shape.rightArrowOffset, -1);
        // Up and down twice: two peaks near 10, never beyond.
        var peaks = 0, rising = true, highest = -1;
        for (var i = 1; i < offsets.length; ++i) {
            highest = Math.max(highest, offsets[i]);
            if (rising && offsets[i] < offsets[i - 1] && offsets[i] >= 0) {
                verify(offsets[i - 1] >= 8, "peak " + offsets[i - 1]);
                ++peaks;
                rising = false;
            } else if (!rising && offsets[i] > offsets[i - 1]) {
                rising = true;
            }
        }
        compare(highest, 10);
        // The flash dims the line to 0.6 and back, and ends at full opacity.
        verify(Math.min.apply(null, opacities) < 0.65, "flash " + Math.min.apply(null, opacities));
        verify(Math.min.apply(null, opacities) >= 0.6);
        tryCompare(shape, "opacity", 1.0, 2000);
        compare(peaks, 2, JSON.stringify(offsets));
        image = render();
        for (var y2 = 90; y2 < 140; ++y2) {
            var c2 = image.pixel(200, y2);
            verify(!(Math.abs(c2.r * 255 - 0x35) < 30 && Math.abs(c2.b * 255 - 0xdb) < 30 && c2.g < 0.7),
                   "no arrow after the animation");
        }
    }

    // Tracked objects are drawn with any of their four switches and not at
    // all without them, whatever the rules switch says.
    function test_objectSwitches() {
        canvas.metj = { Tag: "MetaData",
                        Project: { CamH: 3500, Cx: 200, Cy: 150, W: 400, H: 300, Offsetx: 0, Offsety: 27.5, f: 200 },
                        Frame: { Objects: [{ Id: 1, Centroid: { x: 0, y: 0 }, Origin: { x: 0, y: 0 }, Height: 1700 }] } };
        canvas.showAnalyticRules = "";
        compare(canvas.tracking.objects.length, 1);
        function blockPixels(image) {
            var n = 0;
            for (var y = 0; y < 300; y += 1)
                for (var x = 100; x < 300; x += 1) {
                    var c = image.pixel(x, y);
                    if (c.r < 0.5 && c.b > 0.5 && c.b - c.r > 0.3)
                        ++n;
                }
            return n;
        }
        function changed(image) {
            var n = 0;
            for (var y = 0; y < 300; y += 2)
                for (var x = 0; x < 400; x += 2)
                    if (image.pixel(x, y).r < 0.99)
                        ++n;
            return n;
        }
        compare(changed(render()), 0, "all four switches off");
        canvas.showTrackingBlock = true;
        var image = render();
        WindowShots.save(window, "overlay-tracking-block");
        verify(blockPixels(image) > 100, "the tracking block's edges");
        canvas.showTrackingBlock = false;
        canvas.showObjectHeight = true;
        // The peak (2/3 of 1700 above the nadir) is at the middle, (200, 150):
        // the label's dark box is centred there, with white text inside.
        function label(image, cy) {
            var white = 0;
            for (var y = cy - 7; y <= cy + 7; ++y)
                for (var x = 182; x <= 218; ++x) {
                    var c = image.pixel(x, y);
                    if (c.r > 0.8 && c.g > 0.8 && c.b > 0.8)
                        ++white;
                }
            return near(image, 181, cy - 8, [102, 102, 102], 4) && near(image, 219, cy + 8, [102, 102, 102], 4)
                   && white > 8;
        }
        image = render();
        WindowShots.save(window, "overlay-height-label");
        verify(label(image, 150), "the height label on the peak");
        canvas.showPosition = true;
        image = render();
        verify(label(image, 175), "25 px lower beside the position marker");
    }

    // A 2D box in its id colour, red while loitering, through the canvas's
    // element-form input.
    function test_loiteringBoxColour() {
        function frame(events) {
            var s = { "tt:VideoAnalytics": { "tt:Frame": {
                "tt:Transformation": { "tt:Scale": { "@x": "0.0025", "@y": "0.0025" } },
                "tt:Object": { "@ObjectId": "4", "tt:Appearance": { "tt:Shape": { "tt:BoundingBox": {
                    "@left": "100", "@top": "60", "@right": "300", "@bottom": "100" } } } } } } };
            if (events)
                s["tt:Event"] = { "wsnt:NotificationMessage": events };
            return { "tt:MetadataStream": s };
        }
        function loitering(operation) {
            return { "wsnt:Topic": { "#text": "tns1:RuleEngine/LoiteringDetector/ARVL_ObjectIsLoitering" },
                     "wsnt:Message": { "tt:Message": { "@PropertyOperation": operation,
                         "tt:Source": { "tt:SimpleItem": { "@Name": "Rule", "@Value": "Wait" } },
                         "tt:Key": { "tt:SimpleItem": { "@Name": "ObjectId", "@Value": "4" } } } } };
        }
        // The most saturated pixel of the box's top edge (x 100..300, y 45).
        function edge(image) {
            var best = null, most = -1;
            for (var y = 40; y <= 50; ++y) {
                var c = image.pixel(200, y);
                var spread = Math.max(c.r, c.g, c.b) - Math.min(c.r, c.g, c.b);
                if (spread > most) {
                    most = spread;
                    best = c;
                }
            }
            return best;
        }
        canvas.showTrackingBlock = true;
        canvas.metadata = frame();
        var c = edge(render());
        verify(c.g - c.r > 0.3 && c.g - c.b > 0.3, "id 4 is green: " + c);
        canvas.metadata = frame([loitering("Initialized")]);
        c = edge(render());
        verify(c.r - c.g > 0.3 && c.r - c.b > 0.3, "red while loitering: " + c);
        canvas.metadata = frame([loitering("Deleted")]);
        c = edge(render());
        verify(c.g - c.r > 0.3, "back to its id colour: " + c);
    }
}
