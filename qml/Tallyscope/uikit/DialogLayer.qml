import QtQuick 2.9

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
