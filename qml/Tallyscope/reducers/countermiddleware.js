.pragma library
.import Tallyscope.system 1.0 as System
.import "../actions/actiontypes.js" as ActionTypes

// The first stage of the chain: while a manual validation runs it holds back
// the requests that would discard the manual counts and asks the user first;
// it also opens the hotkey help when a validation starts and writes the CSV
// export.

// A title or rule name may hold path separators, a drive colon or control
// characters; in the proposed name they would make a nested or invalid path.
function proposedFileName(name) {
    return name.replace(/[\/\\:\x00-\x1f\x7f]/g, "_");
}

function create(provider, ObjectStore) {
    return function (store) {
        return function (next) {

            function validationRunning() {
                return store.getState().manualCounterStatus !== "Null";
            }

            // The counts live only in memory: a request that would lose them
            // goes through the abort dialog, which runs the abort and then
            // the held-back action (if any) through the whole chain again.
            function abortCheck(action) {
                if (validationRunning()) {
                    var dialog = ObjectStore.abortDialog;
                    if (dialog) {
                        var actions = [{ type: ActionTypes.abortManualCounter }];
                        if (action)
                            actions.push(action);
                        dialog.abortActions = actions;
                        dialog.open();
                    }
                    return;
                }
                if (action)
                    next(action);
            }

            function exportCsv(action) {
                if (action.ops !== "open")
                    return;
                var state = store.getState();
                var name = proposedFileName(state.videoTitle + "-" + state.currentRule + ".csv");
                var path = System.File.prepareDefaultExportFolder() + "/" + name;
                var target = System.File.getSaveFileName(qsTr("Export File Name"), path, "CSV(*.csv)");
                if (!target)
                    return;
                var error = System.File.save(target, convertToCsv(store.getState()));
                if (error) {
                    var dialog = ObjectStore.errorDialog;
                    if (dialog) {
                        dialog.title = "Export CSV Error";
                        dialog.message = error;
                        dialog.open();
                    }
                    return;
                }
                console.log(target, "saved");
            }

            return function (action) {
                switch (action.type) {
                case ActionTypes.importVideoFiles:
                case ActionTypes.quitApp:
                    abortCheck(action);
                    break;
                case ActionTypes.askToSelectRule:
                    abortCheck(null);
                    break;
                case ActionTypes.startManualCounter:
                    next(action);
                    next({ type: ActionTypes.showHotkeyDialog, ops: "open" });
                    break;
                case ActionTypes.exportCsv:
                    exportCsv(action);
                    break;
                default:
                    next(action);
                }
            };
        };
    };
}

function pad(number, width) {
    var text = String(number);
    while (text.length < width)
        text = "0" + text;
    return text;
}

// YYYY-MM-DDTHH:MM:SS in the computer's local time zone; `date` is a Date or
// a timestamp in milliseconds.
function formatDate(date) {
    var d = new Date(date);
    return pad(d.getFullYear(), 4) + "-" + pad(d.getMonth() + 1, 2) + "-" + pad(d.getDate(), 2)
            + "T" + pad(d.getHours(), 2) + ":" + pad(d.getMinutes(), 2) + ":" + pad(d.getSeconds(), 2);
}

// Later than any real timestamp: what an exhausted list offers.
var endOfRecords = { timestamp: 9223372036854775807, "in": 0, out: 0 };

function recordsOf(timelines, rule) {
    if (timelines && Object.prototype.hasOwnProperty.call(timelines, rule))
        return timelines[rule].records || [];
    return [];
}

// The camera's and the manual counts of a rule side by side: one row per
// second in which either counted ({timestamp, counts: [camera in, camera
// out, manual in, manual out]}), and the four totals. Zero padding seconds
// and reset manual seconds give no row. The CSV and the report both read it.
function comparisonRows(state, rule) {
    var camera = recordsOf(state.videoTimelines, rule);
    var manual = recordsOf(state.manualCounterTimelines, rule);
    var rows = [];
    var totals = [0, 0, 0, 0];

    var c = 0;
    var m = 0;
    while (c < camera.length || m < manual.length) {
        var cameraRecord = c < camera.length ? camera[c] : endOfRecords;
        var manualRecord = m < manual.length ? manual[m] : endOfRecords;
        var timestamp;
        var counts;
        if (cameraRecord.timestamp === manualRecord.timestamp) {
            timestamp = cameraRecord.timestamp;
            counts = [cameraRecord["in"], cameraRecord.out, manualRecord["in"], manualRecord.out];
            c++;
            m++;
        } else if (cameraRecord.timestamp < manualRecord.timestamp) {
            timestamp = cameraRecord.timestamp;
            counts = [cameraRecord["in"], cameraRecord.out, 0, 0];
            c++;
        } else {
            timestamp = manualRecord.timestamp;
            counts = [0, 0, manualRecord["in"], manualRecord.out];
            m++;
        }
        var sum = 0;
        for (var i = 0; i < 4; i++) {
            totals[i] += counts[i];
            sum += counts[i];
        }
        if (sum !== 0)
            rows.push({ timestamp: timestamp, counts: counts });
    }
    return { rows: rows, totals: totals };
}

// The camera's and the manual counts of the current rule, one line per
// second in which either counted, then the totals and the camera's accuracy
// against the manual counts.
function convertToCsv(state) {
    var comparison = comparisonRows(state, state.currentRule);
    var lines = [["Current Time", "Camera In", "Camera Out", "Manual In", "Manual Out"].join(",")];
    for (var r = 0; r < comparison.rows.length; r++) {
        var row = comparison.rows[r];
        lines.push(["\"" + formatDate(row.timestamp) + "\""].concat(row.counts).join(","));
    }
    var totals = comparison.totals;
    lines.push(["Total"].concat(totals).join(","));

    var rate = accuracyRate(totals[0], totals[1], totals[2], totals[3]);
    lines.push(" ");
    lines.push(["Camera Accuracy Rate", "", "", "", formatAccuracyRate(rate)].join(","));
    return lines.join("\n");
}

// The camera's accuracy against the manual counts, from the four totals: 0
// without manual counts; negative when the camera is off by more than the
// manual total. The counter view shows it for the totals so far.
function accuracyRate(cameraIn, cameraOut, manualIn, manualOut) {
    var manualTotal = manualIn + manualOut;
    if (manualTotal === 0)
        return 0;
    return 1 - (Math.abs(cameraIn - manualIn) + Math.abs(cameraOut - manualOut)) / manualTotal;
}

// "92.31%": a percentage with exactly two decimals.
function formatAccuracyRate(rate) {
    return (rate * 100).toFixed(2) + "%";
}
