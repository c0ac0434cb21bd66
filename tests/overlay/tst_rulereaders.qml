import QtQuick 2.0
import QtTest 1.2
import "qrc:/Tallyscope/system/shapes/rulereader.js" as RuleReader

// The rule readers of both forms on valid and invalid input: which shapes
// come out, of which kind, with which name and points.
TestCase {
    name: "RuleReaders"

    function describe(result) {
        function pts(list) {
            return list.map(function (p) { return p.x.toFixed(4) + "," + p.y.toFixed(4); }).join(" ");
        }
        var out = result.areas.map(function (a) { return "ExclusiveArea " + pts(a.points); });
        result.shapes.forEach(function (s) {
            var kind = s.constructor.name;
            var geometry = s.segments ? s.segments.map(pts).join(" | ") : pts(s.points);
            out.push(kind + " " + s.name + (s.direction !== undefined ? " " + s.direction : "")
                     + " " + geometry);
        });
        return out;
    }

    function p(x, y) { return { x: x, y: y }; }
    function ep(x, y) { return { "@x": String(x), "@y": String(y) }; }
    function segments(n) {
        var list = [];
        for (var i = 0; i < n; ++i)
            list.push([p(1000, 1000 * i + 500), p(1000, 1000 * i + 1000)]);
        return list;
    }
    function elementSegments(n) {
        return segments(n).map(function (s) {
            return { Point: s.map(function (q) { return ep(q.x, q.y); }) };
        });
    }

    function test_readers_data() {
        var line = [p(2857, 5000), p(5000, 5000), p(7143, 5000)];
        return [
            { tag: "JSON counting line",
              json: { Counting: { Door: { Line: [line] } } },
              shapes: ["Counting Door 0.2857,0.5000 0.5000,0.5000 0.7143,0.5000"] },
            { tag: "JSON entry given as a list: its first element",
              json: { Counting: [{ Door: { Line: [line] } }, { Other: { Line: [line] } }] },
              shapes: ["Counting Door 0.2857,0.5000 0.5000,0.5000 0.7143,0.5000"] },
            { tag: "JSON counting with two equal points",
              json: { Counting: { Door: { Line: [[p(100, 100), p(100, 100), p(900, 900)]] } } },
              shapes: [] },
            { tag: "JSON counting with first and last point equal",
              json: { Counting: { Door: { Line: [[p(100, 100), p(900, 900), p(100, 100)]] } } },
              shapes: [] },
            { tag: "JSON point with a non-numeric coordinate is left out",
              json: { Counting: { Door: { Line: [[p(1000, 2000), p("abc", 10), p(3000, 2000), p(5000, 4000)]] } } },
              shapes: ["Counting Door 0.1000,0.2000 0.3000,0.2000 0.5000,0.4000"] },
            { tag: "JSON empty and missing coordinates are not numbers",
              json: { Counting: { Door: { Line: [[p(1000, 2000), p("", 10), { x: 5 }, p(3000, 2000), p(5000, 4000)]] } } },
              shapes: ["Counting Door 0.1000,0.2000 0.3000,0.2000 0.5000,0.4000"] },
            { tag: "JSON numeric texts count as numbers",
              json: { Counting: { Door: { Line: [[p("1000", "2000"), p(3000, 2000), p(5000, 4000)]] } } },
              shapes: ["Counting Door 0.1000,0.2000 0.3000,0.2000 0.5000,0.4000"] },
            { tag: "JSON only the first line of a counting rule",
              json: { Counting: { Door: { Line: [line, [p(0, 0), p(10, 10), p(20, 0)]] } } },
              shapes: ["Counting Door 0.2857,0.5000 0.5000,0.5000 0.7143,0.5000"] },
            { tag: "JSON exclusive areas: every valid field, flat ones left out",
              json: { ExclusiveArea: { Field: [[p(0, 0), p(1000, 0), p(1000, 1000)],
                                               [p(0, 5000), p(3000, 5000), p(6000, 5000), p(9000, 5000)],
                                               [p(2000, 2000), p(4000, 2000), p(4000, 4000), p(2000, 4000)]] } },
              shapes: ["ExclusiveArea 0.0000,0.0000 0.1000,0.0000 0.1000,0.1000",
                       "ExclusiveArea 0.2000,0.2000 0.4000,0.2000 0.4000,0.4000 0.2000,0.4000"] },
            { tag: "JSON zone on one horizontal line",
              json: { ZoneDetection: { Zone: { Field: [[p(0, 5000), p(3000, 5000), p(6000, 5000)]] } } },
              shapes: [] },
            { tag: "JSON zone: its first field",
              json: { ZoneDetection: { Zone: { Field: [[p(0, 0), p(3000, 0), p(3000, 3000)], [p(0, 0), p(1, 0), p(1, 1)]] } } },
              shapes: ["FieldDetection Zone 0.0000,0.0000 0.3000,0.0000 0.3000,0.3000"] },
            { tag: "JSON flow path of 6 segments",
              json: { FlowPathCounting: { Passage: { Line: segments(6) } } },
              shapes: [] },
            { tag: "JSON flow path of 8 segments",
              json: { FlowPathCounting: { Passage: { Line: segments(8) } } },
              shapes: [] },
            { tag: "JSON flow path of 7 segments",
              json: { FlowPathCounting: { Passage: { Line: segments(7) } } },
              count: 1 },
            { tag: "JSON flow path with a zero-length segment",
              json: { FlowPathCounting: { Passage: { Line: segments(6).concat([[p(5, 5), p(5, 5)]]) } } },
              shapes: [] },
            { tag: "JSON unknown rule types are ignored",
              json: { Tripwire: { T: { Line: [line] } }, LineDetection: { L: { Line: [line] } } },
              shapes: [] },
            { tag: "element rule list with a single rule object",
              element: { Rules: { Rule: { "@Type": "Counting", "@Name": "Door",
                                          PolylineArray: { Segment: { Point: [ep(2857, 5000), ep(5000, 5000), ep(7143, 5000)] } } } } },
              shapes: ["Counting Door 0.2857,0.5000 0.5000,0.5000 0.7143,0.5000"] },
            { tag: "element counting with two equal points",
              element: { Rules: { Rule: { "@Type": "Counting", "@Name": "Door",
                                          PolylineArray: { Segment: { Point: [ep(1, 1), ep(1, 1), ep(70, 50)] } } } } },
              shapes: [] },
            { tag: "element line detection keeps its direction",
              element: { Rules: { Rule: [{ "@Type": "LineDetection", "@Name": "L", Direction: "Left",
                                           Polyline: { Point: [ep(0, 0), ep(5000, 0), ep(5000, 5000)] } },
                                         { "@Type": "Mystery", "@Name": "M" }] } },
              shapes: ["LineDetection L Left 0.0000,0.0000 0.5000,0.0000 0.5000,0.5000"] },
            { tag: "element loitering area: the first polygon",
              element: { Rules: { Rule: { "@Type": "LoiteringDetection", "@Name": "Wait",
                                          Polygon: [{ Point: [ep(0, 0), ep(1000, 0), ep(0, 1000)] },
                                                    { Point: [ep(0, 0), ep(9000, 0), ep(0, 9000)] }] } } },
              shapes: ["FieldDetection Wait 0.0000,0.0000 0.1000,0.0000 0.0000,0.1000"] },
            { tag: "element field on one horizontal line",
              element: { Rules: { Rule: { "@Type": "FieldDetection", "@Name": "F",
                                          Polygon: { Point: [ep(0, 100), ep(1000, 100), ep(2000, 100)] } } } },
              shapes: [] },
            { tag: "element rule without a name is skipped, unnamed exclusive areas are not",
              element: { Rules: { Rule: [{ "@Type": "Counting",
                                           PolylineArray: { Segment: { Point: [ep(0, 0), ep(10, 10), ep(20, 0)] } } },
                                         { "@Type": "NonDetectionField",
                                           Polygon: [{ Point: [ep(0, 0), ep(1000, 0), ep(1000, 1000)] },
                                                     { Point: [ep(0, 0), ep(10, 0)] }] }] } },
              shapes: ["ExclusiveArea 0.0000,0.0000 0.1000,0.0000 0.1000,0.1000"] },
            { tag: "element flow path of 6 segments",
              element: { Rules: { Rule: { "@Type": "FlowPathCounting", "@Name": "P",
                                          PolylineArray: { Segment: elementSegments(6) } } } },
              shapes: [] },
            { tag: "element flow path of 7 segments",
              element: { Rules: { Rule: { "@Type": "FlowPathCounting", "@Name": "P",
                                          PolylineArray: { Segment: elementSegments(7) } } } },
              count: 1 },
            { tag: "empty inputs", json: {}, shapes: [] },
            { tag: "empty element input", element: {}, shapes: [] },
        ];
    }

    function test_readers(data) {
        var result = data.element !== undefined ? RuleReader.readElementRules(data.element, null)
                                                : RuleReader.readJsonRules(data.json, null);
        var got = describe(result);
        if (data.count !== undefined)
            compare(got.length, data.count, JSON.stringify(got));
        else
            compare(JSON.stringify(got), JSON.stringify(data.shapes));
    }

    // A rules response of the element form and its JSON twin give the same
    // shapes in the same order.
    function test_elementResponseMatchesJsonTwin() {
        function tp(x, y) { return { "@x": String(x), "@y": String(y) }; }
        var response = {
            "env:Envelope": { "env:Body": { "tan:GetRulesResponse": { "tan:Rule": [
                { "@Type": "Counting", "@Name": "Door",
                  "tt:Parameters": { "tt:ElementItem": { "@Name": "Segments", "tt:PolylineArray": {
                      "tt:Segment": { "tt:Point": [tp(2857, 5000), tp(5000, 5000), tp(7143, 5000)] } } },
                                     "tt:SimpleItem": { "@Name": "Direction", "@Value": "Left" } } },
                { "@Type": "NonDetectionField", "@Name": "Cabinet",
                  "tt:Parameters": { "tt:ElementItem": { "@Name": "Field", "tt:Polygon": {
                      "tt:Point": [tp(429, 219), tp(1714, 219), tp(1714, 1851), tp(429, 1851)] } } } },
                { "@Type": "FlowPathCounting", "@Name": "Passage",
                  "tt:Parameters": { "tt:ElementItem": { "@Name": "Path", "tt:PolylineArray": {
                      "tt:Segment": segments(7).map(function (s) {
                          return { "tt:Point": s.map(function (q) { return tp(q.x, q.y); }) };
                      }) } } } },
                { "@Type": "FieldDetection", "@Name": "Zone",
                  "tt:Parameters": { "tt:ElementItem": [
                      { "@Name": "Field", "tt:Polygon": { "tt:Point": [tp(0, 0), tp(3000, 0), tp(3000, 3000)] } },
                      { "@Name": "Other" }] } }
            ] } } }
        };
        var twin = {
            Counting: { Door: { Line: [[p(2857, 5000), p(5000, 5000), p(7143, 5000)]] } },
            ExclusiveArea: { Field: [[p(429, 219), p(1714, 219), p(1714, 1851), p(429, 1851)]] },
            FlowPathCounting: { Passage: { Line: segments(7) } },
            ZoneDetection: { Zone: { Field: [[p(0, 0), p(3000, 0), p(3000, 3000)]] } }
        };
        var fromElement = describe(RuleReader.readElementRules(response, null));
        var fromJson = describe(RuleReader.readJsonRules(twin, null));
        compare(fromElement.length, 4);
        compare(JSON.stringify(fromElement), JSON.stringify(fromJson));
        // The simple item became the rule's field.
        compare(RuleReader.readElementRules(response, null).shapes[0].name, "Door");
    }
}
