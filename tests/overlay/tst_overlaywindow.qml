import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// The overlay in the real program with a recording made like the demo set
// (door, flow path and exclusive area): the drawn counting line lies on the
// door line painted on the floor, and the selector lists and switches the
// recording's counting rules.
TestCase {
    id: test
    name: "OverlayWindow"
    when: program.ready

    ProgramWindow { id: program }

    property var canvas: null

    function initTestCase() {
        var clip = SampleFiles.generate("door.mp4", ["--duration", "6", "--fps", "10", "--size", "640x480",
                                                     "--seed", "1", "--people", "2", "--flow-path",
                                                     "--exclusive-area", "--preset", "ultrafast",
                                                     "--start", "2017-07-18T10:00:00.400+08:00"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
        canvas = program.find("drawMotionCanvas");
        verify(canvas !== null);
        // The first frame is on screen and the rules are read.
        tryVerify(function () { return canvas.width > 0 && canvas.ruleShapes.length > 0; }, 20000);
        wait(300);
    }

    function shapeNamed(name) {
        return canvas.ruleShapes.filter(function (s) { return s.name === name; })[0];
    }

    // Window points along the shape's polyline, away from its ends.
    function pointsAlong(shape, count) {
        var p = shape.points, out = [];
        for (var i = 1; i < count; ++i) {
            var t = i / count;
            var seg = t < 0.5 ? [p[0], p[1], t * 2] : [p[1], p[2], t * 2 - 1];
            var x = (seg[0].x + (seg[1].x - seg[0].x) * seg[2]) * canvas.width;
            var y = (seg[0].y + (seg[1].y - seg[0].y) * seg[2]) * canvas.height;
            out.push(canvas.mapToItem(program.window.contentItem, x, y));
        }
        return out;
    }

    // Window points along the flow path's seven arrows, away from their
    // ends (the heads and where arrows meet).
    function pointsAlongSegments(shape, perSegment) {
        var out = [];
        shape.segments.forEach(function (seg) {
            for (var i = 2; i < perSegment - 1; ++i) {
                var t = i / perSegment;
                out.push(canvas.mapToItem(program.window.contentItem,
                                          (seg[0].x + (seg[1].x - seg[0].x) * t) * canvas.width,
                                          (seg[0].y + (seg[1].y - seg[0].y) * t) * canvas.height));
            }
        });
        return out;
    }

    function share(image, points, dy, test) {
        var hits = 0;
        for (var i = 0; i < points.length; ++i) {
            var c = image.pixel(Math.round(points[i].x), Math.round(points[i].y + dy));
            if (test(c.r * 255, c.g * 255, c.b * 255))
                ++hits;
        }
        return hits / points.length;
    }

    // Like share, but a point counts when any pixel of the 3 x 3 box round
    // it passes: thin slanted lines cover no pixel centre fully.
    function shareAround(image, points, test) {
        var hits = 0;
        points.forEach(function (p) {
            var hit = false;
            for (var dy = -1; dy <= 1 && !hit; ++dy)
                for (var dx = -1; dx <= 1 && !hit; ++dx) {
                    var c = image.pixel(Math.round(p.x) + dx, Math.round(p.y) + dy);
                    hit = test(c.r * 255, c.g * 255, c.b * 255);
                }
            if (hit)
                ++hits;
        });
        return hits / points.length;
    }

    function isTape(r, g, b) { return r > 200 && g > 150 && g < 225 && b < 110; }
    function isRule(r, g, b) { return r < 80 && g > 200 && b > 170; }

    // The paused first frame keeps its shape: 4:3 letterboxed in the panel,
    // the canvas exactly over it.
    function test_0_pictureKeepsItsAspect() {
        var output = program.find("mainVideoOutput");
        // The output learns the picture's size from the frames it renders, so
        // on a busy machine the fit may land a few frames after the import.
        tryVerify(function () {
            var c = output.videoOutput.contentRect;
            return Math.abs(c.width / c.height - 640 / 480) < 0.01
                    && canvas.width === c.width && canvas.height === c.height;
        }, 5000, "the canvas covers the 4:3 picture");
        var content = output.videoOutput.contentRect;
        verify(content.width < output.width - 100, "bars beside the picture");
        var left = canvas.mapToItem(output, 0, 0);
        fuzzyCompare(left.x, content.x, 0.5);
    }

    function test_1_countingLineLiesOnTheDoorLine() {
        compare(StoreProvider.currentRule, "Door@Counting");
        compare(canvas.showAnalyticRules, "Door");
        var door = shapeNamed("Door");
        verify(door !== undefined);
        var along = pointsAlong(door, 40);

        Actions.setVideoPreference("preferenceAnalyticRulesVisible", false);
        wait(100);
        program.shot("overlay-door-rules-off");
        var plain = grabImage(program.window.contentItem);
        var onTape = share(plain, along, 0, isTape);
        verify(onTape >= 0.8, "the picture's door line under the rule: " + onTape);

        Actions.setVideoPreference("preferenceAnalyticRulesVisible", true);
        wait(100);
        program.shot("overlay-door-rules-on");
        var drawn = grabImage(program.window.contentItem);
        verify(share(drawn, along, 0, isRule) >= 0.95, "the drawn counting line");
        // Narrow: 6 px off the line the floor shows again.
        verify(share(drawn, along, -6, isRule) <= 0.05);
        verify(share(drawn, along, 6, isRule) <= 0.05);
        // The other rule's shape is not drawn while Door is current: where
        // its arrows would run, the picture shows (the next test sees them
        // there once Passage is chosen).
        var passage = shapeNamed("Passage");
        verify(passage !== undefined);
        var passageShare = shareAround(drawn, pointsAlongSegments(passage, 10), isRule);
        verify(passageShare <= 0.1, "the flow path is not drawn: " + passageShare);
    }

    function test_2_selectorListsAndSwitchesTheRules() {
        var combo = program.find("rulesComboBox");
        verify(combo !== null);
        compare(combo.count, 2);
        var texts = [combo.textAt(0), combo.textAt(1)];
        compare(JSON.stringify(texts), JSON.stringify(StoreProvider.videoJsonRuleList));
        verify(texts.indexOf("Door@Counting") >= 0);
        verify(texts.indexOf("Passage@FlowPathCounting") >= 0);
        compare(combo.displayText, texts[0]);
        verify(combo.enabled);

        mouseClick(combo);
        tryVerify(function () { return combo.popup.opened; }, 3000);
        var list = combo.popup.contentItem;
        var other = texts.indexOf("Passage@FlowPathCounting");
        var item = list.itemAtIndex(other);
        verify(item !== null);
        program.shot("overlay-rule-selector-open");
        mouseClick(item);
        tryCompare(StoreProvider, "currentRule", "Passage@FlowPathCounting");
        compare(canvas.showAnalyticRules, "Passage");
        tryVerify(function () { return !combo.popup.visible; }, 3000);
        wait(100);
        program.shot("overlay-passage-rule");
        var image = grabImage(program.window.contentItem);
        verify(share(image, pointsAlong(shapeNamed("Door"), 40), 0, isRule) <= 0.1,
               "the door line is no longer drawn");
        var seg = shapeNamed("Passage").segments[0];
        var mid = canvas.mapToItem(program.window.contentItem, (seg[0].x + seg[1].x) / 2 * canvas.width,
                                   (seg[0].y + seg[1].y) / 2 * canvas.height);
        var near = [];
        for (var dy = -2; dy <= 2; ++dy)
            for (var dx = -2; dx <= 2; ++dx)
                near.push(Qt.point(mid.x + dx, mid.y + dy));
        verify(share(image, near, 0, isRule) > 0, "the flow path is drawn");
        var passageShare = shareAround(image, pointsAlongSegments(shapeNamed("Passage"), 10), isRule);
        verify(passageShare >= 0.8, "along all its arrows: " + passageShare);
    }

    // A person's pixel in the picture: a coloured or very dark shirt, not the
    // light grey floor, the grey wall or the yellow tape.
    function isPerson(c) {
        var r = c.r * 255, g = c.g * 255, b = c.b * 255;
        var spread = Math.max(r, g, b) - Math.min(r, g, b);
        var tape = r > 200 && g > 150 && b < 110;
        return !tape && (spread > 28 || (r + g + b) / 3 < 60);
    }

    function setObjectSwitches(on) {
        ["preferenceTrackingBlockVisible", "preferencePositionVisible", "preferenceObjectIdVisible",
         "preferenceObjectHeightVisible"].forEach(function (key) { Actions.setVideoPreference(key, on); });
    }

    // The projected peak (two thirds up the body) of every tracked object of
    // the shown frame lies on a person in the picture.
    function checkBlocksStandOnPeople(name) {
        Actions.setVideoPreference("preferenceAnalyticRulesVisible", false);
        setObjectSwitches(false);
        // A head beyond the picture's top or bottom edge cannot be checked.
        function peakOf(object) {
            return canvas.mapToItem(program.window.contentItem, object.peak.x * canvas.width,
                                    object.peak.y * canvas.height);
        }
        function inPicture(object) {
            var y = peakOf(object).y;
            return y >= canvas.mapToItem(program.window.contentItem, 0, 0).y + 3
                    && y <= canvas.mapToItem(program.window.contentItem, 0, canvas.height).y - 3;
        }
        // Step a second at a time to a frame with someone's head in view.
        for (var step = 0; step < 6 && canvas.tracking.objects.filter(inPicture).length === 0; ++step) {
            Actions.jumpToVideoPlayTimeByOffset(1000);
            wait(1000);
        }
        wait(200);
        var objects = canvas.tracking.objects;
        var picture = grabImage(program.window.contentItem);
        var misses = [], checked = 0;
        for (var i = 0; i < objects.length; ++i) {
            if (!inPicture(objects[i]))
                continue;
            ++checked;
            var peak = peakOf(objects[i]);
            if (!isPerson(picture.pixel(Math.round(peak.x), Math.round(peak.y))))
                misses.push(objects[i].id + " at " + Math.round(peak.x) + "," + Math.round(peak.y));
        }
        setObjectSwitches(true);
        wait(200);
        program.shot(name);
        verify(checked > 0, "no peak inside the picture among " + objects.length + " objects");
        compare(misses.length, 0, "peaks off a person (" + checked + " checked): " + misses.join("; "));
        setObjectSwitches(false);
        Actions.setVideoPreference("preferenceAnalyticRulesVisible", true);
    }

    function test_3_trackingBlocksStandOnPeople() {
        verify(canvas.tracking.model !== null, "a camera model from the JSON metadata");
        checkBlocksStandOnPeople("overlay-tracking-blocks");
    }

    // The same picture from an element-form recording: the XML stream's own
    // camera model places the blocks.
    function test_4_elementFormRecording() {
        var clip = SampleFiles.generate("door-element.mp4", ["--duration", "6", "--fps", "10", "--size", "640x480",
                                                             "--seed", "3", "--people", "3", "--flow-path",
                                                             "--metadata-form", "element", "--preset", "ultrafast",
                                                             "--start", "2017-07-19T14:15:00.000+08:00"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
        tryVerify(function () { return StoreProvider.videoTitle === "door-element.mp4"; }, 10000);
        tryVerify(function () {
            return canvas.metadata && canvas.metadata["tt:MetadataStream"] !== undefined;
        }, 20000, "element-form metadata on screen");
        verify(canvas.tracking.model.isFishEye === 0, "the element form's own model");
        checkBlocksStandOnPeople("overlay-tracking-blocks-element");
    }
}
