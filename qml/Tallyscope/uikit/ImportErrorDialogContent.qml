import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Tells which files made an import fail and why, and offers to import the
// files that could be read.
FileListDialogLayout {
    id: content
    signal okClicked()
    signal importOthersClicked()

    readonly property var failures: StoreProvider.importFailures
    readonly property var others: StoreProvider.importOthers

    title: "Damaged video"
    message: failures.length > 1
             ? qsTr("%1 files are damaged and could not be imported").arg(failures.length)
             : "The file is damaged and could not be imported"
    lines: failures.map(function (failure) {
        return failure.fileName + ": " + (failure.failure || qsTr("damaged"));
    })

    BlockButton {
        objectName: "importOthersButton"
        width: 140
        visible: content.others.length > 0
        text: qsTr("Import the others")
        onClicked: {
            var files = content.others;
            content.importOthersClicked();
            Actions.importVideoFiles(files);
        }
    }
    BlockButton {
        objectName: "okButton"
        text: "OK"
        color: content.others.length > 0 ? "#FF878787" : "#FF307FC6"
        onClicked: content.okClicked()
    }
}
