import QtQuick 2.0
import Optrix.ViewCell 1.0
import Tallyscope.store 1.0
import Tallyscope.constants 1.0

// Holder of the playback cell: the cell follows the video state and registers
// itself for the video middleware.
Item {
    readonly property alias viewcell: cell

    ViewCell {
        id: cell
        cameraID: StoreProvider.videoCameraId
        relayPath: StoreProvider.videoRelayPath
        startTimestamp: StoreProvider.videoPlayTimestamp
        endTimestamp: StoreProvider.videoEndTimestamp + Constants.viewCellEndSlack
        playspeed: StoreProvider.videoPlaySpeed
        isLocalTime: StoreProvider.videoIsLocalTime
        jsonRulesResponse: StoreProvider.videoJsonRules
    }

    Component.onCompleted: ObjectStore.viewCell = cell
}
