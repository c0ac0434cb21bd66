pragma Singleton
import QtQuick 2.0
import "actiontypes.js" as ActionTypes

// Action creators. Each builds one action and dispatches it at once; until
// the store is assembled, dispatch does nothing.
QtObject {
    property var dispatch: function (action) {}

    function _withOps(type, state) {
        var action = { type: type };
        var source = state === undefined ? { ops: "open" } : state;
        for (var key in source)
            action[key] = source[key];
        return action;
    }

    function startApp() { dispatch({ type: ActionTypes.startApp }); }
    function quitApp() { dispatch({ type: ActionTypes.quitApp }); }
    // `files` (local paths), when given, take the place of the file dialog.
    function importVideoFiles(files) {
        var action = { type: ActionTypes.importVideoFiles };
        if (files && files.length > 0)
            action.files = files;
        dispatch(action);
    }
    // Stops the running import; the video on screen stays.
    function cancelImport() { dispatch({ type: ActionTypes.cancelImport }); }
    function changeVideoPlaySpeed(ops) { dispatch({ type: ActionTypes.changeVideoPlaySpeed, ops: ops }); }
    function playPauseVideo() { dispatch({ type: ActionTypes.playPauseVideo }); }
    // One frame forward ("next") or back ("previous"), paused.
    function stepVideoFrame(ops) { dispatch({ type: ActionTypes.stepVideoFrame, ops: ops }); }
    function toggleVideoControlOverlayVisible() {
        dispatch({ type: ActionTypes.toggleVideoControlOverlayVisible });
    }
    function jumpToVideoPlayTime(seqNum, status) {
        var action = { type: ActionTypes.jumpToVideoPlayTime, seqNum: seqNum };
        if (status)
            action.videoStatus = status;
        dispatch(action);
    }
    // Seek to an instant (ms) of the video.
    function jumpToVideoPlayTimestamp(timestamp) {
        dispatch({ type: ActionTypes.jumpToVideoPlayTime, videoPlayTimestamp: timestamp });
    }
    function jumpToVideoPlayTimeByOffset(offset) {
        dispatch({ type: ActionTypes.jumpToVideoPlayTimeByOffset, offset: offset });
    }
    function selectRule(rule) { dispatch({ type: ActionTypes.selectRule, rule: rule }); }
    // The rule is not carried: the action only asks to end a validation first.
    function askToSelectRule(rule) { dispatch({ type: ActionTypes.askToSelectRule }); }
    function setVideoPreference(preference, value) {
        dispatch({ type: ActionTypes.setVideoPreference, preference: preference, value: value });
    }
    function showAboutDialog() { dispatch({ type: ActionTypes.showAboutDialog }); }
    function startManualCounter() { dispatch({ type: ActionTypes.startManualCounter }); }
    function incManualCounter(ops) { dispatch({ type: ActionTypes.incManualCounter, ops: ops }); }
    // How far apart (ms) a manual and a camera count may lie and still match.
    function setManualCounterTolerance(tolerance) {
        dispatch({ type: ActionTypes.setManualCounterTolerance, tolerance: tolerance });
    }
    function resetManualCounter() { dispatch({ type: ActionTypes.resetManualCounter }); }
    function exportCsv(state) { dispatch(_withOps(ActionTypes.exportCsv, state)); }
    // The verification report as PDF beside the CSV.
    function exportReport(state) { dispatch(_withOps(ActionTypes.exportReport, state)); }
    function showHotkeyDialog(state) { dispatch(_withOps(ActionTypes.showHotkeyDialog, state)); }
    function clearManualCounter() { dispatch({ type: ActionTypes.clearManualCounter }); }
    // The Reset of the totals: clears only after the user confirms.
    function askToClearManualCounter() { dispatch({ type: ActionTypes.askToClearManualCounter }); }
    // Takes back, or makes again, the latest change of the manual counts.
    function undoManualCounter() { dispatch({ type: ActionTypes.undoManualCounter }); }
    function redoManualCounter() { dispatch({ type: ActionTypes.redoManualCounter }); }
    // Shows the folder of an exported file in the desktop's file manager.
    function openExportFolder(folder) { dispatch({ type: ActionTypes.openExportFolder, folder: folder }); }
    // A sampled audit: settings left undefined take their defaults (the
    // current rule, 30 min in clips of 5 min, a new seed).
    function startAudit(rule, totalSeconds, clipSeconds, seed) {
        dispatch({ type: ActionTypes.startAudit, rule: rule, totalSeconds: totalSeconds,
                   clipSeconds: clipSeconds, seed: seed });
    }
    function nextAuditClip() { dispatch({ type: ActionTypes.nextAuditClip }); }
    function endAudit() { dispatch({ type: ActionTypes.endAudit }); }
    // The CSV of the audit's counted clips, through a save dialog.
    function exportAuditCsv(state) { dispatch(_withOps(ActionTypes.exportAuditCsv, state)); }
    function updateWindowStatus(ops) { dispatch({ type: ActionTypes.updateWindowStatus, ops: ops }); }
    function resizeWindow(geom) { dispatch({ type: ActionTypes.resizeWindow, geom: geom }); }
    // The answers of the resume dialog to a saved validation session.
    function resumeManualValidation() { dispatch({ type: ActionTypes.resumeManualValidation }); }
    function discardManualValidation() { dispatch({ type: ActionTypes.discardManualValidation }); }
}
