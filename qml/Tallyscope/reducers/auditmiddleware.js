.pragma library
.import "../actions/actiontypes.js" as ActionTypes

// The playback cell during a sampled audit. The audit's state (AuditState)
// moves the play position to a clip and pauses at its end; this stage makes
// the cell follow: to the clip's frame when an audit starts, moves on or
// comes back after a crash, and a pause when a played frame has left the
// clip.
//
// It stands after the video stage, so that the frames that stage hands on
// pass here too.

function create(provider, ObjectStore) {
    var cell = ObjectStore.viewCell;

    return function (store) {
        return function (next) {
            return function (action) {
                var before = store.getState();
                var result = next(action);
                var after = store.getState();
                if (!cell || after.auditStatus !== "Running")
                    return result;
                if (action.type === ActionTypes.startAudit || action.type === ActionTypes.nextAuditClip
                        || action.type === ActionTypes.restoreAudit) {
                    if (after.auditClipIndex !== before.auditClipIndex
                            || after.auditStatus !== before.auditStatus) {
                        // The new play position takes effect at the next
                        // Stop() and Play(); one frame is shown, paused.
                        cell.Stop();
                        cell.Play();
                        cell.Pause();
                        cell.NextFrame();
                    }
                } else if (action.type === ActionTypes.setVideoCurrentTimestamp
                           && before.videoStatus === "Playing" && after.videoStatus === "Paused") {
                    cell.Pause();
                }
                return result;
            };
        };
    };
}
