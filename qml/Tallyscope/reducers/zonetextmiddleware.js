.pragma library
.import "../actions/actiontypes.js" as ActionTypes
.import "zonetimes.js" as ZoneTimes

// Puts the times on screen into the zone the user chose. The import's and
// the playback's texts come in this computer's zone; with the camera's zone
// chosen they are made again in it, and a change of the choice makes the
// texts on screen again. Stands after the video middleware, whose actions
// it sees.

var zonePreference = "preferenceCameraTimeZone";

function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {

            function textsOf(state) {
                return {
                    type: ActionTypes.setVideoLocaleTexts,
                    videoStartLocaleText: ZoneTimes.localeText(state, state.videoStartTimestamp),
                    videoEndLocaleText: ZoneTimes.localeText(state, state.videoEndTimestamp),
                    videoCurrentLocaleText: ZoneTimes.localeText(state, state.videoCurrentTimestamp)
                };
            }

            return function (action) {
                var state = store.getState();
                switch (action.type) {
                case ActionTypes.importVideoFiles:
                    // Each file in its own camera's zone. The records are
                    // made for this one dispatch.
                    if (action.videoList && ZoneTimes.cameraZoneChosen(state)) {
                        action.videoList.forEach(function (record) {
                            var offset = record.timeZoneOffset || 0;
                            record.startLocaleText = ZoneTimes.localeTextAt(
                                        record.startTimestamp * 1000 + record.startMilliSecond, offset);
                            record.endLocaleText = ZoneTimes.localeTextAt(
                                        record.endTimestamp * 1000 + record.endMilliSecond, offset);
                        });
                    }
                    next(action);
                    break;
                case ActionTypes.setVideoCurrentTimestamp:
                    if (ZoneTimes.cameraZoneChosen(state) && action.videoCurrentTimestamp !== undefined) {
                        var zoned = {};
                        for (var key in action)
                            zoned[key] = action[key];
                        zoned.videoCurrentLocaleText = ZoneTimes.localeText(state, action.videoCurrentTimestamp);
                        action = zoned;
                    }
                    next(action);
                    break;
                case ActionTypes.setVideoPreference:
                    next(action);
                    if (action.preference === zonePreference && state.videoStatus !== "Null"
                            && store.getState()[zonePreference] !== state[zonePreference])
                        next(textsOf(store.getState()));
                    break;
                default:
                    next(action);
                }
            };
        };
    };
}
