.pragma library
.import Tallyscope.system 1.0 as System
.import Backpressure 1.0 as Backpressure
.import "../actions/actiontypes.js" as ActionTypes
.import "app.js" as App
.import "sessionfile.js" as SessionFile
.import "sessionaudit.js" as SessionAudit
.import "auditstate.js" as AuditState
.import "objecthelpers.js" as ObjectHelpers
.import "validatedrange.js" as ValidatedRange

// Keeps a manual validation across a crash, a power cut or a forgotten
// export. It stands after the video stage, so that it sees the finished
// import with its records. While a validation runs, the manual timelines are
// written to the session file of the imported recordings after each change;
// importing the same recordings again offers the saved counts through the
// resume dialog. "Abort" and "Discard" remove the file; an export keeps it.
// A sampled audit runs a validation, so its state goes into the same file
// and comes back with the counts.

// Writes are at most this far apart, and none comes later than this after
// a change.
var writeInterval = 1000;

// Session files not touched for this long are removed at start.
var maxAgeDays = 30;

// Time and timers; tests hand in their own.
function realClock() {
    return {
        now: function () { return Date.now(); },
        setTimeout: function (timeout, callback) {
            return Backpressure.Backpressure.setTimeout(null, timeout, callback);
        },
        clearTimeout: function (id) { Backpressure.Backpressure.clearTimeout(id); }
    };
}

function create(provider, ObjectStore, clock) {
    clock = clock || realClock();
    var service = System.ValidationSession;

    return function (store) {
        return function (next) {

            // {key, recordings} of the imported recordings; null before the
            // first import and for an import without file paths.
            var session = null;
            // The saved session that the resume dialog offers.
            var offered = null;
            // The second of the video at the last change of the counts.
            var lastCountTimestamp = -1;

            // The last write failed and the user was told.
            var saveFailed = false;

            var dirty = false;
            var lastWrite = -Infinity;
            var timer = null;

            function write() {
                timer = null;
                if (!dirty || !session)
                    return;
                dirty = false;
                lastWrite = clock.now();
                var state = store.getState();
                var error = service.save(session.key, SessionFile.serialize(
                                             session.recordings, state.currentRule, lastCountTimestamp,
                                             state.manualCounterTimelines, {
                                                 history: state.manualCounterHistory,
                                                 firstSecond: state.manualCounterFirstSecond,
                                                 lastSecond: state.manualCounterLastSecond
                                             }, SessionAudit.entryOf(state)));
                if (error) {
                    console.warn("Validation session not saved:", error);
                    tellSaveFailed(error);
                } else {
                    saveFailed = false;
                }
            }

            // The user must know that a crash would now cost the counts:
            // once per run of failures, not once a second.
            function tellSaveFailed(error) {
                if (saveFailed)
                    return;
                saveFailed = true;
                var dialog = ObjectStore.errorDialog;
                if (!dialog)
                    return;
                // The reason alone ("Cannot save <path>: <reason>"): the
                // session's long path is in the log and means nothing here.
                var colon = error.lastIndexOf(": ");
                var reason = colon >= 0 ? error.slice(colon + 2) : error;
                dialog.title = qsTr("Counts Not Saved");
                dialog.message = qsTr("The manual counts are not being saved (%1). "
                                      + "Export them before closing the program.").arg(reason);
                dialog.open();
            }

            // Writes at once when the last write is a second old, else when
            // it will be: at most one write a second, none later than a
            // second after the change. An `urgent` change (an audit's start,
            // next clip or end: one click each, not a burst) is written at
            // once, so a crash right after it does not lose it.
            function changed(urgent) {
                dirty = true;
                if (urgent) {
                    if (timer !== null)
                        clock.clearTimeout(timer);
                    write();
                    return;
                }
                if (timer !== null)
                    return;
                // Bounded: a wall clock set back must not hold a write for
                // as long as it went back.
                var wait = Math.min(writeInterval, lastWrite + writeInterval - clock.now());
                if (wait <= 0)
                    write();
                else
                    timer = clock.setTimeout(wait, write);
            }

            function cancelWrite() {
                dirty = false;
                // The next validation's first failure is told again.
                saveFailed = false;
                if (timer !== null) {
                    clock.clearTimeout(timer);
                    timer = null;
                }
            }

            function observe(before, after) {
                var running = after.manualCounterStatus === "Running";
                var wasRunning = before.manualCounterStatus === "Running";
                var auditMoved = SessionAudit.moved(before, after);
                if (running && (!wasRunning || after.manualCounterTimelines !== before.manualCounterTimelines)) {
                    offered = null; // a new validation replaces the saved one
                    lastCountTimestamp = App.truncTimestamp(after.videoCurrentTimestamp);
                    changed(auditMoved);
                } else if (running && (after.currentRule !== before.currentRule || auditMoved)) {
                    // Back to a rule counted before: its counts are already
                    // in the file, the rule being validated is not. Or the
                    // audit moved on without a change of the counts.
                    changed(auditMoved);
                } else if (wasRunning && !running) {
                    // The counts were discarded on purpose.
                    cancelWrite();
                    if (session)
                        service.remove(session.key);
                }
            }

            function offerSavedSession(files) {
                session = files && files.length > 0 ? service.identify(files) : null;
                if (!session)
                    return;
                var text = service.read(session.key);
                if (!text)
                    return;
                var state = store.getState();
                var saved = SessionFile.parse(text, session.recordings, state.videoJsonRuleList,
                                              state.videoSeqNumTable);
                if (saved.error) {
                    console.warn("Validation session ignored:", service.filePath(session.key), saved.error);
                    return;
                }
                // An audit that cannot come back is left behind; the counts
                // still resume.
                if (saved.audit !== undefined) {
                    var audit = SessionAudit.restorable(saved.audit, state);
                    if (audit.error)
                        console.warn("Validation session: audit ignored,", audit.error);
                    saved.audit = audit.error ? null : audit.action;
                }
                offered = saved;
                if (ObjectStore.resumeDialog)
                    ObjectStore.resumeDialog.open();
            }

            function importFinished(action) {
                var before = store.getState();
                offered = null;
                next(action);
                observe(before, store.getState());
                cancelWrite();
                lastWrite = -Infinity;
                offerSavedSession(action.videoFiles);
            }

            // The saved counts come back as a running validation of the
            // saved rule, with the video at the second of the last count.
            function resume() {
                var saved = offered;
                offered = null;
                if (!saved || store.getState().manualCounterStatus !== "Null")
                    return;
                // Through the whole chain: the video stage redraws the chart
                // and drives the cell.
                store.dispatch({ type: ActionTypes.selectRule, rule: saved.currentRule });
                next({ type: ActionTypes.restoreManualCounter, manualCounterTimelines: saved.timelines,
                       manualCounterHistory: saved.history,
                       manualCounterFirstSecond: saved.firstSecond, manualCounterLastSecond: saved.lastSecond });
                lastCountTimestamp = saved.lastCountTimestamp;
                // Through the whole chain too: the audit stage takes the cell
                // into the clip being counted.
                if (saved.audit)
                    store.dispatch(ObjectHelpers.assign({ type: ActionTypes.restoreAudit,
                                                          lastCountTimestamp: saved.lastCountTimestamp }, saved.audit));
                if (store.getState().auditStatus !== "Running")
                    store.dispatch({ type: ActionTypes.jumpToVideoPlayTime,
                                     videoPlayTimestamp: saved.lastCountTimestamp, videoStatus: "Paused" });
            }

            // A new validation while a saved one of these recordings is
            // still on offer (its dialog was closed without an answer): the
            // start would replace it, so ask again with what it holds.
            function askResumeOrStartOver(action) {
                var saved = offered;
                var dialog = ObjectStore.questionDialog;
                if (!dialog)
                    return;
                var state = store.getState();
                var timeline = saved.timelines[saved.currentRule];
                var upTo = saved.lastSecond >= 0 ? saved.lastSecond : saved.lastCountTimestamp;
                var audit = "";
                if (saved.audit && saved.audit.auditStatus === "Running")
                    audit = " " + qsTr("Its sampled audit is at clip %1 of %2.").arg(saved.audit.auditClipIndex + 1)
                            .arg(saved.audit.auditDraw.clips.length);
                else if (saved.audit)
                    audit = " " + qsTr("Its sampled audit is done.");
                dialog.ask({
                    title: "Resume",
                    message: qsTr("A saved manual validation of these recordings holds %1 in, %2 out, counted up to %3.")
                             .arg(timeline.totalIn).arg(timeline.totalOut)
                             .arg(ValidatedRange.elapsedText(state, upTo)) + audit
                             + "\n" + qsTr("Resume it, or start over and delete it?"),
                    answers: [
                        { text: qsTr("Resume"), objectName: "resumeAnswer",
                          actions: [{ type: ActionTypes.resumeManualValidation }] },
                        { text: qsTr("Start over"), objectName: "startOverAnswer",
                          actions: [{ type: ActionTypes.discardManualValidation }, action] }
                    ],
                    defaultAnswer: 0
                });
            }

            function discard() {
                if (!offered)
                    return;
                offered = null;
                service.remove(session.key);
            }

            return function (action) {
                switch (action.type) {
                case ActionTypes.startApp:
                    next(action);
                    service.removeOlderThan(maxAgeDays);
                    return;
                case ActionTypes.importVideoFiles:
                    if (action.videoList) {
                        importFinished(action);
                        return;
                    }
                    break;
                case ActionTypes.resumeManualValidation:
                    resume();
                    return;
                case ActionTypes.discardManualValidation:
                    discard();
                    return;
                case ActionTypes.startManualCounter:
                    if (offered && store.getState().manualCounterStatus === "Null") {
                        askResumeOrStartOver(action);
                        return;
                    }
                    break;
                case ActionTypes.startAudit:
                    // An audit starts a validation too. Asked only when it
                    // will start: settings that draw no clips get their
                    // answer, and "Start over" must not delete the saved
                    // counts for an audit that then does not start.
                    if (offered && store.getState().manualCounterStatus === "Null") {
                        var state = store.getState();
                        var settings = AuditState.settingsOf(state, action);
                        if (!AuditState.drawOf(state, settings).error) {
                            askResumeOrStartOver({ type: action.type, rule: settings.auditRule,
                                                   totalSeconds: settings.auditTotalSeconds,
                                                   clipSeconds: settings.auditClipSeconds,
                                                   seed: settings.auditSeed });
                            return;
                        }
                    }
                    break;
                }
                var before = store.getState();
                next(action);
                observe(before, store.getState());
            };
        };
    };
}
