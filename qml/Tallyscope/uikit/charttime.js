.pragma library
.import "../reducers/timeline.js" as Timeline
"use strict";

// Clock time along the timeline chart, whose axis is the play sequence (one
// step per recorded second, gaps left out): where to put time labels, where
// one recording ends and the next begins, and where the day changes. Clock
// times are the computer's local time, as everywhere in the program.

// Label intervals in seconds; the first that leaves enough room is used.
var intervals = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200];

function pad(n) {
    return n < 10 ? "0" + n : String(n);
}

function secondOfDay(timestamp) {
    var d = new Date(timestamp);
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
}

function dayOf(timestamp) {
    var d = new Date(timestamp);
    return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate();
}

function nextMidnight(timestamp) {
    var d = new Date(timestamp);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
}

function xOf(seqNum, seqCount, width) {
    return seqCount > 1 ? width * seqNum / (seqCount - 1) : 0;
}

function sortedRanges(table) {
    return table && table.ranges ? table.ranges.slice().sort(function (a, b) {
        return a.startSeq - b.startSeq;
    }) : [];
}

// Labels [{ x, text }] at whole multiples of an interval of the clock,
// at least `spacing` pixels apart: hours on a long video, seconds on a
// short one.
function timeLabels(table, seqCount, width, spacing) {
    var labels = [];
    if (seqCount < 2 || width <= 0)
        return labels;
    var perSecond = width / (seqCount - 1);
    var interval = intervals[intervals.length - 1];
    for (var i = 0; i < intervals.length; i++) {
        if (intervals[i] * perSecond >= spacing) {
            interval = intervals[i];
            break;
        }
    }
    function text(timestamp, withSeconds) {
        var d = new Date(timestamp);
        return pad(d.getHours()) + ":" + pad(d.getMinutes()) + (withSeconds ? ":" + pad(d.getSeconds()) : "");
    }
    var ranges = sortedRanges(table);
    var lastX = -Infinity;
    for (var r = 0; r < ranges.length; r++) {
        var range = ranges[r];
        var start = Timeline.truncTimestamp(range.startTimestamp);
        var first = (interval - secondOfDay(start) % interval) % interval;
        // A recording after another is labelled where it begins, in place
        // of a label of the one before that would crowd it.
        if (r > 0) {
            var startX = xOf(range.startSeq, seqCount, width);
            if (labels.length > 0 && startX - lastX < spacing)
                labels.pop();
            labels.push({ x: startX, text: text(start, secondOfDay(start) % 60 !== 0 || interval < 60) });
            lastX = startX;
            if (first === 0)
                first = interval;
        }
        for (var k = first; range.startSeq + k <= range.endSeq; k += interval) {
            var x = xOf(range.startSeq + k, seqCount, width);
            // Nor one whose text would run past the band's end.
            if (x - lastX < spacing || x > width - 48)
                continue;
            labels.push({ x: x, text: text(start + k * 1000, interval < 60) });
            lastX = x;
        }
    }
    return labels;
}

// Where a recording begins after another ([{ x, seqNum, dayChange, text }]),
// and where the clock passes midnight inside a recording. A boundary at
// which the day changes carries the new day as its text.
function boundaries(table, seqCount, width) {
    var result = [];
    var ranges = sortedRanges(table);
    function dayText(timestamp) {
        return Qt.formatDate(new Date(timestamp), "d MMM");
    }
    for (var r = 0; r < ranges.length; r++) {
        var range = ranges[r];
        var start = Timeline.truncTimestamp(range.startTimestamp);
        if (r > 0) {
            var dayChange = dayOf(start) !== dayOf(ranges[r - 1].endTimestamp);
            result.push({ x: xOf(range.startSeq, seqCount, width), seqNum: range.startSeq,
                          dayChange: dayChange, text: dayChange ? dayText(start) : "" });
        }
        // Midnights within the recording.
        var midnight = nextMidnight(start);
        while (midnight <= range.endTimestamp) {
            var seqNum = range.startSeq + Math.round((midnight - start) / 1000);
            result.push({ x: xOf(seqNum, seqCount, width), seqNum: seqNum, dayChange: true,
                          text: dayText(midnight) });
            midnight = nextMidnight(midnight);
        }
    }
    return result;
}

// The clock time "10:00:13" of a sequence number.
function clockOfSeqNum(table, seqNum) {
    var t = Timeline.calcTimestampBySeqNum(table, seqNum);
    if (t < 0)
        return "";
    var d = new Date(t);
    return pad(d.getHours()) + ":" + pad(d.getMinutes()) + ":" + pad(d.getSeconds());
}
