.pragma library
.import Tallyscope.reducers 1.0 as Reducers

// Builders shared by the state tests. Times are local (the tests run in a
// fixed zone): `at(10, 0, 3, 200)` is 2017-07-18 10:00:03.200.

function at(hours, minutes, seconds, milliseconds) {
    return new Date(2017, 6, 18, hours, minutes, seconds, milliseconds || 0).getTime();
}

function deepCopy(value) {
    return JSON.parse(JSON.stringify(value));
}

function deepFreeze(value) {
    if (value !== null && typeof value === "object" && !Object.isFrozen(value)) {
        Object.freeze(value);
        for (var key in value)
            deepFreeze(value[key]);
    }
    return value;
}

// A camera record as the importer delivers it.
function sample(timestamp, countIn, countOut) {
    return { timestamp: timestamp, "in": countIn, out: countOut, accIn: 0, accOut: 0 };
}

// An import record for a file from `start` to `end` (milliseconds);
// `timelines` maps rule keys to lists of samples.
function reply(name, start, end, jsonRules, timelines) {
    var record = {
        fileName: name,
        relayPath: "/tmp/recording-" + name,
        startTimestamp: Math.floor(start / 1000),
        startMilliSecond: start % 1000,
        endTimestamp: Math.floor(end / 1000),
        endMilliSecond: end % 1000,
        startLocaleText: "start of " + name,
        endLocaleText: "end of " + name,
        jsonRules: jsonRules,
        error: false
    };
    if (timelines) {
        record.timelines = {};
        for (var rule in timelines) {
            record.timelines[rule] = { totalIn: 0, totalOut: 0, globalMaxIn: 0, globalMaxOut: 0,
                                       startTimestamp: start, endTimestamp: end,
                                       records: timelines[rule] };
        }
    }
    return record;
}

function initial() {
    return Reducers.App.reducer(undefined, { type: "@@INIT" });
}

function imported(videoList) {
    return Reducers.App.reducer(initial(), { type: "importVideoFiles", videoList: videoList });
}

// Compact [timestamp, in, out, accIn, accOut] rows of camera records.
function rows(records) {
    return records.map(function (r) {
        return [r.timestamp, r["in"], r.out, r.accIn, r.accOut];
    });
}
