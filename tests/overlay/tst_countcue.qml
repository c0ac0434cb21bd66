import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// The camera's count on the picture, in the real program (JSON metadata):
// stepping into a second in which the camera counted on the chosen rule
// flashes the rule's line and shows "+1 In" on its In side for about a
// second; a second without counts shows nothing.
TestCase {
    name: "CountCue"
    when: program.ready

    ProgramWindow { id: program }

    property var canvas: null
    property var cue: null

    function initTestCase() {
        var clip = SampleFiles.generate("door.mp4", ["--duration", "20", "--fps", "10", "--size", "640x480",
                                                     "--seed", "3", "--people", "6", "--preset", "ultrafast",
                                                     "--start", "2017-07-18T10:00:00.000Z"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
        canvas = program.find("drawMotionCanvas");
        cue = program.find("cameraCountCue");
        verify(cue !== null);
        tryVerify(function () { return canvas.width > 0 && canvas.ruleShapes.length > 0; }, 20000);
        verify(cue.geometry !== null, "the chosen rule's line is known");
    }

    // A second in which the camera counted only `key`, after a second in
    // which it counted nothing.
    function countedSecond(key, other) {
        var records = StoreProvider.timelineRecords;
        var counts = {};
        records.forEach(function (r) { counts[r.seqNum] = r; });
        for (var i = 0; i < records.length; i++) {
            var r = records[i];
            var before = counts[r.seqNum - 1];
            if (r.seqNum > 0 && r[key] > 0 && r[other] === 0 && (!before || (before["in"] === 0 && before.out === 0)))
                return r;
        }
        return null;
    }

    function colourNear(c, r, g, b) {
        return Math.abs(c.r * 255 - r) < 40 && Math.abs(c.g * 255 - g) < 40 && Math.abs(c.b * 255 - b) < 40;
    }

    // Share of the badge's middle row in its own colour.
    function badgeShows(image, badge, r, g, b) {
        var hits = 0;
        for (var dx = -badge.width / 2 + 4; dx < badge.width / 2 - 4; dx += 2) {
            var p = badge.mapToItem(program.window.contentItem, badge.width / 2 + dx, 3);
            if (colourNear(image.pixel(Math.round(p.x), Math.round(p.y)), r, g, b))
                hits++;
        }
        return hits >= 3;
    }

    function cueFor(key, other, badge, colour, text) {
        var record = countedSecond(key, other);
        verify(record !== null, "the camera counted " + key + " somewhere");
        Actions.jumpToVideoPlayTime(record.seqNum - 1, "Paused");
        tryCompare(StoreProvider, "videoCurrentSeqNum", record.seqNum - 1, 20000);
        tryCompare(cue.inLabel.parent, "opacity", 0, 5000);

        tryVerify(program.activate);
        keyClick(Qt.Key_Right);
        tryCompare(StoreProvider, "videoCurrentSeqNum", record.seqNum, 20000);
        tryVerify(function () { return badge.parent.opacity === 1; }, 5000, "the cue appears");
        compare(badge.visible, true);
        compare(badge.text, text.replace("N", record[key]));
        // Beside the line, on its own side: the In badge on the side the
        // direction circles call In.
        var g = cue.geometry;
        var anchor = key === "in" ? g.inAt : g.outAt;
        fuzzyCompare(badge.x + badge.width / 2, anchor.x, 1);
        waitForRendering(program.window.contentItem);
        var image = grabImage(program.window.contentItem);
        verify(badgeShows(image, badge, colour[0], colour[1], colour[2]), "the badge is drawn");
        // The line flashes in yellow.
        var middle = g.lines[0][1];
        var onLine = cue.mapToItem(program.window.contentItem, middle.x, middle.y);
        tryVerify(function () {
            var c = grabImage(program.window.contentItem).pixel(Math.round(onLine.x), Math.round(onLine.y));
            return colourNear(c, 0xFF, 0xD2, 0x3F);
        }, 2000, "the line flashes");
        return record;
    }

    function test_1_inCountShowsBesideTheLine() {
        cueFor("in", "out", cue.inLabel, [0x26, 0x60, 0xB7], "+N In");
        verify(!cue.outLabel.visible);
        program.shot("overlay-count-cue-in");
        // About a second, then gone.
        tryCompare(cue.inLabel.parent, "opacity", 0, 3000);
    }

    function test_2_outCount() {
        var record = cueFor("out", "in", cue.outLabel, [0xE4, 0x60, 0x20], "+N Out");
        verify(!cue.inLabel.visible);
        tryCompare(cue.outLabel.parent, "opacity", 0, 3000);

        // On to a second without counts: nothing shows.
        var counts = {};
        StoreProvider.timelineRecords.forEach(function (r) { counts[r.seqNum] = r["in"] + r.out; });
        if (!counts[record.seqNum + 1]) {
            keyClick(Qt.Key_Right);
            tryCompare(StoreProvider, "videoCurrentSeqNum", record.seqNum + 1, 20000);
            wait(200);
            compare(cue.outLabel.parent.opacity, 0);
        }
    }
}
