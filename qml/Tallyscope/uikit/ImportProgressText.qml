import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Under the loading spinner: how far the import has got, so that a long
// batch never looks frozen, and a Cancel (or Escape) that stops it and
// keeps the video on screen.
Row {
    id: progress

    readonly property int fileCount: StoreProvider.videoImportFileCount
    readonly property int doneCount: Math.min(StoreProvider.videoImportedFileCount, fileCount)

    spacing: 16
    visible: StoreProvider.videoLoading && fileCount > 0

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        NormalText {
            objectName: "importProgressFiles"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            text: qsTr("Importing %1 of %2 files").arg(Math.min(progress.doneCount + 1, progress.fileCount))
                                                  .arg(progress.fileCount)
        }

        NormalText {
            objectName: "importProgressPercent"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#FF9F9DA1"
            text: (progress.fileCount > 0 ? Math.floor(100 * progress.doneCount / progress.fileCount) : 0) + "%"
        }
    }

    BlockButton {
        objectName: "importCancelButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 80
        text: qsTr("Cancel")
        color: "#FF878787"
        onClicked: Actions.cancelImport()
    }

    Shortcut {
        sequence: "Escape"
        enabled: StoreProvider.videoLoading
        onActivated: Actions.cancelImport()
    }
}
