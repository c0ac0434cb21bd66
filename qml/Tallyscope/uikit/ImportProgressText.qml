import QtQuick 2.9
import Tallyscope.store 1.0

// Under the loading spinner: how far the import has got, so that a long
// batch never looks frozen.
Column {
    id: progress

    readonly property int fileCount: StoreProvider.videoImportFileCount
    readonly property int doneCount: Math.min(StoreProvider.videoImportedFileCount, fileCount)

    spacing: 4
    visible: StoreProvider.videoLoading && fileCount > 0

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
