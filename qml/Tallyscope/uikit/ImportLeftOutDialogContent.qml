import QtQuick 2.9
import Tallyscope.store 1.0

// Names the recordings that an import left out because their time overlaps
// a recording of the same camera earlier in the list.
FileListDialogLayout {
    id: content
    signal okClicked()

    readonly property var leftOut: StoreProvider.importLeftOut

    height: 300
    title: qsTr("Recordings left out")
    message: qsTr("These recordings overlap the time of another recording of the same camera, so their counts would be added twice. They were left out:")
    lines: leftOut.map(function (entry) {
        return qsTr("%1 overlaps %2").arg(entry.fileName).arg(entry.overlapsWith);
    })

    BlockButton {
        objectName: "okButton"
        text: "OK"
        onClicked: content.okClicked()
    }
}
