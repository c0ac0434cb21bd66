.pragma library
"use strict";

// Small object helpers of the reducer: plain functions over plain objects,
// with no state of their own. App hands them on under its own name.

function has(object, key) {
    return Object.prototype.hasOwnProperty.call(object, key);
}

// Shallow: later sources win; null and undefined sources are skipped.
// Keys are listed with Object.keys rather than for-in: the engine makes new
// strings for every for-in step, and that garbage runs a full collection
// every few frames once a long video's records are in memory.
function assign(target) {
    for (var i = 1; i < arguments.length; i++) {
        var source = arguments[i];
        if (source === undefined || source === null)
            continue;
        var keys = Object.keys(source);
        for (var k = 0; k < keys.length; k++)
            target[keys[k]] = source[keys[k]];
    }
    return target;
}

function last(list) {
    return list.length > 0 ? list[list.length - 1] : undefined;
}

// A key present with the value undefined counts as present.
function pick(object, keys) {
    var result = {};
    for (var i = 0; i < keys.length; i++) {
        if (has(object, keys[i]))
            result[keys[i]] = object[keys[i]];
    }
    return result;
}

function defaults(target) {
    for (var i = 1; i < arguments.length; i++) {
        var source = arguments[i];
        if (source === undefined || source === null)
            continue;
        var keys = Object.keys(source);
        for (var k = 0; k < keys.length; k++) {
            if (target[keys[k]] === undefined)
                target[keys[k]] = source[keys[k]];
        }
    }
    return target;
}

function byTimestamp(record) {
    return record.timestamp;
}
