import QtQuick 2.9
import Tallyscope.store 1.0

// The dialogs of the window, each centred on the panel that holds this
// layer.
Item {
    id: layer

    readonly property alias aboutDialog: aboutDialog
    readonly property alias hotkeyDialog: hotkeyDialog
    readonly property alias abortDialog: abortDialog
    readonly property alias importErrorDialog: importErrorDialog
    readonly property alias importLeftOutDialog: importLeftOutDialog
    readonly property alias importCutShortDialog: importCutShortDialog
    readonly property alias errorDialog: errorDialog
    readonly property alias resumeDialog: resumeDialog
    readonly property alias questionDialog: questionDialog
    // While any dialog is open, the counting and playback keys rest.
    readonly property bool anyOpen: aboutDialog.visible || hotkeyDialog.visible || abortDialog.visible
                                    || importErrorDialog.visible || importLeftOutDialog.visible
                                    || importCutShortDialog.visible
                                    || errorDialog.visible
                                    || resumeDialog.visible || questionDialog.visible

    // Dialogs that wait for their turn (openInTurn), oldest first.
    property var waiting: []

    // An import can have several things to say at once (a saved validation
    // to resume, recordings left out, recordings cut short): the dialog
    // opens when no other one is open, else after those before it closed,
    // so that each is read and answered alone.
    function openInTurn(dialog) {
        if (dialog.visible || waiting.indexOf(dialog) >= 0)
            return;
        if (!anyOpen && waiting.length === 0)
            dialog.open();
        else
            waiting = waiting.concat([dialog]);
    }

    function openNextWaiting() {
        if (anyOpen || waiting.length === 0)
            return;
        var dialog = waiting[0];
        waiting = waiting.slice(1);
        dialog.open();
    }

    // After the closing dialog's exit, so that the next does not open while
    // the last one still counts as open.
    onAnyOpenChanged: if (!anyOpen) Qt.callLater(openNextWaiting)

    Component.onCompleted: ObjectStore.dialogLayer = layer

    AboutDialog {
        id: aboutDialog
        objectName: "aboutDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    HotkeyDialog {
        id: hotkeyDialog
        objectName: "hotkeyDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    AbortDialog {
        id: abortDialog
        objectName: "abortDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    ImportErrorDialog {
        id: importErrorDialog
        objectName: "importErrorDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    ImportLeftOutDialog {
        id: importLeftOutDialog
        objectName: "importLeftOutDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    ImportCutShortDialog {
        id: importCutShortDialog
        objectName: "importCutShortDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    ErrorDialog {
        id: errorDialog
        objectName: "errorDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    ResumeDialog {
        id: resumeDialog
        objectName: "resumeDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }

    QuestionDialog {
        id: questionDialog
        objectName: "questionDialog"
        x: (layer.width - width) / 2
        y: (layer.height - height) / 2
    }
}
