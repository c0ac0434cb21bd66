.pragma library
.import Tallyscope.system 1.0 as System
.import Future 1.0 as QF
.import "../actions/actiontypes.js" as ActionTypes
.import "app.js" as App
.import "countermiddleware.js" as CounterMiddleware
.import "playtimequeue.js" as PlayTimeQueue
.import "../constants/constants.js" as Constants

// The only stage that talks to the playback cell and the import service: it
// turns import, play/pause, seek and reset requests into reducer actions plus
// cell calls, and the cell's signals into setVideoCurrentTimestamp actions.
//
// Every flow changes the state first and calls the cell afterwards: the later
// stages run synchronously, so the cell's properties bound to StoreProvider
// (start of the next play, rules, speed) are up to date by then.

function create(provider, ObjectStore, settings) {
    // Null where the platform has no playback cell: every flow then runs
    // without the cell calls.
    var cell = ObjectStore.viewCell;

    // Step seeks not yet answered by a presented frame.
    var playTimeQueue = PlayTimeQueue.create();

    // Counts the imports started; only the latest one reports its progress
    // and its result.
    var importsStarted = 0;

    return function (store) {
        return function (next) {

            function state() {
                return store.getState();
            }

            // True while this stage itself calls the cell: a stop that the
            // cell reports then is our own Stop(), not the end of the video.
            var drivingCell = false;

            function callCell(/* method names... */) {
                if (!cell)
                    return;
                drivingCell = true;
                try {
                    for (var i = 0; i < arguments.length; i++)
                        cell[arguments[i]]();
                } finally {
                    drivingCell = false;
                }
            }

            function refreshChart() {
                if (ObjectStore.timelineChart)
                    ObjectStore.timelineChart.refresh();
            }

            function handOnCameraTime(status) {
                var timestamp = cell.cameraTime;
                var action = {
                    type: ActionTypes.setVideoCurrentTimestamp,
                    videoCurrentTimestamp: timestamp,
                    videoCurrentLocaleText: System.VideoImporter.formatDateTime(timestamp)
                };
                if (status)
                    action.videoStatus = status;
                next(action);
            }

            function onFramePresented(cameraTime, recordingTime, streamingTime) {
                playTimeQueue.clear();
                handOnCameraTime();
            }

            function onPlayStateChanged() {
                if (drivingCell)
                    return;
                if (cell.playState === Constants.viewCellStopped
                        && Math.abs(cell.cameraTime - state().videoEndTimestamp)
                           <= Constants.viewCellEndSlack)
                    handOnCameraTime("Stopped");
            }

            function playPause() {
                // A seek to the end second sets "Stopped" while the cell is
                // still paused there: stop it so that the play starts over.
                if (state().videoStatus === "Stopped")
                    callCell("Stop");
                next({ type: ActionTypes.playPauseVideo });
                var status = state().videoStatus;
                if (status === "Playing")
                    callCell("Play");
                else if (status === "Paused")
                    callCell("Pause");
            }

            // One frame forward or back, paused; at the end only back.
            function stepFrame(action) {
                var status = state().videoStatus;
                if (status === "Null" || state().videoLoading)
                    return;
                if (status === "Stopped" && action.ops !== "previous")
                    return;
                if (status === "Playing")
                    playPause();
                next(action);
                callCell(action.ops === "previous" ? "PreviousFrame" : "NextFrame");
            }

            function seek(request) {
                // The request's own fields win; the overlay hides unless it
                // says otherwise.
                next(App.assign({ type: ActionTypes.jumpToVideoPlayTime, videoOverlayVisible: false },
                                request));

                // The new play position takes effect at the next Stop() and
                // Play(); the overlay stays hidden while the cell restarts.
                var status = state().videoStatus;
                callCell("Stop");
                if (status === "Paused" || status === "Stopped" || status === "Ready")
                    callCell("Play", "Pause", "NextFrame");
                else if (status === "Playing")
                    callCell("Play");
                next({ type: ActionTypes.jumpToVideoPlayTime, videoOverlayVisible: true });
            }

            // The counts go first, while the state still shows the second
            // the user was at: the undo step keeps it.
            function clearManualCounter(action) {
                var playing = cell ? cell.playState === Constants.viewCellPlaying
                                   : state().videoStatus === "Playing";
                next(action);
                if (playing)
                    playPause();
                else
                    seek({ videoPlayTimestamp: state().videoStartTimestamp });
            }

            // Undoing a Reset of the totals that rewound the video brings
            // the video back to where the counting was, unless it has been
            // moved since.
            function undoManualCounter(action) {
                var before = state().manualCounterHistory;
                next(action);
                var after = state().manualCounterHistory;
                if (!before || !after || after.undone.length <= before.undone.length)
                    return;
                var step = after.undone[after.undone.length - 1];
                var now = state();
                if (step.type === "clear" && step.second !== undefined && now.videoStatus !== "Playing"
                        && App.truncTimestamp(now.videoCurrentTimestamp) === App.truncTimestamp(now.videoStartTimestamp))
                    seek({ videoPlayTimestamp: step.second });
            }

            function askToAbortValidation(action) {
                var again = { type: ActionTypes.importVideoFiles, force: true };
                if (action.files)
                    again.files = action.files;
                CounterMiddleware.askToAbort(ObjectStore.abortDialog, state(),
                                             [{ type: ActionTypes.abortManualCounter }, again]);
            }

            // The import under way: its number, the files, and whether the
            // video on screen played when the first of a row of imports
            // started (each newer import takes the place of the older one).
            var pending = null;

            // After a canceled or failed import the previous video comes
            // back as it was: its frame at the current position, playing
            // again if it played before.
            function restorePreviousVideo(resumePlaying) {
                if (state().videoStatus === "Null")
                    return;
                seek({ videoPlayTimestamp: state().videoCurrentTimestamp });
                if (resumePlaying && state().videoStatus !== "Playing")
                    playPause();
            }

            function cancelImport() {
                if (!pending)
                    return;
                var resumePlaying = pending.resumePlaying;
                pending = null;
                System.VideoImporter.cancelImports();
                next({ type: ActionTypes.importVideoFiles, status: "Canceled" });
                restorePreviousVideo(resumePlaying);
            }

            // Behind a dialog that is already open (the resume question the
            // import brought up), not over it.
            function openInTurn(dialog) {
                if (ObjectStore.dialogLayer)
                    ObjectStore.dialogLayer.openInTurn(dialog);
                else
                    dialog.open();
            }

            function finishImport(future, importNumber) {
                // A newer import took this one's place, or it was canceled:
                // its result is discarded.
                if (!pending || pending.number !== importNumber || QF.Future.isCanceled(future))
                    return;
                var files = pending.files;
                var resumePlaying = pending.resumePlaying;
                pending = null;
                var records = QF.Future.results(future) || [];
                var failures = [];
                var others = [];
                for (var i = 0; i < records.length; i++) {
                    if (records[i].error)
                        failures.push({ fileName: records[i].fileName, failure: records[i].failure });
                    else
                        others.push(files[i]);
                }
                if (records.length === 0 || failures.length > 0) {
                    // Ends the loading state; the previous video stays.
                    next({ type: ActionTypes.importVideoFiles, status: "Failed",
                           failures: failures, others: others });
                    // A store that could not be written is our failure, not
                    // a damaged file: the user is told what failed.
                    var storeError = System.VideoImporter.storeError;
                    if (storeError)
                        console.warn("Import failed:", storeError);
                    if (storeError && ObjectStore.errorDialog) {
                        ObjectStore.errorDialog.title = qsTr("Import Error");
                        ObjectStore.errorDialog.message = storeError;
                        ObjectStore.errorDialog.open();
                    } else if (ObjectStore.importErrorDialog) {
                        ObjectStore.importErrorDialog.open();
                    }
                    restorePreviousVideo(resumePlaying);
                    return;
                }
                // Recordings that overlap one of the same camera earlier in
                // the list are not part of the video; the user is told.
                var kept = [];
                var keptFiles = [];
                var leftOut = [];
                for (var r = 0; r < records.length; r++) {
                    if (records[r].overlapsWith) {
                        leftOut.push({ fileName: records[r].fileName,
                                       overlapsWith: records[r].overlapsWith });
                    } else {
                        kept.push(records[r]);
                        keptFiles.push(files[r]);
                    }
                }
                // The files ride along for the session stage, which keeps
                // manual counts per set of recordings.
                next({ type: ActionTypes.importVideoFiles, videoList: kept, videoFiles: keptFiles,
                       leftOut: leftOut });
                refreshChart();
                // Shows the first frame of the new video, paused. From a
                // stopped cell only: one that a step left paused on the old
                // video would resume it instead of starting the new one.
                callCell("Stop", "Play", "Pause", "NextFrame");
                if (leftOut.length > 0 && ObjectStore.importLeftOutDialog)
                    openInTurn(ObjectStore.importLeftOutDialog);
                if (state().importCutShort.length > 0 && ObjectStore.importCutShortDialog)
                    openInTurn(ObjectStore.importCutShortDialog);
            }

            function importVideoFiles(action) {
                var wasPlaying = state().videoStatus === "Playing";
                if (wasPlaying)
                    playPause();
                if (state().manualCounterStatus !== "Null" && !action.force) {
                    askToAbortValidation(action);
                    return;
                }
                // Files given with the request (command line, drop) take
                // the place of the file dialog.
                var given = action.files && action.files.length > 0;
                var urls = given ? action.files
                                 : System.File.getOpenVideoFileNames(
                                       qsTr("Video"), settings ? settings.lastOpenVideoFolder : "",
                                       "Video (*.mp4 *.3gp)");
                if (!urls || urls.length === 0)
                    return;
                if (settings && !given)
                    settings.lastOpenVideoFolder = System.File.lastOpenVideoFilder;
                callCell("Stop");
                next({ type: ActionTypes.importVideoFiles, status: "Loading" });
                // The importer cancels any import still running: the newest
                // one wins.
                var future = System.VideoImporter.importVideoFiles(urls);
                var importNumber = ++importsStarted;
                pending = { number: importNumber, files: urls,
                            resumePlaying: wasPlaying || (pending !== null && pending.resumePlaying) };
                // The future counts the files done, for the spinner's text.
                var showProgress = function (importedFileCount) {
                    if (!pending || pending.number !== importNumber)
                        return;
                    next({ type: ActionTypes.importVideoFiles, status: "Progress",
                           fileCount: urls.length, importedFileCount: importedFileCount });
                };
                showProgress(0);
                QF.Future.onProgressValueChanged(future, showProgress);
                QF.Future.onFinished(future, function () {
                    finishImport(future, importNumber);
                });
            }

            if (cell) {
                cell.oneFramePresented.connect(onFramePresented);
                cell.playStateChanged.connect(onPlayStateChanged);
            }

            return function (action) {
                switch (action.type) {
                case ActionTypes.importVideoFiles:
                    importVideoFiles(action);
                    break;
                case ActionTypes.cancelImport:
                    cancelImport();
                    break;
                case ActionTypes.quitApp:
                    // Nothing of a running import may reach the store once
                    // the program ends.
                    if (pending) {
                        pending = null;
                        System.VideoImporter.cancelImports();
                        next({ type: ActionTypes.importVideoFiles, status: "Canceled" });
                    }
                    next(action);
                    break;
                case ActionTypes.playPauseVideo:
                    // While a video loads the cell is stopped, and playing it
                    // would play the previous video under the new one's state.
                    if (!state().videoLoading)
                        playPause();
                    break;
                case ActionTypes.jumpToVideoPlayTime:
                    seek(action);
                    break;
                case ActionTypes.stepVideoFrame:
                    stepFrame(action);
                    break;
                case ActionTypes.jumpToVideoPlayTimeByOffset:
                    playTimeQueue.step(action.offset, state, seek);
                    break;
                case ActionTypes.undoManualCounter:
                    undoManualCounter(action);
                    return;
                case ActionTypes.clearManualCounter:
                    clearManualCounter(action);
                    break;
                case ActionTypes.selectRule:
                    next(action);
                    refreshChart();
                    break;
                default:
                    next(action);
                }
            };
        };
    };
}
