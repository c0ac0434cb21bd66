.pragma library
.import Tallyscope.system 1.0 as System
.import Future 1.0 as QF
.import "../actions/actiontypes.js" as ActionTypes
.import "countermiddleware.js" as CounterMiddleware
.import "reportdata.js" as ReportData
.import "objecthelpers.js" as ObjectHelpers

// Makes the verification report: a PDF beside the CSV, with the recordings'
// digests, the figures of every rule with manual counts and a picture of
// every disagreement. It stands after the video stage, so that it sees the
// finished import with its records and file paths, and it notes which
// seconds were watched during a validation and the last audit done. The writing runs off the GUI
// thread; `reportProgress` follows it.

function localPath(file) {
    var text = String(file);
    return /^file:\/\//.test(text) ? decodeURIComponent(text.replace(/^file:\/\//, "")) : text;
}

function baseName(path) {
    return path.replace(/^.*[\/\\]/, "");
}

// The state keys of an audit that the report reads.
var auditKeys = ["auditStatus", "auditRule", "auditTotalSeconds", "auditClipSeconds", "auditSeed", "auditDraw",
                 "auditClipIndex", "auditClipCounts", "auditResult"];

function auditOf(state) {
    var audit = {};
    auditKeys.forEach(function (key) { audit[key] = state[key]; });
    return audit;
}

// `writer` and `clock` default to ReportWriter and Date.now; tests hand in
// their own.
function create(provider, ObjectStore, writer, clock) {
    return function (store) {
        return function (next) {
            writer = writer || System.ReportWriter;
            var now = clock || function () { return Date.now(); };
            // The imported files: {path, name, startMs, endMs, zoneOffset, daylightSaving}.
            var recordings = [];
            var coverage = ReportData.createCoverage(0);
            var busy = false;
            // The last audit done: "New audit" ends it in the state,
            // but its result still belongs in the report, until another
            // audit starts, the validation's counts are given up or another
            // video comes in.
            var finishedAudit = null;

            function imported(action) {
                var files = action.videoFiles || [];
                recordings = action.videoList.map(function (record, i) {
                    var path = i < files.length ? localPath(files[i]) : record.fileName;
                    return {
                        path: path,
                        name: baseName(path),
                        startMs: record.startTimestamp * 1000 + record.startMilliSecond,
                        endMs: record.endTimestamp * 1000 + record.endMilliSecond,
                        zoneOffset: record.timeZoneOffset,
                        daylightSaving: record.dayLightSaving
                    };
                });
                coverage = ReportData.createCoverage(store.getState().videoTimelineSeqCount);
                finishedAudit = null;
            }

            function followAudit(state) {
                if (state.auditStatus === "Done")
                    finishedAudit = auditOf(state);
                else if (state.auditStatus === "Running" || state.manualCounterStatus === "Null")
                    finishedAudit = null; // another audit, or the counts given up
            }

            // The state the report is made from: with the last audit done
            // when none is in the state any more.
            function reportState() {
                var state = store.getState();
                if (state.auditStatus === "Null" && finishedAudit)
                    return ObjectHelpers.assign({}, state, finishedAudit);
                return state;
            }

            function fail(message) {
                console.warn("Report not saved:", message);
                var dialog = ObjectStore.errorDialog;
                if (dialog) {
                    dialog.title = "Report Error";
                    dialog.message = message;
                    dialog.open();
                }
            }

            function exportReport(action) {
                if (action.ops !== "open" || busy)
                    return;
                var state = store.getState();
                if (recordings.length === 0)
                    return;
                var operatorName = writer.askOperatorName();
                if (!operatorName)
                    return;
                var name = CounterMiddleware.proposedFileName(state.videoEarliestFileName + "-" + state.currentRule + ".pdf");
                var path = System.File.prepareDefaultExportFolder() + "/" + name;
                var target = System.File.getSaveFileName(qsTr("Report File Name"), path, "PDF(*.pdf)");
                if (!target)
                    return;
                var report = ReportData.build(reportState(), recordings, coverage,
                                              { operatorName: operatorName, version: provider.version,
                                                now: now() });
                busy = true;
                next({ type: ActionTypes.reportProgress, progress: 0 });
                var future = writer.write(target, report);
                QF.Future.onProgressValueChanged(future, function (value) {
                    var maximum = QF.Future.progressMaximum(future);
                    if (busy && maximum > 0)
                        next({ type: ActionTypes.reportProgress, progress: value / maximum });
                });
                QF.Future.onFinished(future, function () {
                    busy = false;
                    next({ type: ActionTypes.reportProgress, progress: -1 });
                    var error = QF.Future.result(future);
                    if (error)
                        fail(error);
                    else
                        console.log(target, "saved");
                });
            }

            return function (action) {
                switch (action.type) {
                case ActionTypes.exportReport:
                    exportReport(action);
                    return;
                case ActionTypes.importVideoFiles:
                    next(action);
                    if (action.videoList)
                        imported(action);
                    return;
                default:
                    var wasRunning = store.getState().manualCounterStatus === "Running";
                    next(action);
                    var state = store.getState();
                    followAudit(state);
                    if (state.manualCounterStatus === "Running")
                        ReportData.markWatched(coverage, state.currentRule, state.videoCurrentSeqNum);
                    else if (wasRunning)
                        // The validation was given up: what it watched is no
                        // part of the next one's report.
                        coverage = ReportData.createCoverage(state.videoTimelineSeqCount);
                }
            };
        };
    };
}
