import QtQuick 2.9
import Tallyscope.store 1.0

// Names the recordings whose last fragment was incomplete, as a power cut
// leaves it, and the time up to which each was imported.
FileListDialogLayout {
    id: content
    signal okClicked()

    readonly property var cutShort: StoreProvider.importCutShort

    height: 300
    title: qsTr("Recordings cut short")
    message: qsTr("These recordings end in an incomplete part, as a power cut leaves them. Each was imported up to its last complete part; the time after it is missing:")
    lines: cutShort.map(function (entry) {
        return qsTr("%1: imported up to %2").arg(entry.fileName).arg(entry.upTo);
    })

    BlockButton {
        objectName: "okButton"
        text: "OK"
        onClicked: content.okClicked()
    }
}
