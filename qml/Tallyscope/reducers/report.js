.pragma library
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// The report's part of the state: `reportProgress`, -1 while no report is
// being made, else the share done from 0 to 1.

function reportProgress(state, action) {
    return ObjectHelpers.assign({}, state, { reportProgress: action.progress });
}
