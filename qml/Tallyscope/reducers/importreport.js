.pragma library
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// What the last import could not bring in, for the dialogs that tell the
// user: the damaged files with the reason, the files that could have been
// imported instead, and the recordings left out because they overlap one of
// the same camera, and the recordings cut short (a power cut in their last
// fragment) that were imported up to their last whole one. Each finished or
// failed import replaces all four.

var initialState = {
    importFailures: [],
    importOthers: [],
    importLeftOut: [],
    importCutShort: []
};

// An empty list where the state's is empty already keeps the state's, so
// that the mirror is not rewritten for nothing.
function listOr(current, given) {
    if (!given || given.length === 0)
        return current && current.length === 0 ? current : [];
    return given;
}

function reducer(state, action) {
    if (action.type !== "importVideoFiles")
        return state;
    var failed = action.status === "Failed";
    if (!failed && !action.videoList)
        return state;
    return ObjectHelpers.assign({}, state, {
        importFailures: listOr(state.importFailures, failed ? action.failures : null),
        importOthers: listOr(state.importOthers, failed ? action.others : null),
        importLeftOut: listOr(state.importLeftOut, failed ? null : action.leftOut),
        importCutShort: listOr(state.importCutShort, failed ? null : cutShort(action.videoList))
    });
}

// The kept records that the importer could read only in part, with the end
// of what was kept as the screen shows times (the zone middleware has put
// the record's texts into the chosen zone by now).
function cutShort(records) {
    return records.filter(function (record) {
        return !!record.warning;
    }).map(function (record) {
        return { fileName: record.fileName, upTo: record.endLocaleText };
    });
}
