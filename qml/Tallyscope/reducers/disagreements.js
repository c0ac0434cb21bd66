.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// Where the manual counts and the camera's disagree, allowing for reaction
// time: a person presses a little after the crossing, often in the next
// second. A manual count matches a camera count of the same direction at
// most `tolerance` ms away; only what stays unmatched disagrees. Both
// timelines hold whole seconds, so a tolerance of 1000 lets neighbouring
// seconds match. The CSV still compares second by second.

var defaultTolerance = 1000;
// The choices the user has, in ms.
var tolerances = [0, 1000, 2000, 3000];

var directions = ["in", "out"];

function hasCounts(record) {
    return record["in"] > 0 || record.out > 0;
}

// Calls unmatched(record, isCamera) for every record holding a count of
// direction `key` that finds no partner. In time order both sides are
// matched earliest first, which leaves the fewest unmatched: a count older
// than the other side's next one by more than the tolerance can never be
// matched any more.
function matchDirection(camera, manual, key, tolerance, unmatched) {
    var i = -1;
    var j = -1;
    var cameraLeft = 0;
    var manualLeft = 0;
    function nextCamera() {
        for (i++; i < camera.length && !(camera[i][key] > 0); i++) {}
        cameraLeft = i < camera.length ? camera[i][key] : 0;
    }
    function nextManual() {
        for (j++; j < manual.length && !(manual[j][key] > 0); j++) {}
        manualLeft = j < manual.length ? manual[j][key] : 0;
    }
    nextCamera();
    nextManual();
    while (i < camera.length && j < manual.length) {
        var c = camera[i].timestamp;
        var m = manual[j].timestamp;
        if (c < m - tolerance) {
            unmatched(camera[i], true);
            nextCamera();
        } else if (m < c - tolerance) {
            unmatched(manual[j], false);
            nextManual();
        } else {
            var matched = Math.min(cameraLeft, manualLeft);
            cameraLeft -= matched;
            manualLeft -= matched;
            if (cameraLeft === 0)
                nextCamera();
            if (manualLeft === 0)
                nextManual();
        }
    }
    for (; i < camera.length; nextCamera())
        unmatched(camera[i], true);
    for (; j < manual.length; nextManual())
        unmatched(manual[j], false);
}

// The sequence numbers, ascending and each once, of the seconds holding an
// unmatched count of either direction. seqNumOf(timestamp) numbers a manual
// second; camera records carry their number.
function unmatchedSeqNums(camera, manual, tolerance, seqNumOf) {
    var marked = {};
    var seqNums = [];
    function unmatched(record, isCamera) {
        var seqNum = isCamera ? record.seqNum : seqNumOf(record.timestamp);
        if (seqNum >= 0 && !marked[seqNum]) {
            marked[seqNum] = true;
            seqNums.push(seqNum);
        }
    }
    for (var d = 0; d < directions.length; d++)
        matchDirection(camera, manual, directions[d], tolerance, unmatched);
    return seqNums.sort(function (a, b) { return a - b; });
}

// The stretch of seconds around `second` within which matches can change
// when the counts of that second change: counts further than the tolerance
// from every count of the stretch never match into it. Returns the first
// and last second of it and the index ranges of both timelines.
function stretchAround(camera, manual, second, tolerance) {
    var byTimestamp = ObjectHelpers.byTimestamp;
    var c = Timeline.binaryIndexOfNearestLTE(camera, second, byTimestamp);
    var m = Timeline.binaryIndexOfNearestLTE(manual, second, byTimestamp);
    var first = second;
    var ci = c;
    var mi = m;
    for (;;) {
        while (ci >= 0 && (camera[ci].timestamp >= first || !hasCounts(camera[ci])))
            ci--;
        while (mi >= 0 && (manual[mi].timestamp >= first || !hasCounts(manual[mi])))
            mi--;
        var before = Math.max(ci >= 0 ? camera[ci].timestamp : -Infinity,
                              mi >= 0 ? manual[mi].timestamp : -Infinity);
        if (before < first - tolerance)
            break;
        first = before;
    }
    var last = second;
    ci = c + 1;
    mi = m + 1;
    for (;;) {
        while (ci < camera.length && (camera[ci].timestamp <= last || !hasCounts(camera[ci])))
            ci++;
        while (mi < manual.length && (manual[mi].timestamp <= last || !hasCounts(manual[mi])))
            mi++;
        var after = Math.min(ci < camera.length ? camera[ci].timestamp : Infinity,
                             mi < manual.length ? manual[mi].timestamp : Infinity);
        if (after > last + tolerance)
            break;
        last = after;
    }
    function range(list) {
        var from = Timeline.binaryIndexOfNearestLTE(list, first - 1, byTimestamp) + 1;
        var to = Timeline.binaryIndexOfNearestLTE(list, last, byTimestamp) + 1;
        return list.slice(from, to);
    }
    return { first: first, last: last, camera: range(camera), manual: range(manual) };
}

// `list` (ascending sequence numbers) after the counts of `second` changed:
// only the stretch around it is matched again. Returns `list` itself when
// nothing changed.
function afterSecondChanged(list, camera, manual, second, tolerance, seqNumOf) {
    var stretch = stretchAround(camera, manual, second, tolerance);
    var fresh = unmatchedSeqNums(stretch.camera, stretch.manual, tolerance, seqNumOf);
    var low = seqNumOf(stretch.first);
    var high = seqNumOf(stretch.last);
    if (low < 0 || high < 0)
        return null; // a second outside the sequence: the caller walks everything
    var from = 0;
    while (from < list.length && list[from] < low)
        from++;
    var to = from;
    while (to < list.length && list[to] <= high)
        to++;
    var old = list.slice(from, to);
    if (old.length === fresh.length && old.every(function (n, k) { return n === fresh[k]; }))
        return list;
    return list.slice(0, from).concat(fresh, list.slice(to));
}
