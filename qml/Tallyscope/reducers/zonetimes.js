.pragma library
.import Tallyscope.system 1.0 as System
.import "importedvideo.js" as ImportedVideo

// Times in the zone the user chose: this computer's (the default) or the
// camera's own, the zone its clock stamps into the picture. The camera's
// zone is the one of the file that holds the instant.

function cameraZoneChosen(state) {
    return state.preferenceCameraTimeZone === true;
}

// Seconds east of UTC of the camera that recorded `timestamp`.
function zoneOffsetAt(state, timestamp) {
    var file = ImportedVideo.playingFile(state.videoFiles || [], timestamp);
    return file ? file.zoneOffset : 0;
}

// The locale text of an instant ("hh:mm:ss" and the short date).
function localeText(state, timestamp) {
    if (cameraZoneChosen(state))
        return System.VideoImporter.formatDateTimeAt(timestamp, zoneOffsetAt(state, timestamp));
    return System.VideoImporter.formatDateTime(timestamp);
}

function pad(number, width) {
    var text = String(number);
    while (text.length < width)
        text = "0" + text;
    return text;
}

// YYYY-MM-DDTHH:MM:SS as a clock `offsetSeconds` east of UTC shows it.
function formatDateAtOffset(timestamp, offsetSeconds) {
    var d = new Date(timestamp + offsetSeconds * 1000);
    return pad(d.getUTCFullYear(), 4) + "-" + pad(d.getUTCMonth() + 1, 2) + "-" + pad(d.getUTCDate(), 2)
            + "T" + pad(d.getUTCHours(), 2) + ":" + pad(d.getUTCMinutes(), 2) + ":" + pad(d.getUTCSeconds(), 2);
}

function localeTextAt(timestamp, offsetSeconds) {
    return System.VideoImporter.formatDateTimeAt(timestamp, offsetSeconds);
}
