.pragma library
.import "../actions/actiontypes.js" as ActionTypes
.import "objecthelpers.js" as ObjectHelpers
.import "timeline.js" as Timeline
"use strict";

// The video stage's play-time change queue: step seeks that the cell has not
// yet answered with a presented frame. Its rules:
// - Until the cell presents a frame the current timestamp does not move (a
//   change under a second may not be signalled at all), so a step adds its
//   offset to the last queued step's and keeps the first one's base instant
//   instead of stepping again from the same stale position.
// - At most maxLength steps wait; further ones are dropped.
// - A forward step is dropped when its base instant and the current
//   timestamp both lie in the end second: the video is at its end already.
// - A step whose seek moved nothing (at the start or the end) leaves the
//   queue again.
// - Every presented frame empties the queue.
// Each step pauses: its seek action carries the status "Paused".

var maxLength = 4;

// One queue per middleware instance.
function create() {
    var steps = [];

    // The seek action of a step by `offset` ms from the state `current`, or
    // null when the step is dropped.
    function nextStep(current, offset) {
        if (steps.length >= maxLength)
            return null;
        var last = ObjectHelpers.last(steps);
        var step = last
                ? ObjectHelpers.assign({}, last, { offset: last.offset + offset })
                : { type: ActionTypes.jumpToVideoPlayTime, videoStatus: "Paused",
                    videoPlayTimestamp: current.videoCurrentTimestamp, offset: offset };

        var endSecond = Timeline.truncTimestamp(current.videoEndTimestamp);
        if (step.offset > 0
                && Timeline.truncTimestamp(step.videoPlayTimestamp) === endSecond
                && Timeline.truncTimestamp(current.videoCurrentTimestamp) === endSecond)
            return null;
        return step;
    }

    return {
        // Steps the play position by `offset` ms: `state` reads the store's
        // state, `seek` runs the stage's seek with the step's action.
        step: function (offset, state, seek) {
            var current = state();
            var step = nextStep(current, offset);
            if (!step)
                return;
            steps.push(step);
            seek(step);
            // The seek may have presented a frame, which emptied the queue.
            if (state().videoPlayTimestamp === current.videoPlayTimestamp) {
                var index = steps.indexOf(step);
                if (index >= 0)
                    steps.splice(index, 1);
            }
        },

        // The cell presented a frame: the current timestamp is up to date.
        clear: function () {
            steps = [];
        }
    };
}
