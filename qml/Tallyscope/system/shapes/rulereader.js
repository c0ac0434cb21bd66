.pragma library
.import "geometry.js" as Geometry
.import "ruleshapes.js" as RuleShapes

// Reads the camera's rules, in element form (an XML rules response or rule
// list converted to an object) or in JSON form, into exclusive areas and rule
// shapes: { areas: [...], shapes: [...] }. Invalid parts are left out.

var toList = Geometry.toList;
var first = Geometry.first;
var Scale = 10000;  // rule coordinates run from 0 to 10000

function elementPoints(list) {
    return Geometry.validPoints(list, "@x", "@y", Scale);
}

function jsonPoints(list) {
    return Geometry.validPoints(list, "x", "y", Scale);
}

var isEmpty = Geometry.isEmptyObject;

function pointHolder(element) {
    return { Point: element ? element["tt:Point"] : undefined };
}

// One "tan:Rule" of a rules response as a plain rule record.
function ruleFromResponse(r) {
    var rule = { "@Type": r["@Type"], "@Name": r["@Name"] };
    var parameters = toList(r["tt:Parameters"]);
    for (var p = 0; p < parameters.length; ++p) {
        var items = toList(parameters[p]["tt:ElementItem"]);
        for (var i = 0; i < items.length; ++i) {
            var item = items[i];
            if (!item)
                continue;
            if (item["tt:Polyline"] !== undefined)
                rule.Polyline = pointHolder(first(item["tt:Polyline"]));
            if (item["tt:Polygon"] !== undefined)
                rule.Polygon = toList(item["tt:Polygon"]).map(pointHolder);
            if (item["tt:PolylineArray"] !== undefined)
                rule.PolylineArray = {
                    Segment: toList(first(item["tt:PolylineArray"])["tt:Segment"]).map(pointHolder)
                };
        }
        var simple = toList(parameters[p]["tt:SimpleItem"]);
        for (var s = 0; s < simple.length; ++s) {
            if (simple[s] && typeof simple[s]["@Name"] === "string")
                rule[simple[s]["@Name"]] = simple[s]["@Value"];
        }
    }
    return rule;
}

function elementRuleList(rules) {
    var list = [];
    if (rules["env:Envelope"] !== undefined) {
        var bodies = toList(first(rules["env:Envelope"])["env:Body"]);
        for (var b = 0; b < bodies.length; ++b) {
            var responses = toList(bodies[b] ? bodies[b]["tan:GetRulesResponse"] : undefined);
            for (var r = 0; r < responses.length; ++r) {
                var found = toList(responses[r] ? responses[r]["tan:Rule"] : undefined);
                for (var i = 0; i < found.length; ++i) {
                    if (found[i])
                        list.push(ruleFromResponse(found[i]));
                }
            }
        }
        return list;
    }
    var groups = toList(rules.Rules);
    for (var g = 0; g < groups.length; ++g)
        list = list.concat(toList(groups[g] ? groups[g].Rule : undefined));
    return list;
}

// The first polygon's points where a rule holds a list of polygons.
function firstPolygon(rule) {
    var polygon = first(rule.Polygon);
    return elementPoints(polygon ? polygon.Point : undefined);
}

function segmentsOf(rule) {
    var array = first(rule.PolylineArray);
    return toList(array ? array.Segment : undefined);
}

function readElementRules(rules, host) {
    var result = { areas: [], shapes: [] };
    if (isEmpty(rules))
        return result;
    var list = elementRuleList(rules);
    for (var i = 0; i < list.length; ++i) {
        var rule = list[i];
        if (!rule || typeof rule !== "object")
            continue;
        var type = rule["@Type"];
        var name = rule["@Name"];
        if (type === "NonDetectionField") {
            var polygons = toList(rule.Polygon);
            for (var p = 0; p < polygons.length; ++p) {
                var area = elementPoints(polygons[p] ? polygons[p].Point : undefined);
                if (Geometry.isPolygon(area))
                    result.areas.push(new RuleShapes.ExclusiveArea(area));
            }
            continue;
        }
        if (typeof name !== "string")
            continue;
        if (type === "LineDetection") {
            var polyline = first(rule.Polyline);
            var line = elementPoints(polyline ? polyline.Point : undefined);
            if (Geometry.isPolyline(line))
                result.shapes.push(new RuleShapes.LineDetection(name, line, rule.Direction, host));
        } else if (type === "FieldDetection" || type === "LoiteringDetection") {
            var field = firstPolygon(rule);
            if (Geometry.isPolygon(field))
                result.shapes.push(new RuleShapes.FieldDetection(name, field, host));
        } else if (type === "Counting") {
            var segment = segmentsOf(rule)[0];
            var counting = elementPoints(segment ? segment.Point : undefined);
            if (Geometry.isPolyline(counting))
                result.shapes.push(new RuleShapes.Counting(name, counting, host));
        } else if (type === "FlowPathCounting") {
            var segments = segmentsOf(rule).map(function (s) {
                return elementPoints(s ? s.Point : undefined);
            });
            if (Geometry.isFlowPath(segments))
                result.shapes.push(new RuleShapes.FlowPathCounting(name, segments, host));
        }
    }
    return result;
}

// Calls `visit(name, rule)` for each named rule of a JSON rule-type entry.
function forEachNamed(entry, visit) {
    var rules = first(entry);
    if (!rules || typeof rules !== "object" || Array.isArray(rules))
        return;
    for (var name in rules) {
        if (rules[name] && typeof rules[name] === "object")
            visit(name, rules[name]);
    }
}

function readJsonRules(json, host) {
    var result = { areas: [], shapes: [] };
    if (isEmpty(json))
        return result;
    forEachNamed(json.Counting, function (name, rule) {
        var line = jsonPoints(toList(rule.Line)[0]);
        if (Geometry.isPolyline(line))
            result.shapes.push(new RuleShapes.Counting(name, line, host));
    });
    var exclusive = first(json.ExclusiveArea);
    var fields = toList(exclusive ? exclusive.Field : undefined);
    for (var f = 0; f < fields.length; ++f) {
        var area = jsonPoints(fields[f]);
        if (Geometry.isPolygon(area))
            result.areas.push(new RuleShapes.ExclusiveArea(area));
    }
    forEachNamed(json.FlowPathCounting, function (name, rule) {
        var segments = toList(rule.Line).map(jsonPoints);
        if (Geometry.isFlowPath(segments))
            result.shapes.push(new RuleShapes.FlowPathCounting(name, segments, host));
    });
    forEachNamed(json.ZoneDetection, function (name, rule) {
        var field = jsonPoints(toList(rule.Field)[0]);
        if (Geometry.isPolygon(field))
            result.shapes.push(new RuleShapes.FieldDetection(name, field, host));
    });
    return result;
}
