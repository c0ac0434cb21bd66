.pragma library
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// The import case's main work: the video state that a finished import's
// records give, in the order of the files that the user chose. The case
// itself (App.importVideoFiles) applies it over a state whose manual counts
// are discarded and selects the first rule.

var has = ObjectHelpers.has;
var truncTimestamp = Timeline.truncTimestamp;
var createTimeRange = Timeline.createTimeRange;
var sortTimeRange = Timeline.sortTimeRange;
var seqNumTableCreate = Timeline.seqNumTableCreate;
var addSeqNumberToTimelines = Timeline.addSeqNumberToTimelines;
var filterTimelineRecordWithInvalidSeqNum = Timeline.filterTimelineRecordWithInvalidSeqNum;
var truncVideoTimelines = Timeline.truncVideoTimelines;

function videoStateOf(records) {
    var updates = {
        videoStatus: "Ready",
        counterTotalIn: 0,
        counterTotalOut: 0,
        counterCurrentIn: 0,
        counterCurrentOut: 0,
        counterCurrentAccIn: 0,
        counterCurrentAccOut: 0,
        currentRule: "",
        videoCameraId: "0",
        videoTimelines: {},
        videoRelayPath: "",
        videoCurrentSeqNum: 0,
        videoLoading: false
    };
    var earliestStart = -1;
    var latestEnd = -1;
    var ruleList = [];
    var ranges = [];
    var files = [];
    var collected = {};

    for (var i = 0; i < records.length; i++) {
        var record = records[i];
        if (i === 0)
            updates.videoRelayPath = record.relayPath;
        var start = record.startTimestamp * 1000 + record.startMilliSecond;
        var end = record.endTimestamp * 1000 + record.endMilliSecond;
        // Each file's span in milliseconds goes onto its record too, for
        // whoever holds the list after the dispatch. That writes into the
        // action, never into a state: the records are plain maps made for
        // this one dispatch from the import's results, and no state, old or
        // new, holds them.
        record.videoStartTimestamp = start;
        record.videoEndTimestamp = end;
        ranges.push(createTimeRange(truncTimestamp(start), truncTimestamp(end), record.jsonRules));
        files.push({ start: start, end: end, fileName: record.fileName,
                     zoneOffset: record.timeZoneOffset || 0 });

        if (earliestStart === -1 || start < earliestStart) {
            earliestStart = start;
            updates.videoStartTimestamp = start;
            updates.videoCurrentTimestamp = start;
            updates.videoPlayTimestamp = start;
            updates.videoCurrentLocaleText = record.startLocaleText;
            updates.videoStartLocaleText = record.startLocaleText;
            // The play starts in the earliest recording, and the CSV is
            // named after it, whatever order the files were chosen in.
            updates.videoTitle = record.fileName;
            updates.videoEarliestFileName = record.fileName;
        }
        if (latestEnd === -1 || end > latestEnd) {
            latestEnd = end;
            updates.videoEndTimestamp = end;
            updates.videoEndLocaleText = record.endLocaleText;
        }

        var timelines = record.timelines || {};
        for (var rule in timelines) {
            if (ruleList.indexOf(rule) < 0)
                ruleList.push(rule);
            if (!has(collected, rule))
                collected[rule] = { records: [] };
            var ruleRecords = timelines[rule].records || [];
            for (var r = 0; r < ruleRecords.length; r++)
                collected[rule].records.push(ruleRecords[r]);
        }
    }

    // Stable by start: of files starting together the first chosen wins.
    files.sort(function (a, b) { return a.start - b.start; });
    updates.videoFiles = files;
    updates.videoJsonRuleList = ruleList;
    var videoTimelines = truncVideoTimelines(collected, earliestStart, latestEnd);

    // Overlapping files keep separate ranges: their common seconds get two
    // sequence numbers.
    sortTimeRange(ranges);
    var table = seqNumTableCreate(ranges);
    addSeqNumberToTimelines(videoTimelines, table);
    filterTimelineRecordWithInvalidSeqNum(videoTimelines);

    updates.videoTimelines = videoTimelines;
    updates.videoTimelineSeqCount = table.seqCount;
    updates.videoSeqNumTable = table;
    if (ranges.length > 0)
        updates.videoJsonRules = ranges[0].jsonRules;
    return updates;
}

// The file playing at `timestamp` (`files` sorted by start), null when
// there are none: the latest-starting one that holds it; in a gap between
// files, the last one that started before it.
function playingFile(files, timestamp) {
    var file = files.length > 0 ? files[0] : null;
    var holding = false;
    for (var i = 0; i < files.length && files[i].start <= timestamp; i++) {
        var holds = timestamp <= files[i].end;
        if (holds || !holding) {
            file = files[i];
            holding = holds;
        }
    }
    return file;
}

function playingFileName(files, timestamp) {
    var file = playingFile(files, timestamp);
    return file ? file.fileName : "";
}
