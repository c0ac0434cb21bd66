import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "countjumps.js" as CountJumps

// Moves the video to the next or previous second in which the camera counted
// anyone on the current rule, through the same seek as a click on the chart.
QtObject {
    id: jumper

    // The target of the last jump until the cell shows it: until then the
    // current second is stale, and a held key would jump to it again.
    property int pendingSeqNum: -1
    readonly property int currentSeqNum: StoreProvider.videoCurrentSeqNum
    readonly property int fromSeqNum: pendingSeqNum >= 0 ? pendingSeqNum : currentSeqNum
    readonly property bool videoLoaded: StoreProvider.videoStatus !== "Null"

    readonly property int nextSeqNum:
        CountJumps.nextCounted(StoreProvider.timelineRecords, fromSeqNum)
    readonly property int previousSeqNum:
        CountJumps.previousCounted(StoreProvider.timelineRecords, fromSeqNum)
    readonly property bool hasNext: videoLoaded && nextSeqNum >= 0
    readonly property bool hasPrevious: videoLoaded && previousSeqNum >= 0

    onCurrentSeqNumChanged: pendingSeqNum = -1

    function jumpTo(seqNum) {
        pendingSeqNum = seqNum;
        Actions.jumpToVideoPlayTime(seqNum);
    }

    function next() {
        if (hasNext)
            jumpTo(nextSeqNum);
    }

    function previous() {
        if (hasPrevious)
            jumpTo(previousSeqNum);
    }
}
