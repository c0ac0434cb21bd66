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

    // The camera counted in the video's very first and last second, so the
    // end records are counts themselves, with no zero second around them.
    readonly property var edgeRecords: [
        { seqNum: 0, "in": 2, out: 0 },
        { seqNum: 1, "in": 0, out: 0 },
        { seqNum: 5, "in": 0, out: 0 },
        { seqNum: 6, "in": 0, out: 1 }
    ]

    function test_jumps_data() {
        return [
            { tag: "from the start", list: records, from: 0, next: 3, previous: -1 },
            { tag: "from a count", list: records, from: 3, next: 7, previous: -1 },
            { tag: "from a padding second", list: records, from: 4, next: 7, previous: 3 },
            { tag: "between records", list: records, from: 5, next: 7, previous: 3 },
            { tag: "from the last count", list: records, from: 7, next: -1, previous: 3 },
            { tag: "after the last record", list: records, from: 12, next: -1, previous: 7 },
            { tag: "counts in the first and last second", list: edgeRecords, from: 3, next: 6, previous: 0 },
            { tag: "from the first second's count", list: edgeRecords, from: 0, next: 6, previous: -1 },
            { tag: "from the last second's count", list: edgeRecords, from: 6, next: -1, previous: 0 }
        ];
    }

    function test_jumps(data) {
        compare(CountJumps.nextCounted(data.list, data.from), data.next);
        compare(CountJumps.previousCounted(data.list, data.from), data.previous);
    }

    function test_noRecords() {
        compare(CountJumps.nextCounted([], 0), -1);
        compare(CountJumps.previousCounted([], 5), -1);
        compare(CountJumps.nextCounted(undefined, 0), -1);
    }
}
