import QtQuick 2.0
import QtTest 1.2
import "qrc:///Tallyscope/uikit/countjumps.js" as CountJumps

// The searches behind the jumps between the camera's counts: the zero
// padding seconds are skipped, and the first and last counts end the road.
TestCase {
    name: "CountJumps"

    readonly property var records: [
        { seqNum: 0, "in": 0, out: 0 },
        { seqNum: 3, "in": 1, out: 0 },
        { seqNum: 4, "in": 0, out: 0 },
        { seqNum: 7, "in": 0, out: 2 },
        { seqNum: 9, "in": 0, out: 0 }
    ]

    function test_jumps_data() {
        return [
            { tag: "from the start", from: 0, next: 3, previous: -1 },
            { tag: "from a count", from: 3, next: 7, previous: -1 },
            { tag: "from a padding second", from: 4, next: 7, previous: 3 },
            { tag: "between records", from: 5, next: 7, previous: 3 },
            { tag: "from the last count", from: 7, next: -1, previous: 3 },
            { tag: "after the last record", from: 12, next: -1, previous: 7 }
        ];
    }

    function test_jumps(data) {
        compare(CountJumps.nextCounted(records, data.from), data.next);
        compare(CountJumps.previousCounted(records, data.from), data.previous);
    }

    function test_noRecords() {
        compare(CountJumps.nextCounted([], 0), -1);
        compare(CountJumps.previousCounted([], 5), -1);
        compare(CountJumps.nextCounted(undefined, 0), -1);
    }
}
