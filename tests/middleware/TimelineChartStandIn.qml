import QtQuick 2.0
import Tallyscope.store 1.0

// Stands in for the timeline chart: each refresh() notes the rule and the
// records that the chart would draw at that moment.
QtObject {
    property var refreshes: []

    function refresh() {
        refreshes = refreshes.concat([{ rule: StoreProvider.currentRule,
                                        records: StoreProvider.timelineRecords }]);
    }
}
