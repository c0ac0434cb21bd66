.pragma library
.import "importedvideo.js" as ImportedVideo
"use strict";

// The clock in which times are shown: this computer's, or the camera's.
// `videoClockZones` is empty while this computer's zone is chosen, else the
// files' spans with their cameras' zone offsets; the views read the wall
// clock of an instant through `wallClock`, typed times through `instantOf`.

function zonesOf(state) {
    if (state.preferenceCameraTimeZone !== true)
        return [];
    return (state.videoFiles || []).map(function (file) {
        return { start: file.start, end: file.end, zoneOffset: file.zoneOffset || 0 };
    });
}

// Derives `videoClockZones` after the other reducers; keeps the same list
// while neither the choice nor the files change.
function withClockZones(reducer) {
    return function (state, action) {
        var next = reducer(state, action);
        if (next === state && state.videoClockZones !== undefined)
            return next;
        if (state && next.videoFiles === state.videoFiles
                && next.preferenceCameraTimeZone === state.preferenceCameraTimeZone
                && state.videoClockZones !== undefined)
            return next;
        var result = {};
        for (var key in next)
            result[key] = next[key];
        result.videoClockZones = zonesOf(next);
        return result;
    };
}

// Seconds east of UTC of the camera that recorded `timestamp`, or null for
// this computer's zone.
function offsetAt(zones, timestamp) {
    if (!zones || zones.length === 0)
        return null;
    var file = ImportedVideo.playingFile(zones, timestamp);
    return file ? file.zoneOffset : null;
}

// The wall clock of an instant: year, month (0-11), date, hours, minutes,
// seconds, milliseconds.
function wallClock(zones, timestamp) {
    var offset = offsetAt(zones, timestamp);
    if (offset === null) {
        var local = new Date(timestamp);
        return { year: local.getFullYear(), month: local.getMonth(), date: local.getDate(),
                 hours: local.getHours(), minutes: local.getMinutes(), seconds: local.getSeconds(),
                 milliseconds: local.getMilliseconds() };
    }
    var d = new Date(timestamp + offset * 1000);
    return { year: d.getUTCFullYear(), month: d.getUTCMonth(), date: d.getUTCDate(),
             hours: d.getUTCHours(), minutes: d.getUTCMinutes(), seconds: d.getUTCSeconds(),
             milliseconds: d.getUTCMilliseconds() };
}

// The instants at which a wall clock reads the given time (month 0-11; the
// date may run past the month's end). In this computer's zone one instant;
// in the cameras' zones one per zone whose camera recorded at that instant.
function instantsOf(zones, year, month, date, hours, minutes, seconds, milliseconds) {
    if (!zones || zones.length === 0)
        return [new Date(year, month, date, hours, minutes, seconds, milliseconds).getTime()];
    var wall = Date.UTC(year, month, date, hours, minutes, seconds, milliseconds);
    var result = [];
    var seen = {};
    zones.forEach(function (zone) {
        if (seen[zone.zoneOffset])
            return;
        seen[zone.zoneOffset] = true;
        var instant = wall - zone.zoneOffset * 1000;
        if (offsetAt(zones, instant) === zone.zoneOffset)
            result.push(instant);
    });
    return result.sort(function (a, b) { return a - b; });
}

// The first instant of the next day after `timestamp`, on the same clock.
function nextMidnight(zones, timestamp) {
    var wall = wallClock(zones, timestamp);
    var offset = offsetAt(zones, timestamp);
    if (offset === null)
        return new Date(wall.year, wall.month, wall.date + 1).getTime();
    return Date.UTC(wall.year, wall.month, wall.date + 1) - offset * 1000;
}
