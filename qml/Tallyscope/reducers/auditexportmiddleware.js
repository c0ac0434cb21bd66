.pragma library
.import "../actions/actiontypes.js" as ActionTypes
.import "countermiddleware.js" as CounterMiddleware
.import "auditcsv.js" as AuditCsv

// Writes the CSV of a sampled audit's counted clips, the way the validation's
// CSV is written: a save dialog proposing "<earliest recording>-<rule>-audit.csv"
// in the default export folder, an atomic write, the error or the notice.
// It writes once at least one clip is counted, while the audit runs or when
// it is done.

// The audit as AuditCsv reads it; null before a clip is counted.
function auditOf(state) {
    if (state.auditStatus === "Null" || !state.auditResult || !state.auditDraw)
        return null;
    return {
        rule: state.auditRule, seed: state.auditSeed, totalSeconds: state.auditTotalSeconds,
        clipSeconds: state.auditClipSeconds, clipCount: state.auditDraw.clips.length,
        result: state.auditResult
    };
}

function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {
            function exportAudit(action) {
                var state = store.getState();
                if (action.ops !== "open" || !auditOf(state))
                    return;
                CounterMiddleware.saveExport(ObjectStore, {
                    caption: qsTr("Export File Name"),
                    name: state.videoEarliestFileName + "-" + state.auditRule + "-audit.csv",
                    filter: "CSV(*.csv)",
                    errorTitle: "Export CSV Error",
                    text: function () {
                        var now = store.getState();
                        return AuditCsv.convertToCsv(auditOf(now), now);
                    }
                });
            }

            return function (action) {
                if (action.type === ActionTypes.exportAuditCsv) {
                    exportAudit(action);
                    return;
                }
                next(action);
            };
        };
    };
}
