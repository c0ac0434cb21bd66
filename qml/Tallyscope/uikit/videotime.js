.pragma library
.import "../reducers/clockzones.js" as ClockZones
"use strict";

// Times of the video as the tool bar shows them and as the user types them.
// Clock times are on the clock the user chose: `zones` is the state's
// `videoClockZones` (empty: this computer's zone).

function pad(number, width) {
    var text = String(number);
    while (text.length < width)
        text = "0" + text;
    return text;
}

// "10:00:02.400": the clock time of an instant, to the millisecond.
function clockText(timestamp, zones) {
    var wall = ClockZones.wallClock(zones, timestamp);
    return pad(wall.hours, 2) + ":" + pad(wall.minutes, 2) + ":"
            + pad(wall.seconds, 2) + "." + pad(wall.milliseconds, 3);
}

// "0:07", "12:07", "1:02:07": a length of whole seconds.
function durationText(seconds) {
    seconds = Math.max(0, Math.floor(seconds));
    var hours = Math.floor(seconds / 3600);
    var minutes = Math.floor(seconds / 60) % 60;
    var rest = seconds % 60;
    return hours > 0 ? hours + ":" + pad(minutes, 2) + ":" + pad(rest, 2)
                     : minutes + ":" + pad(rest, 2);
}

// The instant that a typed clock time names within the video from `start`
// to `end` (ms): "10:00:13", "10:00", "10:00:13.5", each optionally after a
// date "2017-07-18". Without a date, the first day of the video on which
// that time lies within the video. Returns { timestamp } or { error } with
// the text to show.
function parseClockTime(text, start, end, zones) {
    var match = /^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2})[ T]+)?(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,3}))?)?\s*$/
            .exec(text);
    if (!match)
        return { error: qsTr("Type a time as hh:mm:ss") };
    var hours = Number(match[4]);
    var minutes = Number(match[5]);
    var seconds = match[6] !== undefined ? Number(match[6]) : 0;
    var millis = match[7] !== undefined ? Number((match[7] + "00").slice(0, 3)) : 0;
    if (hours > 23 || minutes > 59 || seconds > 59)
        return { error: qsTr("Type a time as hh:mm:ss") };

    // The video's whole first second counts, as the sequence does.
    var first = Math.floor(start / 1000) * 1000;
    var candidates = [];
    if (match[1] !== undefined) {
        candidates = ClockZones.instantsOf(zones, Number(match[1]), Number(match[2]) - 1, Number(match[3]),
                                           hours, minutes, seconds, millis);
    } else {
        // Every day the video's clock shows, from its first to its last.
        var day = ClockZones.wallClock(zones, start);
        var lastDay = ClockZones.wallClock(zones, end);
        var last = Date.UTC(lastDay.year, lastDay.month, lastDay.date);
        for (var n = 0; Date.UTC(day.year, day.month, day.date + n) <= last; n++) {
            candidates = candidates.concat(ClockZones.instantsOf(zones, day.year, day.month, day.date + n,
                                                                 hours, minutes, seconds, millis));
        }
    }
    for (var i = 0; i < candidates.length; i++) {
        if (candidates[i] >= first && candidates[i] <= end)
            return { timestamp: Math.max(candidates[i], start) };
    }
    return { error: qsTr("Not in this video (%1 to %2)").arg(clockText(start, zones).slice(0, 8))
                                                          .arg(clockText(end, zones).slice(0, 8)) };
}
