.pragma library

// Every action type's value is its own name.
var startApp = "startApp";
var quitApp = "quitApp";
var importVideoFiles = "importVideoFiles";
var playPauseVideo = "playPauseVideo";
var changeVideoPlaySpeed = "changeVideoPlaySpeed";
var toggleVideoControlOverlayVisible = "toggleVideoControlOverlayVisible";
var setVideoCurrentTimestamp = "setVideoCurrentTimestamp";
var jumpToVideoPlayTime = "jumpToVideoPlayTime";
var jumpToVideoPlayTimeByOffset = "jumpToVideoPlayTimeByOffset";
var selectRule = "selectRule";
var askToSelectRule = "askToSelectRule";
var setVideoPreference = "setVideoPreference";
var showAboutDialog = "showAboutDialog";
var startManualCounter = "startManualCounter";
var incManualCounter = "incManualCounter";
var resetManualCounter = "resetManualCounter";
var exportCsv = "exportCsv";
var showHotkeyDialog = "showHotkeyDialog";
var abortManualCounter = "abortManualCounter";
var clearManualCounter = "clearManualCounter";
var updateWindowStatus = "updateWindowStatus";
var resizeWindow = "resizeWindow";
var resumeManualValidation = "resumeManualValidation";
var discardManualValidation = "discardManualValidation";
var restoreManualCounter = "restoreManualCounter";
var undoManualCounter = "undoManualCounter";
var redoManualCounter = "redoManualCounter";
var askToClearManualCounter = "askToClearManualCounter";
var openExportFolder = "openExportFolder";
var stepVideoFrame = "stepVideoFrame";
var setManualCounterTolerance = "setManualCounterTolerance";
var cancelImport = "cancelImport";
// Made only by the zone text middleware: the time texts in the chosen zone.
var setVideoLocaleTexts = "setVideoLocaleTexts";
var exportReport = "exportReport";
var reportProgress = "reportProgress";
var startAudit = "startAudit";
var nextAuditClip = "nextAuditClip";
var endAudit = "endAudit";
var exportAuditCsv = "exportAuditCsv";
// Made only by the session middleware: an audit saved with the validation.
var restoreAudit = "restoreAudit";
