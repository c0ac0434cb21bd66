import QtQuick 2.0
import QtTest 1.2
import Tallyscope.reducers 1.0
import "fixtures.js" as F

// Time ranges, sequence numbers, per-second timelines and the searches.
TestCase {
    name: "Timeline"

    function timestampOf(record) {
        return record.timestamp;
    }

    function keyed(keys) {
        return keys.map(function (k) { return { timestamp: k }; });
    }

    function test_truncTimestamp_data() {
        return [
            { tag: "1999", value: 1999, expected: 1000 },
            { tag: "1000", value: 1000, expected: 1000 },
            { tag: "-1", value: -1, expected: -1000 },
            { tag: "0", value: 0, expected: 0 },
            { tag: "epoch ms", value: 1500357518999, expected: 1500357518000 }
        ];
    }
    function test_truncTimestamp(data) {
        compare(App.truncTimestamp(data.value), data.expected);
    }

    function test_clamp_data() {
        return [
            { tag: "inside", value: 2, min: 0, max: 3, expected: 2 },
            { tag: "above", value: 5, min: 0, max: 3, expected: 3 },
            { tag: "below", value: -1, min: 0, max: 3, expected: 0 },
            { tag: "min above max", value: 1, min: 3, max: 0, expected: 0 }
        ];
    }
    function test_clamp(data) {
        compare(App.clamp(data.value, data.min, data.max), data.expected);
    }

    function test_sortTimeRange_keeps_order_of_equal_starts() {
        var list = [App.createTimeRange(F.at(10, 0, 5), F.at(10, 0, 9), "late"),
                    App.createTimeRange(F.at(10, 0, 0), F.at(10, 0, 4), "first"),
                    App.createTimeRange(F.at(10, 0, 0), F.at(10, 0, 2), "second")];
        var sorted = App.sortTimeRange(list);
        verify(sorted === list, "sorts in place");
        compare(list.map(function (r) { return r.jsonRules; }), ["first", "second", "late"]);
        compare(list[1].end, F.at(10, 0, 2));
    }

    // ranges: [start, end, rules]; seconds: [instant, seqNum]; seqs: [seqNum, second]
    function test_seqNumTable_data() {
        return [
            { tag: "no ranges", ranges: [], seqCount: 0, bounds: [],
              seconds: [[F.at(10, 0, 0), -1]], seqs: [[0, -1], [-1, -1]] },
            { tag: "gap", ranges: [[F.at(10, 0, 0), F.at(10, 0, 4), "A"], [F.at(10, 0, 10), F.at(10, 0, 12), "B"]],
              seqCount: 8, bounds: [[0, 4], [5, 7]],
              seconds: [[F.at(10, 0, 0), 0], [F.at(10, 0, 4, 999), 4], [F.at(10, 0, 7), -1],
                        [F.at(10, 0, 10), 5], [F.at(10, 0, 12, 500), 7], [F.at(10, 0, 13), -1],
                        [F.at(9, 59, 59, 999), -1]],
              seqs: [[0, F.at(10, 0, 0)], [4, F.at(10, 0, 4)], [5, F.at(10, 0, 10)], [7, F.at(10, 0, 12)],
                     [8, -1], [-1, -1]] },
            { tag: "overlap", ranges: [[F.at(10, 0, 0), F.at(10, 0, 5), "A"], [F.at(10, 0, 3), F.at(10, 0, 8), "B"]],
              seqCount: 12, bounds: [[0, 5], [6, 11]],
              seconds: [[F.at(10, 0, 4), 4], [F.at(10, 0, 6), 9], [F.at(10, 0, 8), 11]],
              seqs: [[7, F.at(10, 0, 4)], [6, F.at(10, 0, 3)], [5, F.at(10, 0, 5)], [11, F.at(10, 0, 8)]] },
            { tag: "one second", ranges: [[F.at(10, 0, 0), F.at(10, 0, 0), "A"]],
              seqCount: 1, bounds: [[0, 0]],
              seconds: [[F.at(10, 0, 0, 500), 0], [F.at(10, 0, 1), -1]],
              seqs: [[0, F.at(10, 0, 0)], [1, -1]] },
            { tag: "end before start holds nothing",
              ranges: [[F.at(10, 0, 5), F.at(10, 0, 3), "A"], [F.at(10, 0, 10), F.at(10, 0, 11), "B"]],
              seqCount: 2, bounds: [[0, -1], [0, 1]],
              seconds: [[F.at(10, 0, 4), -1], [F.at(10, 0, 10), 0]],
              seqs: [[0, F.at(10, 0, 10)], [1, F.at(10, 0, 11)]] }
        ];
    }
    function test_seqNumTable(data) {
        var ranges = data.ranges.map(function (r) { return App.createTimeRange(r[0], r[1], r[2]); });
        var table = App.seqNumTableCreate(ranges);
        compare(table.seqCount, data.seqCount);
        compare(table.ranges.length, data.ranges.length);
        for (var i = 0; i < data.bounds.length; i++) {
            var range = table.ranges[i];
            compare([range.startSeq, range.endSeq], data.bounds[i], "bounds of range " + i);
            compare([range.startTimestamp, range.endTimestamp, range.jsonRules], data.ranges[i]);
        }
        data.seconds.forEach(function (s) {
            compare(App.calcSeqNumber(table, s[0]), s[1], "seqNum of " + new Date(s[0]).toISOString());
        });
        data.seqs.forEach(function (s) {
            compare(App.calcTimestampBySeqNum(table, s[0]), s[1], "second of " + s[0]);
            var found = App.seqNumTableFindRange(table, s[0]);
            if (s[1] === -1)
                verify(!found, "no range holds " + s[0]);
            else
                verify(found.startTimestamp <= s[1] && s[1] <= found.endTimestamp, "range of " + s[0]);
        });
    }

    function test_findRange_gives_the_earlier_range() {
        var table = App.seqNumTableCreate([App.createTimeRange(F.at(10, 0, 0), F.at(10, 0, 5), "A"),
                                           App.createTimeRange(F.at(10, 0, 3), F.at(10, 0, 8), "B")]);
        compare(App.seqNumTableFindRange(table, 5).jsonRules, "A");
        compare(App.seqNumTableFindRange(table, 6).jsonRules, "B");
    }

    function test_seqNumbers_and_filter() {
        var table = App.seqNumTableCreate([App.createTimeRange(F.at(10, 0, 0), F.at(10, 0, 4), ""),
                                           App.createTimeRange(F.at(10, 0, 10), F.at(10, 0, 12), "")]);
        var timelines = {
            "a@Counting": { records: keyed([F.at(9, 59, 59), F.at(10, 0, 1), F.at(10, 0, 7), F.at(10, 0, 11)]) },
            "b@Counting": { records: [] }
        };
        App.addSeqNumberToTimelines(timelines, table);
        compare(timelines["a@Counting"].records.map(function (r) { return r.seqNum; }), [-1, 1, -1, 6]);
        App.filterTimelineRecordWithInvalidSeqNum(timelines);
        compare(timelines["a@Counting"].records.map(timestampOf), [F.at(10, 0, 1), F.at(10, 0, 11)]);
        compare(timelines["b@Counting"].records, []);
    }

    // samples: [instant, in, out]; expected rows [second, in, out, accIn, accOut]
    function test_truncVideoTimelines_data() {
        var start = F.at(10, 0, 0, 500);
        var end = F.at(10, 0, 10);
        return [
            { tag: "merged, padded, running totals", start: start, end: end,
              samples: [[F.at(10, 0, 3, 200), 1, 0], [F.at(10, 0, 3, 700), 0, 1], [F.at(10, 0, 7, 100), 2, 0]],
              expected: [[F.at(10, 0, 2), 0, 0, 0, 0], [F.at(10, 0, 3), 1, 1, 1, 1], [F.at(10, 0, 4), 0, 0, 1, 1],
                         [F.at(10, 0, 6), 0, 0, 1, 1], [F.at(10, 0, 7), 2, 0, 3, 1], [F.at(10, 0, 8), 0, 0, 3, 1]],
              totals: [3, 1] },
            { tag: "before the span dropped", start: start, end: end,
              samples: [[F.at(9, 59, 59), 5, 5], [F.at(10, 0, 3, 200), 1, 0]],
              expected: [[F.at(10, 0, 2), 0, 0, 0, 0], [F.at(10, 0, 3), 1, 0, 1, 0], [F.at(10, 0, 4), 0, 0, 1, 0]],
              totals: [1, 0] },
            { tag: "first second kept, padding before it dropped", start: start, end: end,
              samples: [[F.at(10, 0, 0), 1, 0]],
              expected: [[F.at(10, 0, 0), 1, 0, 1, 0], [F.at(10, 0, 1), 0, 0, 1, 0]],
              totals: [1, 0] },
            { tag: "last second kept, padding after it and later samples dropped", start: start, end: end,
              samples: [[F.at(10, 0, 10, 600), 0, 2], [F.at(10, 0, 11), 4, 4]],
              expected: [[F.at(10, 0, 9), 0, 0, 0, 0], [F.at(10, 0, 10), 0, 2, 0, 2]],
              totals: [0, 2] },
            { tag: "adjacent seconds share padding", start: start, end: end,
              samples: [[F.at(10, 0, 4, 900), 1, 0], [F.at(10, 0, 3, 100), 1, 0]],
              expected: [[F.at(10, 0, 2), 0, 0, 0, 0], [F.at(10, 0, 3), 1, 0, 1, 0], [F.at(10, 0, 4), 1, 0, 2, 0],
                         [F.at(10, 0, 5), 0, 0, 2, 0]],
              totals: [2, 0] },
            { tag: "one empty second between counts", start: start, end: end,
              samples: [[F.at(10, 0, 3), 1, 0], [F.at(10, 0, 5), 1, 0]],
              expected: [[F.at(10, 0, 2), 0, 0, 0, 0], [F.at(10, 0, 3), 1, 0, 1, 0], [F.at(10, 0, 4), 0, 0, 1, 0],
                         [F.at(10, 0, 5), 1, 0, 2, 0], [F.at(10, 0, 6), 0, 0, 2, 0]],
              totals: [2, 0] },
            { tag: "no records", start: start, end: end, samples: [], expected: [], totals: [0, 0] }
        ];
    }
    function test_truncVideoTimelines(data) {
        var source = {
            records: data.samples.map(function (s) {
                // Stale running totals from the camera must not leak through.
                return { timestamp: s[0], "in": s[1], out: s[2], accIn: 99, accOut: 99 };
            }),
            totalIn: 42, totalOut: 42
        };
        var samplesBefore = F.deepCopy(source.records).sort(function (a, b) { return a.timestamp - b.timestamp; });
        var result = App.truncVideoTimelines({ "rule@Counting": source }, data.start, data.end);
        var timeline = result["rule@Counting"];
        verify(timeline !== source, "a copy of the timeline");
        compare(F.rows(timeline.records), data.expected);
        compare([timeline.totalIn, timeline.totalOut], data.totals);
        // The source keeps its own records, sorted, with their values.
        compare(source.records, samplesBefore);
        compare(source.totalIn, 42);
    }

    function test_truncVideoTimelines_keeps_rules_apart() {
        var result = App.truncVideoTimelines({
            "a@Counting": { records: [F.sample(F.at(10, 0, 3), 1, 0)] },
            "b@Counting": { records: [F.sample(F.at(10, 0, 3, 500), 0, 3)] }
        }, F.at(10, 0, 0), F.at(10, 0, 9));
        compare(Object.keys(result), ["a@Counting", "b@Counting"]);
        compare([result["a@Counting"].totalIn, result["a@Counting"].totalOut], [1, 0]);
        compare([result["b@Counting"].totalIn, result["b@Counting"].totalOut], [0, 3]);
    }

    function test_binarySearch_data() {
        return [
            { tag: "found first", keys: [1000, 2000, 3000], value: 1000, expected: 0 },
            { tag: "found middle", keys: [1000, 2000, 3000], value: 2000, expected: 1 },
            { tag: "found last", keys: [1000, 2000, 3000], value: 3000, expected: 2 },
            { tag: "between", keys: [1000, 2000, 3000], value: 2500, expected: -1 },
            { tag: "below", keys: [1000, 2000, 3000], value: 500, expected: -1 },
            { tag: "above", keys: [1000, 2000, 3000], value: 9000, expected: -1 },
            { tag: "empty", keys: [], value: 1000, expected: -1 }
        ];
    }
    function test_binarySearch(data) {
        compare(App.binarySearch(keyed(data.keys), data.value, timestampOf), data.expected);
    }

    function test_binaryIndexOfNearestLTE_data() {
        return [
            { tag: "below all", keys: [1000, 2000, 3000], value: 500, expected: -1 },
            { tag: "between", keys: [1000, 2000, 3000], value: 2500, expected: 1 },
            { tag: "equal last", keys: [1000, 2000, 3000], value: 3000, expected: 2 },
            { tag: "equal first", keys: [1000, 2000, 3000], value: 1000, expected: 0 },
            { tag: "above all", keys: [1000, 2000, 3000], value: 9000, expected: 2 },
            { tag: "one element above", keys: [1000], value: 1500, expected: 0 },
            { tag: "empty", keys: [], value: 1000, expected: -1 }
        ];
    }
    function test_binaryIndexOfNearestLTE(data) {
        compare(App.binaryIndexOfNearestLTE(keyed(data.keys), data.value, timestampOf), data.expected);
    }

    function test_binaryInsert_data() {
        return [
            { tag: "middle", keys: [1000, 3000], key: 2000, expected: [1000, 2000, 3000], at: 1 },
            { tag: "empty", keys: [], key: 2000, expected: [2000], at: 0 },
            { tag: "front", keys: [1000, 3000], key: 500, expected: [500, 1000, 3000], at: 0 },
            { tag: "end", keys: [1000, 3000], key: 4000, expected: [1000, 3000, 4000], at: 2 },
            { tag: "before an equal key", keys: [1000, 3000], key: 3000, expected: [1000, 3000, 3000], at: 1 },
            { tag: "longer list", keys: [1000, 2000, 3000, 4000, 5000], key: 4500,
              expected: [1000, 2000, 3000, 4000, 4500, 5000], at: 4 }
        ];
    }
    function test_binaryInsert(data) {
        var list = keyed(data.keys);
        var item = { timestamp: data.key, inserted: true };
        var result = App.binaryInsert(list, item, timestampOf);
        verify(result === list, "inserts in place");
        compare(list.map(timestampOf), data.expected);
        verify(list[data.at] === item, "position of the item");
    }
}
