.pragma library
.import "qrc:///QRedux/qredux.js" as QRedux

// The application's one reducer.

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
    videoStatus: "Null",
    videoJsonRules: "",
    videoJsonRuleList: [],
    videoTimelineSeqCount: 0,
    videoControlOverlayVisible: false,
    videoLoading: false,
    videoTimelines: {},
    videoSeqNumTable: { seqCount: 0, ranges: [] },
    preferenceAnalyticRulesVisible: true,
    preferenceObjectIdVisible: false,
    preferenceTrackingBlockVisible: false,
    preferenceObjectHeightVisible: false,
    preferenceExclusiveAreaVisible: false,
    preferenceDirectionVisible: false,
    preferencePositionVisible: false,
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
    timelineRecords: []
};

var cases = {};

function reducer(state, action) {
    if (state === undefined || state === null)
        return QRedux.merge({}, initialState);
    if (cases.hasOwnProperty(action.type))
        return cases[action.type](state, action);
    return state;
}
