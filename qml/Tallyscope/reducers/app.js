.pragma library
.import "qrc:///QRedux/qredux.js" as QRedux
.import "timeline.js" as Timeline
.import "objecthelpers.js" as ObjectHelpers
.import "importedvideo.js" as ImportedVideo
.import "disagreements.js" as Disagreements
.import "importreport.js" as ImportReport
.import "localetexts.js" as LocaleTexts
.import "report.js" as Report
.import "rulecounts.js" as RuleCounts
"use strict";

// The application's one reducer: a pure function from the state and an
// action to the next state. Cases never change the old state (the manual
// counter's increment is the one exception); they return a new top-level
// object that shares every value they do not replace.

var initialState = {
    videoRelayPath: "recording",
    videoPlaySpeed: 0,
    videoIsLocalTime: true,
    videoPlayTimestamp: -1,
    videoCurrentTimestamp: -1,
    videoCurrentSeqNum: -1,
    videoCurrentLocaleText: "",
    videoStartLocaleText: "",
    videoEndLocaleText: "",
    videoOverlayVisible: true,
    videoTitle: "",
    videoEarliestFileName: "",
    videoFiles: [],
    videoStatus: "Null",
    videoJsonRules: "",
    videoJsonRuleList: [],
    videoTimelineSeqCount: 0,
    videoControlOverlayVisible: false,
    videoLoading: false,
    videoImportFileCount: 0,
    videoImportedFileCount: 0,
    videoTimelines: {},
    videoSeqNumTable: { seqCount: 0, ranges: [] },
    preferenceAnalyticRulesVisible: true,
    preferenceObjectIdVisible: false,
    preferenceTrackingBlockVisible: false,
    preferenceObjectHeightVisible: false,
    preferenceExclusiveAreaVisible: false,
    preferenceDirectionVisible: false,
    preferencePositionVisible: false,
    preferenceChartOutVisible: false,
    preferenceCameraTimeZone: false,
    currentRule: "",
    counterTotalIn: 0,
    counterTotalOut: 0,
    counterCurrentIn: 0,
    counterCurrentOut: 0,
    counterCurrentAccIn: 0,
    counterCurrentAccOut: 0,
    manualCounterStatus: "Null",
    manualCounterTotalIn: 0,
    manualCounterTotalOut: 0,
    manualCounterCurrentIn: 0,
    manualCounterCurrentOut: 0,
    manualCounterCurrentAccIn: 0,
    manualCounterCurrentAccOut: 0,
    manualCounterTimelines: {},
    manualCounterDisagreements: [],
    manualCounterTolerance: Disagreements.defaultTolerance,
    timelineRecords: [],
    importFailures: ImportReport.initialState.importFailures,
    importOthers: ImportReport.initialState.importOthers,
    importLeftOut: ImportReport.initialState.importLeftOut,
    importCutShort: ImportReport.initialState.importCutShort,
    reportProgress: -1
};

// The timeline and sequence-number algebra, under the module's own name.
var truncTimestamp = Timeline.truncTimestamp;
var clamp = Timeline.clamp;
var createTimeRange = Timeline.createTimeRange;
var sortTimeRange = Timeline.sortTimeRange;
var seqNumTableCreate = Timeline.seqNumTableCreate;
var calcSeqNumber = Timeline.calcSeqNumber;
var calcTimestampBySeqNum = Timeline.calcTimestampBySeqNum;
var seqNumTableFindRange = Timeline.seqNumTableFindRange;
var addSeqNumberToTimelines = Timeline.addSeqNumberToTimelines;
var filterTimelineRecordWithInvalidSeqNum = Timeline.filterTimelineRecordWithInvalidSeqNum;
var truncVideoTimelines = Timeline.truncVideoTimelines;
var createTimeline = Timeline.createTimeline;
var binarySearch = Timeline.binarySearch;
var binaryIndexOfNearestLTE = Timeline.binaryIndexOfNearestLTE;
var binaryInsert = Timeline.binaryInsert;

// The object helpers, under the module's own name.
var has = ObjectHelpers.has;
var assign = ObjectHelpers.assign;
var last = ObjectHelpers.last;
var pick = ObjectHelpers.pick;
var defaults = ObjectHelpers.defaults;
var byTimestamp = ObjectHelpers.byTimestamp;

// ---- Counters --------------------------------------------------------------

// The counters as values to apply, so that the per-frame case copies the
// state once: with a long video in memory every copy brings the next full
// garbage collection closer.

// The camera's counts of the current rule within the second of `timestamp`
// and up to it; null for a rule without a camera timeline.
function videoCounterValues(state, timestamp) {
    if (!has(state.videoTimelines, state.currentRule))
        return null;
    var records = state.videoTimelines[state.currentRule].records;
    var t = truncTimestamp(timestamp);
    var updates = { counterCurrentIn: 0, counterCurrentOut: 0,
                    counterCurrentAccIn: 0, counterCurrentAccOut: 0 };
    var index = binarySearch(records, t, byTimestamp);
    if (index >= 0) {
        updates.counterCurrentIn = records[index]["in"];
        updates.counterCurrentOut = records[index].out;
    }
    // Running totals come with the records, so the total up to any second
    // is the one of the last record at or before it.
    index = binaryIndexOfNearestLTE(records, t, byTimestamp);
    if (index >= 0) {
        updates.counterCurrentAccIn = records[index].accIn;
        updates.counterCurrentAccOut = records[index].accOut;
    }
    return updates;
}

// The manual counts of the current rule at the current second.
function manualCounterValues(state) {
    var updates = { manualCounterTotalIn: 0, manualCounterTotalOut: 0,
                    manualCounterCurrentIn: 0, manualCounterCurrentOut: 0,
                    manualCounterCurrentAccIn: 0, manualCounterCurrentAccOut: 0 };
    if (has(state.manualCounterTimelines, state.currentRule)) {
        var timeline = state.manualCounterTimelines[state.currentRule];
        var records = timeline.records;
        var t = truncTimestamp(state.videoCurrentTimestamp);
        updates.manualCounterTotalIn = timeline.totalIn;
        updates.manualCounterTotalOut = timeline.totalOut;
        var index = binarySearch(records, t, byTimestamp);
        if (index >= 0) {
            updates.manualCounterCurrentIn = records[index]["in"];
            updates.manualCounterCurrentOut = records[index].out;
        }
        // Manual records carry no running totals: sum them up to t.
        for (var i = 0; i < records.length && records[i].timestamp <= t; i++) {
            updates.manualCounterCurrentAccIn += records[i]["in"];
            updates.manualCounterCurrentAccOut += records[i].out;
        }
    }
    return updates;
}

// A rule without a camera timeline leaves the camera numbers alone.
function refreshVideoCounter(state, timestamp) {
    var values = videoCounterValues(state, timestamp);
    return values ? assign({}, state, values) : state;
}

// One shared empty list, so that a state without disagreements keeps the
// same value and the mirror is not rewritten. Never changed.
var noDisagreements = [];

// The sequence numbers, ascending, of the seconds holding a manual or a
// camera count of the current rule that finds no partner of its direction
// within the tolerance (Disagreements); none unless a validation runs.
function manualCounterDisagreements(state) {
    if (state.manualCounterStatus !== "Running" || !has(state.manualCounterTimelines, state.currentRule))
        return noDisagreements;
    var camera = has(state.videoTimelines, state.currentRule)
            ? state.videoTimelines[state.currentRule].records : [];
    var manual = state.manualCounterTimelines[state.currentRule].records;
    var seqNums = Disagreements.unmatchedSeqNums(camera, manual, state.manualCounterTolerance,
                                                 function (timestamp) {
        return calcSeqNumber(state.videoSeqNumTable, timestamp);
    });
    // With the ranges sorted by start, numbers grow with the seconds, even
    // where files overlap.
    return seqNums.length > 0 ? seqNums : noDisagreements;
}

// The list after the manual counts of one second changed, the rule and the
// status as before: only the stretch of seconds within reach of it is
// matched again, so a press stays cheap on a long video.
function disagreementsAfterSecond(state, second) {
    if (state.manualCounterStatus !== "Running" || !has(state.manualCounterTimelines, state.currentRule))
        return noDisagreements;
    var camera = has(state.videoTimelines, state.currentRule)
            ? state.videoTimelines[state.currentRule].records : [];
    var manual = state.manualCounterTimelines[state.currentRule].records;
    var list = Disagreements.afterSecondChanged(state.manualCounterDisagreements, camera, manual, second,
                                                state.manualCounterTolerance, function (timestamp) {
        return calcSeqNumber(state.videoSeqNumTable, timestamp);
    });
    if (list === null)
        return manualCounterDisagreements(state);
    return list.length > 0 ? list : noDisagreements;
}

// How far apart a manual and a camera count may lie and still match (ms).
function setManualCounterTolerance(state, action) {
    var tolerance = Number(action.tolerance);
    if (!(tolerance >= 0))
        return state;
    var next = assign({}, state, { manualCounterTolerance: tolerance });
    next.manualCounterDisagreements = manualCounterDisagreements(next);
    return next;
}

// `changedSecond`: the one second whose manual counts changed, when only one
// did.
function refreshManualCounter(state, changedSecond) {
    var next = assign({}, state, manualCounterValues(state));
    next.manualCounterDisagreements = changedSecond === undefined
            ? manualCounterDisagreements(next)
            : disagreementsAfterSecond(next, changedSecond);
    return next;
}

function startManualCounter(state) {
    var updates = { manualCounterStatus: "Running" };
    // Restarting keeps the counts made so far.
    if (!has(state.manualCounterTimelines, state.currentRule)) {
        var timelines = QRedux.merge({}, state.manualCounterTimelines);
        timelines[state.currentRule] = createTimeline();
        updates.manualCounterTimelines = timelines;
    }
    var next = assign({}, state, updates);
    next.manualCounterDisagreements = manualCounterDisagreements(next);
    return next;
}

// Changes the current rule's manual timeline in place (the one case that
// touches a value of the previous state): a press must stay cheap however
// many seconds have been counted.
function incManualCounter(state, action) {
    if (!has(state.manualCounterTimelines, state.currentRule))
        return state; // not counting: no timeline to add to
    var isIn = action.ops === "in";
    var addIn = isIn ? 1 : 0;
    var addOut = isIn ? 0 : 1;
    var timeline = state.manualCounterTimelines[state.currentRule];
    var second = truncTimestamp(state.videoCurrentTimestamp);
    var index = binarySearch(timeline.records, second, byTimestamp);
    if (index >= 0) {
        timeline.records[index]["in"] += addIn;
        timeline.records[index].out += addOut;
    } else {
        binaryInsert(timeline.records, { timestamp: second, "in": addIn, out: addOut }, byTimestamp);
    }
    timeline.totalIn += addIn;
    timeline.totalOut += addOut;

    var timelines = assign({}, state.manualCounterTimelines);
    timelines[state.currentRule] = timeline;
    return refreshManualCounter(assign({}, state, { manualCounterTimelines: timelines }), second);
}

// Undoes the manual counts of the current second, in every rule; the zeroed
// record stays (the CSV leaves it out).
function resetManualCounter(state) {
    var timelines = QRedux.merge({}, state.manualCounterTimelines);
    var second = truncTimestamp(state.videoCurrentTimestamp);
    for (var rule in timelines) {
        var timeline = timelines[rule];
        var index = binarySearch(timeline.records, second, byTimestamp);
        if (index < 0)
            continue;
        var record = timeline.records[index];
        timeline.totalIn -= record["in"];
        timeline.totalOut -= record.out;
        record["in"] = 0;
        record.out = 0;
    }
    return refreshManualCounter(assign({}, state, { manualCounterTimelines: timelines }), second);
}

// Discards every manual count of the current rule; counting goes on.
function clearManualCounter(state) {
    var next = assign({}, state);
    if (has(state.manualCounterTimelines, state.currentRule)) {
        next.manualCounterTimelines = assign({}, state.manualCounterTimelines);
        next.manualCounterTimelines[state.currentRule] = createTimeline();
    }
    return refreshManualCounter(next);
}

// A saved validation comes back: its manual timelines, counting again.
function restoreManualCounter(state, action) {
    var timelines = QRedux.merge({}, action.manualCounterTimelines);
    if (!has(timelines, state.currentRule))
        timelines[state.currentRule] = createTimeline();
    return refreshManualCounter(assign({}, state, {
        manualCounterStatus: "Running",
        manualCounterTimelines: timelines
    }));
}

function abortManualCounter(state) {
    return assign({}, state, {
        manualCounterStatus: "Null",
        manualCounterTotalIn: 0,
        manualCounterTotalOut: 0,
        manualCounterCurrentIn: 0,
        manualCounterCurrentOut: 0,
        manualCounterCurrentAccIn: 0,
        manualCounterCurrentAccOut: 0,
        manualCounterTimelines: {},
        manualCounterDisagreements: noDisagreements
    });
}

// ---- Import and playback ---------------------------------------------------

// Builds the video state from the import records (ImportedVideo), in the
// order of the files that the user chose. The first phase ("Loading") only raises the loading
// flag; a failed or canceled import ("Failed", "Canceled") only lowers it
// and keeps the previous video.
function importVideoFiles(state, action) {
    if (action.status === "Loading")
        return assign({}, state, { videoLoading: true });
    if (action.status === "Failed" || action.status === "Canceled")
        return assign({}, state, { videoLoading: false });
    // While the files are read: how many of how many are done.
    if (action.status === "Progress")
        return assign({}, state, { videoImportFileCount: action.fileCount,
                                   videoImportedFileCount: action.importedFileCount });

    var updates = ImportedVideo.videoStateOf(action.videoList || []);
    var rules = updates.videoJsonRuleList;
    var next = assign({}, abortManualCounter(state), updates);
    return selectRule(next, { rule: rules.length > 0 ? rules[0] : "" });
}

var playPauseTransitions = {
    "Ready": "Playing",
    "Paused": "Playing",
    "Stopped": "Playing",
    "Playing": "Paused"
};

function playPauseVideo(state) {
    if (!has(playPauseTransitions, state.videoStatus))
        return state;
    var updates = { videoStatus: playPauseTransitions[state.videoStatus] };
    // Play after the end starts over.
    if (state.videoStatus === "Stopped")
        updates.videoPlayTimestamp = state.videoStartTimestamp;
    return assign({}, state, updates);
}

// A frame step pauses the video where it is (the video stage steps the cell).
function stepVideoFrame(state) {
    if (state.videoStatus === "Null")
        return state;
    return assign({}, state, { videoStatus: "Paused" });
}

// The level is an exponent of two: -2..3 is 1/4x..8x.
var slowestPlaySpeed = -2;
var fastestPlaySpeed = 3;

function changeVideoPlaySpeed(state, action) {
    // Nothing plays yet: a key pressed now must not change the speed the
    // first video starts with.
    if (state.videoStatus === "Null")
        return state;
    var speed = state.videoPlaySpeed;
    if (action.ops === "inc")
        speed += 1;
    else if (action.ops === "dec")
        speed -= 1;
    return assign({}, state, { videoPlaySpeed: clamp(speed, slowestPlaySpeed, fastestPlaySpeed) });
}

function toggleVideoControlOverlayVisible(state) {
    return assign({}, state, { videoControlOverlayVisible: !state.videoControlOverlayVisible });
}

// The playback cell presented a frame at `videoCurrentTimestamp`.
function setVideoCurrentTimestamp(state, action) {
    var updates = pick(action, ["videoCurrentTimestamp", "videoStatus", "videoCurrentLocaleText"]);
    var timestamp = has(updates, "videoCurrentTimestamp")
            ? updates.videoCurrentTimestamp : state.videoCurrentTimestamp;
    if (timestamp >= state.videoEndTimestamp)
        timestamp = state.videoEndTimestamp;
    updates.videoCurrentTimestamp = timestamp;

    // Runs on every presented frame: one copy of the state, then the
    // counters, sequence number and rules written into it. The rules follow
    // the file under the play position.
    updates.videoTitle = ImportedVideo.playingFileName(state.videoFiles, timestamp);
    var next = assign({}, state, updates);
    assign(next, videoCounterValues(next, timestamp));
    next.videoCurrentSeqNum = calcSeqNumber(state.videoSeqNumTable, timestamp);
    var range = seqNumTableFindRange(state.videoSeqNumTable, next.videoCurrentSeqNum);
    if (range)
        next.videoJsonRules = range.jsonRules;
    return assign(next, manualCounterValues(next));
}

// Steps a timestamp by whole seconds of the play sequence.
function stepBySeqNum(state, timestamp, offset) {
    var table = state.videoSeqNumTable;
    var step = Math.floor(offset / 1000);
    var lastSeq = state.videoTimelineSeqCount - 1;
    var seq = clamp(calcSeqNumber(table, timestamp) + step, 0, lastSeq);
    var stepped = calcTimestampBySeqNum(table, seq);
    // Where one file ends in the second in which the next begins, that
    // second has two numbers, and one step lands on the same second.
    if (truncTimestamp(stepped) === truncTimestamp(timestamp))
        stepped = calcTimestampBySeqNum(table, clamp(seq + step, 0, lastSeq));
    return stepped;
}

// Seek. The play position is given as a timestamp or a sequence number,
// optionally moved by `offset` milliseconds; the cell starts its next play
// there.
function jumpToVideoPlayTime(state, action) {
    var given = pick(action, ["videoPlayTimestamp", "videoOverlayVisible", "videoStatus"]);
    // A key sent without a value must not wipe the state's value.
    var updates = {};
    for (var key in given) {
        if (given[key] !== undefined)
            updates[key] = given[key];
    }
    // The sequence number selects the position; it is not part of the state.
    if (action.seqNum !== undefined)
        updates.videoPlayTimestamp = calcTimestampBySeqNum(state.videoSeqNumTable, action.seqNum);

    var next = state;
    if (has(updates, "videoPlayTimestamp")) {
        var timestamp = updates.videoPlayTimestamp;
        next = refreshVideoCounter(state, timestamp);
        if (action.offset !== undefined)
            timestamp = stepBySeqNum(state, timestamp, action.offset);
        timestamp = clamp(timestamp, state.videoStartTimestamp, state.videoEndTimestamp);
        updates.videoPlayTimestamp = timestamp;

        // A seek to the end second stops, so that the next play starts over.
        if (truncTimestamp(timestamp) === truncTimestamp(state.videoEndTimestamp))
            updates.videoStatus = "Stopped";
        else if (state.videoStatus === "Stopped" && !has(updates, "videoStatus"))
            updates.videoStatus = "Paused";
    }
    return assign({}, next, updates);
}

function selectRule(state, action) {
    var rule = action.rule;
    var updates;
    if (rule === "") {
        updates = { currentRule: "", counterTotalIn: 0, counterTotalOut: 0, timelineRecords: [] };
    } else if (!has(state.videoTimelines, rule)) {
        console.warn("Selected rule not found");
        return state;
    } else {
        var timeline = state.videoTimelines[rule];
        updates = {
            currentRule: rule,
            counterTotalIn: timeline.totalIn,
            counterTotalOut: timeline.totalOut,
            timelineRecords: timeline.records
        };
    }
    var next = refreshManualCounter(assign({}, state, updates));
    return refreshVideoCounter(next, next.videoCurrentTimestamp);
}

var preferenceKeys = [
    "preferenceAnalyticRulesVisible",
    "preferenceObjectIdVisible",
    "preferenceTrackingBlockVisible",
    "preferenceObjectHeightVisible",
    "preferenceExclusiveAreaVisible",
    "preferenceDirectionVisible",
    "preferencePositionVisible",
    "preferenceChartOutVisible",
    // Times in the camera's zone instead of this computer's.
    "preferenceCameraTimeZone"
];

function setVideoPreference(state, action) {
    var next = assign({}, state);
    if (preferenceKeys.indexOf(action.preference) >= 0)
        next[action.preference] = action.value;
    return next;
}

// A case for a dialog's open state under `key`.
function dialogReducer(key) {
    return function (state, action) {
        var next = assign({}, state);
        next[key] = { status: action.ops === "open" ? "Opened" : "Closed" };
        return next;
    };
}

var cases = {
    importVideoFiles: importVideoFiles,
    playPauseVideo: playPauseVideo,
    stepVideoFrame: stepVideoFrame,
    changeVideoPlaySpeed: changeVideoPlaySpeed,
    toggleVideoControlOverlayVisible: toggleVideoControlOverlayVisible,
    setVideoCurrentTimestamp: setVideoCurrentTimestamp,
    jumpToVideoPlayTime: jumpToVideoPlayTime,
    selectRule: RuleCounts.selectRuleKeepingCounts(selectRule, startManualCounter),
    setVideoPreference: setVideoPreference,
    setVideoLocaleTexts: LocaleTexts.setVideoLocaleTexts,
    startManualCounter: startManualCounter,
    incManualCounter: incManualCounter,
    resetManualCounter: resetManualCounter,
    showHotkeyDialog: dialogReducer("hotkeyDialog"),
    abortManualCounter: abortManualCounter,
    clearManualCounter: clearManualCounter,
    restoreManualCounter: restoreManualCounter,
    setManualCounterTolerance: setManualCounterTolerance,
    reportProgress: Report.reportProgress
};

function reducer(state, action) {
    if (state === undefined || state === null)
        return QRedux.merge({}, initialState);
    var next = cases.hasOwnProperty(action.type) ? cases[action.type](state, action) : state;
    return ImportReport.reducer(next, action);
}
