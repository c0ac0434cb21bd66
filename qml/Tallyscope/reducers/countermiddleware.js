.pragma library
.import Tallyscope.system 1.0 as System
.import "../actions/actiontypes.js" as ActionTypes
.import "validatedrange.js" as ValidatedRange
.import "zonetimes.js" as ZoneTimes

// The first stage of the chain: while a manual validation runs it holds back
// the requests that would discard the manual counts and asks the user first;
// it also opens the hotkey help when a validation starts and writes the CSV
// export.

// A title or rule name may hold path separators, a drive colon or control
// characters; in the proposed name they would make a nested or invalid path.
function proposedFileName(name) {
    return name.replace(/[\/\\:\x00-\x1f\x7f]/g, "_");
}

// A path for the user: file URLs as local paths.
function localPath(target) {
    var text = String(target);
    if (text.indexOf("file://") !== 0)
        return text;
    var path = decodeURIComponent(text.substring(7));
    // file:///C:/... is C:/... on Windows.
    return /^\/[A-Za-z]:/.test(path) ? path.substring(1) : path;
}

function folderOf(path) {
    var slash = path.lastIndexOf("/");
    return slash > 0 ? path.substring(0, slash) : slash === 0 ? "/" : ".";
}

// The file URL of a local path, every part escaped ("#", "?", "%", spaces).
function fileUrl(path) {
    var parts = path.split("/");
    var drive = /^[A-Za-z]:$/.test(parts[0]);
    var encoded = parts.map(function (part, index) {
        return index === 0 && drive ? part : encodeURIComponent(part);
    }).join("/");
    return drive ? "file:///" + encoded : "file://" + encoded;
}

// The manual counts of every rule, summed: what an abort discards.
function manualCountTotals(timelines) {
    var totals = { "in": 0, out: 0 };
    var rules = Object.keys(timelines || {});
    for (var r = 0; r < rules.length; r++) {
        totals["in"] += timelines[rules[r]].totalIn;
        totals.out += timelines[rules[r]].totalOut;
    }
    return totals;
}

// Opens the abort dialog with the actions that "Abort" carries out and the
// counts that it would discard.
function askToAbort(dialog, state, actions) {
    if (!dialog)
        return;
    var totals = manualCountTotals(state.manualCounterTimelines);
    dialog.discardedIn = totals["in"];
    dialog.discardedOut = totals.out;
    dialog.abortActions = actions;
    dialog.open();
}

function askQuestion(ObjectStore, question) {
    if (ObjectStore.questionDialog)
        ObjectStore.questionDialog.ask(question);
}

function showErrorDialog(ObjectStore, title, message) {
    var dialog = ObjectStore.errorDialog;
    if (dialog) {
        dialog.title = title;
        dialog.message = message;
        dialog.open();
    }
}

// Writes an export where the user chooses: the save dialog proposes
// `options.name` in the default export folder; the text (`options.text()`,
// built once the dialog has closed) is written atomically, so a failed write
// keeps an earlier file of that name; a failure names the path and the
// reason, a success says where the file went with its folder one click away.
// Options: {caption, name, filter, errorTitle, text}.
function saveExport(ObjectStore, options) {
    var path = System.File.prepareDefaultExportFolder() + "/" + proposedFileName(options.name);
    var target = System.File.getSaveFileName(options.caption, path, options.filter);
    if (!target)
        return;
    var file = localPath(target);
    var error = System.File.save(target, options.text());
    if (error) {
        showErrorDialog(ObjectStore, options.errorTitle, qsTr("Could not write %1: %2").arg(file).arg(error));
        return;
    }
    console.log(target, "saved");
    var folder = folderOf(file);
    askQuestion(ObjectStore, {
        title: "Export",
        message: qsTr("Saved to %1").arg(file),
        answers: [
            { text: qsTr("Open folder"), objectName: "openFolderAnswer",
              actions: [{ type: ActionTypes.openExportFolder, folder: folder }] },
            { text: qsTr("OK"), objectName: "okAnswer", actions: [] }
        ],
        defaultAnswer: 1
    });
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
                    var actions = [{ type: ActionTypes.abortManualCounter }];
                    if (action)
                        actions.push(action);
                    askToAbort(ObjectStore.abortDialog, store.getState(), actions);
                    return;
                }
                if (action)
                    next(action);
            }

            function ask(question) {
                askQuestion(ObjectStore, question);
            }

            // The Reset of the totals clears every manual count of the rule:
            // only after the user has seen what and confirmed it.
            function askToClear() {
                var state = store.getState();
                if (state.manualCounterStatus !== "Running")
                    return;
                ask({
                    title: "Reset",
                    message: qsTr("Clear all manual counts: %1 in, %2 out?")
                             .arg(state.manualCounterTotalIn).arg(state.manualCounterTotalOut),
                    answers: [
                        { text: qsTr("Clear"), objectName: "clearAnswer",
                          actions: [{ type: ActionTypes.clearManualCounter }] },
                        { text: qsTr("Keep"), objectName: "keepAnswer", actions: [] }
                    ],
                    defaultAnswer: 1
                });
            }

            function showError(title, message) {
                showErrorDialog(ObjectStore, title, message);
            }

            // Before the validation has covered the whole video, the CSV's
            // camera totals (over the whole video) and manual totals (over
            // what was counted) differ by what was not counted: say so first.
            function exportCsv(action) {
                if (action.ops !== "open")
                    return;
                var state = store.getState();
                var coverage = action.coverageSeen ? null : ValidatedRange.partialCoverageText(state);
                if (coverage) {
                    ask({
                        title: "Export",
                        message: coverage,
                        answers: [
                            { text: qsTr("Export"), objectName: "exportAnswer",
                              actions: [{ type: ActionTypes.exportCsv, ops: "open", coverageSeen: true }] },
                            { text: qsTr("Cancel"), objectName: "cancelExportAnswer", actions: [] }
                        ],
                        defaultAnswer: 0
                    });
                    return;
                }
                saveExport(ObjectStore, {
                    caption: qsTr("Export File Name"),
                    name: state.videoEarliestFileName + "-" + state.currentRule + ".csv",
                    filter: "CSV(*.csv)",
                    errorTitle: "Export CSV Error",
                    text: function () { return convertToCsv(store.getState()); }
                });
            }

            function openFolder(action) {
                if (action.folder && !Qt.openUrlExternally(fileUrl(action.folder)))
                    showError("Open Folder Error", qsTr("Could not open %1").arg(action.folder));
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
                    // A later stage may have held the start back to ask first.
                    if (store.getState().manualCounterStatus === "Running")
                        next({ type: ActionTypes.showHotkeyDialog, ops: "open" });
                    break;
                case ActionTypes.askToClearManualCounter:
                    askToClear();
                    break;
                case ActionTypes.exportCsv:
                    exportCsv(action);
                    break;
                case ActionTypes.openExportFolder:
                    openFolder(action);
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

// In the zone the user chose for every time shown.
function csvTime(state, timestamp) {
    if (ZoneTimes.cameraZoneChosen(state))
        return ZoneTimes.formatDateAtOffset(timestamp, ZoneTimes.zoneOffsetAt(state, timestamp));
    return formatDate(timestamp);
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
        lines.push(["\"" + csvTime(state, row.timestamp) + "\""].concat(row.counts).join(","));
    }
    var totals = comparison.totals;
    lines.push(["Total"].concat(totals).join(","));

    var rate = accuracyRate(totals[0], totals[1], totals[2], totals[3]);
    lines.push(" ");
    lines.push(["Camera Accuracy Rate", "", "", "", formatAccuracyRate(rate)].join(","));
    return lines.join("\n");
}

// The camera's accuracy against the manual counts, from the four totals.
var accuracyRate = ValidatedRange.accuracyRate;

// "92.31%": a percentage with exactly two decimals.
function formatAccuracyRate(rate) {
    return (rate * 100).toFixed(2) + "%";
}
