pragma Singleton
import QtQuick 2.0

// Shared UI objects that the middlewares drive. Each object registers itself
// here when it has been created.
QtObject {
    property var window: null
    // The window's dialogs (DialogLayer): openInTurn(dialog) opens one after
    // the other.
    property var dialogLayer: null
    property var abortDialog: null
    property var importErrorDialog: null
    property var importLeftOutDialog: null
    property var importCutShortDialog: null
    property var errorDialog: null
    property var resumeDialog: null
    // Asks a question with the answers the opener gives (QuestionDialog).
    property var questionDialog: null
    property var viewCell: null
    property var timelineChart: null
}
