.pragma library
.import "../reducers/timeline.js" as Timeline
.import "../reducers/clockzones.js" as ClockZones
"use strict";

// Clock time along the timeline chart, whose axis is the play sequence (one
// step per recorded second, gaps left out): where to put time labels, where
// one recording ends and the next begins, and where the day changes. Clock
// times are on the clock the user chose: `zones` is the state's
// `videoClockZones` (empty: this computer's zone).

// Label intervals in seconds; the first that leaves enough room is used.
var intervals = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200];

function pad(n) {
    return n < 10 ? "0" + n : String(n);
}

function secondOfDay(timestamp, zones) {
    var d = ClockZones.wallClock(zones, timestamp);
    return d.hours * 3600 + d.minutes * 60 + d.seconds;
}

function dayOf(timestamp, zones) {
    var d = ClockZones.wallClock(zones, timestamp);
    return d.year * 10000 + d.month * 100 + d.date;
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
function timeLabels(table, seqCount, width, spacing, zones) {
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
        var d = ClockZones.wallClock(zones, timestamp);
        return pad(d.hours) + ":" + pad(d.minutes) + (withSeconds ? ":" + pad(d.seconds) : "");
    }
    var ranges = sortedRanges(table);
    var lastX = -Infinity;
    for (var r = 0; r < ranges.length; r++) {
        var range = ranges[r];
        var start = Timeline.truncTimestamp(range.startTimestamp);
        var first = (interval - secondOfDay(start, zones) % interval) % interval;
        // A recording after another is labelled where it begins, in place
        // of a label of the one before that would crowd it.
        if (r > 0) {
            var startX = xOf(range.startSeq, seqCount, width);
            if (labels.length > 0 && startX - lastX < spacing)
                labels.pop();
            labels.push({ x: startX, text: text(start, secondOfDay(start, zones) % 60 !== 0 || interval < 60) });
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
function boundaries(table, seqCount, width, zones) {
    var result = [];
    var ranges = sortedRanges(table);
    function dayText(timestamp) {
        var d = ClockZones.wallClock(zones, timestamp);
        return Qt.formatDate(new Date(d.year, d.month, d.date), "d MMM");
    }
    for (var r = 0; r < ranges.length; r++) {
        var range = ranges[r];
        var start = Timeline.truncTimestamp(range.startTimestamp);
        if (r > 0) {
            var dayChange = dayOf(start, zones) !== dayOf(ranges[r - 1].endTimestamp, zones);
            result.push({ x: xOf(range.startSeq, seqCount, width), seqNum: range.startSeq,
                          dayChange: dayChange, text: dayChange ? dayText(start) : "" });
        }
        // Midnights within the recording.
        var midnight = ClockZones.nextMidnight(zones, start);
        while (midnight <= range.endTimestamp) {
            var seqNum = range.startSeq + Math.round((midnight - start) / 1000);
            result.push({ x: xOf(seqNum, seqCount, width), seqNum: seqNum, dayChange: true,
                          text: dayText(midnight) });
            midnight = ClockZones.nextMidnight(zones, midnight);
        }
    }
    return result;
}

// The clock time "10:00:13" of a sequence number.
function clockOfSeqNum(table, seqNum, zones) {
    var t = Timeline.calcTimestampBySeqNum(table, seqNum);
    if (t < 0)
        return "";
    var d = ClockZones.wallClock(zones, t);
    return pad(d.hours) + ":" + pad(d.minutes) + ":" + pad(d.seconds);
}
