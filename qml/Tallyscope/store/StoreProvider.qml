pragma Singleton
import QtQuick 2.0

// Mirror of the store's state for the views. The synchronising middleware
// writes every changed state key that has a property here; nothing else does.
QtObject {
    // 2017-07-18T05:58:38Z: placeholder instants until the first import.
    readonly property double placeholderTimestamp: 1500357518000

    property string version: "v1.0.0"

    property string videoCameraId: "0"
    property string videoRelayPath: "recording"
    property real videoPlaySpeed: 0
    property bool videoIsLocalTime: false
    property var videoPlayTimestamp: placeholderTimestamp
    property var videoStartTimestamp: placeholderTimestamp
    property var videoEndTimestamp: placeholderTimestamp + 60000
    property var videoCurrentTimestamp: placeholderTimestamp
    property int videoCurrentSeqNum: -1
    property string videoCurrentLocaleText: ""
    property string videoStartLocaleText: ""
    property string videoEndLocaleText: ""
    property bool videoOverlayVisible: true
    property string videoTitle: ""
    property string videoStatus: "Null"
    property string videoJsonRules: ""
    property var videoJsonRuleList: []
    property int videoTimelineSeqCount: 0
    // The play sequence's ranges, for the chart's clock labels.
    property var videoSeqNumTable: ({ seqCount: 0, ranges: [] })
    property bool videoControlOverlayVisible: false
    property bool videoLoading: false
    property int videoImportFileCount: 0
    property int videoImportedFileCount: 0
    // What the last import could not bring in (see importreport.js).
    property var importFailures: []
    property var importOthers: []
    property var importLeftOut: []
    property var importCutShort: []

    property bool preferenceAnalyticRulesVisible: true
    property bool preferenceObjectIdVisible: false
    property bool preferenceTrackingBlockVisible: false
    property bool preferenceObjectHeightVisible: false
    property bool preferenceExclusiveAreaVisible: false
    property bool preferenceDirectionVisible: false
    property bool preferencePositionVisible: false
    // The chart shows the camera's out-counts beside its in-counts.
    property bool preferenceChartOutVisible: false
    property bool preferenceCameraTimeZone: false
    // The cameras' zones while the camera's clock is chosen, else empty.
    property var videoClockZones: []

    property string currentRule: ""

    // The camera's counts can pass 2^31 (a sample may count 2^31 - 1), so
    // they are doubles: whole numbers up to 2^53 exactly.
    property double counterTotalIn: 0
    property double counterTotalOut: 0
    property double counterCurrentIn: 0
    property double counterCurrentOut: 0
    property double counterCurrentAccIn: 0
    property double counterCurrentAccOut: 0

    property string manualCounterStatus: "Null"
    property int manualCounterTotalIn: 0
    property int manualCounterTotalOut: 0
    property int manualCounterCurrentIn: 0
    property int manualCounterCurrentOut: 0
    property int manualCounterCurrentAccIn: 0
    property int manualCounterCurrentAccOut: 0
    // Sequence numbers of the seconds where the manual counts differ from the camera's.
    property var manualCounterDisagreements: []
    // The camera's accuracy over the seconds validated so far.
    property double manualCounterAccuracy: 0
    // The manual counts per rule, for the marks' tool tips.
    property var manualCounterTimelines: ({})
    // How far apart (ms) a manual and a camera count may lie and still match.
    property int manualCounterTolerance: 1000

    // The sampled audit (see reducers/auditstate.js).
    property string auditStatus: "Null"
    property string auditRule: ""
    property int auditTotalSeconds: 1800
    property int auditClipSeconds: 300
    property double auditSeed: 0
    property var auditDraw: null
    property int auditClipIndex: -1
    property var auditResult: null
    property var auditCurrentCounts: null
    property string auditError: ""

    property var timelineRecords: []
    // -1 while no report is being made, else the share done (0 to 1).
    property real reportProgress: -1
    property var hotkeyDialog: ({})

    signal showAboutDialog()
}
