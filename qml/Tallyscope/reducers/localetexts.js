.pragma library
.import "objecthelpers.js" as ObjectHelpers
"use strict";

// The reducer's part of the time-zone choice: the texts of the start, end
// and current time, made again in the chosen zone.
function setVideoLocaleTexts(state, action) {
    var texts = ObjectHelpers.pick(action, ["videoStartLocaleText", "videoEndLocaleText", "videoCurrentLocaleText"]);
    return ObjectHelpers.assign({}, state, texts);
}
