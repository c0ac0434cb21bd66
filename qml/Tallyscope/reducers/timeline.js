.pragma library
"use strict";

// Time ranges, per-second camera timelines and sequence numbers.
//
// Every imported file covers a span of whole seconds. Laid back to back in
// the order of their starts, with the gaps between files left out, those
// seconds form the play sequence; a second's index in it is its sequence
// number. Timestamps are milliseconds since the epoch; a "second" is a
// timestamp whose millisecond part is zero.

function truncTimestamp(timestamp) {
    // Floor, not truncation towards zero: -1 belongs to the second -1000.
    return Math.floor(timestamp / 1000) * 1000;
}

// When min > max the result is max.
function clamp(value, min, max) {
    return Math.min(max, Math.max(min, value));
}

function createTimeRange(start, end, jsonRules) {
    return { start: start, end: end, jsonRules: jsonRules };
}

function timestampOf(record) {
    return record.timestamp;
}

// Sorts in place by key, ascending, keeping the order of equal keys: the
// engine's own sort is not guaranteed to be stable, and for time ranges the
// earlier file in the user's list must win ties.
function stableSortBy(list, key) {
    var sorted = true;
    for (var i = 1; i < list.length && sorted; i++)
        sorted = key(list[i - 1]) <= key(list[i]);
    if (sorted)
        return list;

    var entries = new Array(list.length);
    for (i = 0; i < list.length; i++)
        entries[i] = { key: key(list[i]), index: i, value: list[i] };
    entries.sort(function (a, b) {
        return a.key - b.key || a.index - b.index;
    });
    for (i = 0; i < entries.length; i++)
        list[i] = entries[i].value;
    return list;
}

function sortTimeRange(list) {
    return stableSortBy(list, function (range) { return range.start; });
}

// Numbers every second of the ranges, in list order, without holes. Ranges
// are not merged: seconds covered by two ranges get two numbers.
function seqNumTableCreate(timeRangeList) {
    var table = { seqCount: 0, ranges: [] };
    for (var i = 0; i < timeRangeList.length; i++) {
        var range = timeRangeList[i];
        // A range whose end lies before its start holds no second; letting
        // its count go negative would hand out numbers twice.
        var count = Math.max(0, (range.end - range.start) / 1000 + 1);
        var startSeq = table.seqCount;
        table.ranges.push({
            startTimestamp: range.start,
            endTimestamp: range.end,
            startSeq: startSeq,
            endSeq: startSeq + count - 1,
            jsonRules: range.jsonRules
        });
        table.seqCount += count;
    }
    return table;
}

// The number of the timestamp's second; the earlier range wins where two
// overlap; -1 outside every range.
function calcSeqNumber(table, timestamp) {
    var t = truncTimestamp(timestamp);
    var ranges = table.ranges;
    for (var i = 0; i < ranges.length; i++) {
        var range = ranges[i];
        if (range.startTimestamp <= t && t <= range.endTimestamp)
            return (t - range.startTimestamp) / 1000 + range.startSeq;
    }
    return -1;
}

function seqNumTableFindRange(table, seqNum) {
    var ranges = table.ranges;
    for (var i = 0; i < ranges.length; i++) {
        if (ranges[i].startSeq <= seqNum && seqNum <= ranges[i].endSeq)
            return ranges[i];
    }
    return null;
}

// The second of a sequence number, or -1 when no range holds it.
function calcTimestampBySeqNum(table, seqNum) {
    var range = seqNumTableFindRange(table, seqNum);
    if (!range)
        return -1;
    return range.startTimestamp + 1000 * (seqNum - range.startSeq);
}

function numberRecords(records, table) {
    var ranges = table.ranges;
    var count = ranges.length;
    for (var i = 0; i < records.length; i++) {
        // calcSeqNumber, inlined: a call per record was most of the cost.
        var t = Math.floor(records[i].timestamp / 1000) * 1000;
        var seqNum = -1;
        for (var r = 0; r < count; r++) {
            var range = ranges[r];
            if (range.startTimestamp <= t && t <= range.endTimestamp) {
                seqNum = (t - range.startTimestamp) / 1000 + range.startSeq;
                break;
            }
        }
        records[i].seqNum = seqNum;
    }
}

function addSeqNumberToTimelines(timelines, table) {
    for (var key in timelines)
        numberRecords(timelines[key].records, table);
    return timelines;
}

function filterTimelineRecordWithInvalidSeqNum(timelines) {
    for (var key in timelines) {
        timelines[key].records = timelines[key].records.filter(function (record) {
            return record.seqNum >= 0;
        });
    }
    return timelines;
}

function createTimeline() {
    return { totalIn: 0, totalOut: 0, records: [] };
}

// Folds records, sorted by timestamp, into one record per second within
// [firstSecond, lastSecond], with running totals from the first second kept.
// Builds new records; the input records are left as they are.
function mergePerSecond(records, firstSecond, lastSecond) {
    var merged = [];
    var last = { timestamp: -1, "in": 0, out: 0, accIn: 0, accOut: 0 };
    for (var i = 0; i < records.length; i++) {
        var source = records[i];
        var second = truncTimestamp(source.timestamp);
        if (second < firstSecond || second > lastSecond)
            continue;
        if (second === last.timestamp) {
            last["in"] += source["in"];
            last.out += source.out;
            last.accIn += source["in"];
            last.accOut += source.out;
            continue;
        }
        // Spelled out: enumerating keys costs the engine far more than the
        // rest of the step, and a day of video has hundreds of thousands
        // of records.
        var copy = {
            timestamp: second,
            "in": source["in"],
            out: source.out,
            accIn: last.accIn + source["in"],
            accOut: last.accOut + source.out
        };
        merged.push(copy);
        last = copy;
    }
    return merged;
}

// Surrounds every second of `perSecond` (one record per second, sorted, as
// mergePerSecond leaves them) with a zero second on each side where that
// second lies in [firstSecond, lastSecond] and has no record of its own. A
// zero second carries the running totals of the record before it.
//
// This is the result of replacing each record r by zero records at
// r - 300 ms and r + 1100 ms, sorting and merging per second again, built in
// one pass: a day of video has tens of thousands of records per rule.
function padWithZeroSeconds(perSecond, firstSecond, lastSecond) {
    var padded = [];
    var lastEmitted = -Infinity;
    var accIn = 0;
    var accOut = 0;

    function zeroSecond(second) {
        if (second <= lastEmitted || second < firstSecond || second > lastSecond)
            return;
        padded.push({ timestamp: second, "in": 0, out: 0, accIn: accIn, accOut: accOut });
        lastEmitted = second;
    }

    for (var i = 0; i < perSecond.length; i++) {
        var record = perSecond[i];
        if (i > 0 && perSecond[i - 1].timestamp + 1000 < record.timestamp)
            zeroSecond(perSecond[i - 1].timestamp + 1000);
        zeroSecond(record.timestamp - 1000);
        padded.push(record);
        lastEmitted = record.timestamp;
        accIn = record.accIn;
        accOut = record.accOut;
    }
    if (perSecond.length > 0)
        zeroSecond(perSecond[perSecond.length - 1].timestamp + 1000);
    return padded;
}

// Cuts each timeline to the seconds of [startTimestamp, endTimestamp], merges
// it to one record per second and pads every counted second with a zero
// second on each side, so that the chart draws each count as a spike from
// zero. Returns a new map of shallow-copied timelines; the source record
// lists are sorted in place.
function truncVideoTimelines(timelines, startTimestamp, endTimestamp) {
    var firstSecond = truncTimestamp(startTimestamp);
    var lastSecond = truncTimestamp(endTimestamp);
    var result = {};
    for (var key in timelines) {
        var source = timelines[key];
        var copy = {};
        for (var k in source)
            copy[k] = source[k];

        var perSecond = mergePerSecond(stableSortBy(source.records, timestampOf),
                                       firstSecond, lastSecond);
        var records = padWithZeroSeconds(perSecond, firstSecond, lastSecond);

        var lastRecord = records[records.length - 1];
        copy.records = records;
        copy.totalIn = lastRecord ? lastRecord.accIn : 0;
        copy.totalOut = lastRecord ? lastRecord.accOut : 0;
        result[key] = copy;
    }
    return result;
}

// Bisects exactly like binaryIndexOfNearestLTE, which stops on an equal key.
function binarySearch(list, value, key) {
    var index = binaryIndexOfNearestLTE(list, value, key);
    return index >= 0 && key(list[index]) === value ? index : -1;
}

// The index of the last element whose key is <= value, or -1.
function binaryIndexOfNearestLTE(list, value, key) {
    var candidate = -1;
    var min = 0;
    var max = list.length - 1;
    while (min <= max) {
        var guess = Math.floor((min + max) / 2);
        var k = key(list[guess]);
        if (k === value)
            return guess;
        if (k < value) {
            candidate = guess;
            min = guess + 1;
        } else {
            max = guess - 1;
        }
    }
    return candidate;
}

// Inserts in place before the first element whose key is not smaller than
// the item's own.
function binaryInsert(list, item, key) {
    if (list.length === 0) {
        list.push(item);
        return list;
    }
    var target = key(item);
    var min = 0;
    var max = list.length - 1;
    var guess = 0;
    while (min <= max) {
        guess = Math.floor((min + max) / 2);
        if (target > key(list[guess]))
            min = guess + 1;
        else
            max = guess - 1;
    }
    if (key(list[guess]) < target)
        guess += 1;
    list.splice(guess, 0, item);
    return list;
}
