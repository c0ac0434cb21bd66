.pragma library
.import "geometry.js" as Geometry
.import "project.js" as Project
.import "trackedobjects.js" as Objects

// Reads one frame's metadata into the canvas's tracking state
// { objects: [...], loitering: { id: true }, model: Project or null } and
// hands the analytics events to the rule shapes. The camera model is only
// ever replaced by a complete new one; the objects are replaced whenever an
// update carries a frame and emptied when the metadata is empty.

var toList = Geometry.toList;
var first = Geometry.first;
var isNumber = Geometry.isNumber;

function newState() {
    return { objects: [], loitering: {}, model: null };
}

var isEmpty = Geometry.isEmptyObject;

function refreshLoitering(state) {
    for (var i = 0; i < state.objects.length; ++i)
        state.objects[i].setLoitering(state.loitering[state.objects[i].id] === true);
}

// The number in an element's text, or in the value itself.
function elementNumber(value) {
    value = first(value);
    if (value && typeof value === "object")
        value = value["#text"];
    return isNumber(value) ? Number(value) : NaN;
}

// Rectified image coordinates run over 320 x 208.
function rectifiedPoint(value) {
    var p = first(value);
    if (!p || !isNumber(p["@x"]) || !isNumber(p["@y"]))
        return null;
    return new Geometry.Point(Number(p["@x"]) / 320, Number(p["@y"]) / 208);
}

function rectifiedBlock(id, holder) {
    var height = elementNumber(holder["tt:Height"]);
    var origin = rectifiedPoint(holder["tt:Origin"]);
    var peak = rectifiedPoint(holder["tt:Peak"]);
    var box = first(holder["tt:BoundingBox3D"]);
    var points = toList(box ? box["tt:Point"] : undefined);
    if (isNaN(height) || !origin || !peak || points.length !== 8)
        return null;
    var corners = [];
    for (var i = 0; i < points.length; ++i) {
        var corner = rectifiedPoint(points[i]);
        if (!corner)
            return null;
        corners.push(corner);
    }
    return new Objects.BoundingBox3D(id, height, origin, peak, corners);
}

function frameScale(frame) {
    var transformation = first(frame["tt:Transformation"]);
    var scale = first(transformation ? transformation["tt:Scale"] : undefined);
    if (!scale || !isNumber(scale["@x"]) || !isNumber(scale["@y"]))
        return null;
    return { x: Number(scale["@x"]), y: Number(scale["@y"]) };
}

function readObjectFrame(frame, state) {
    var scale = frameScale(frame);
    var objects = [];
    var list = toList(frame["tt:Object"]);
    for (var i = 0; i < list.length; ++i) {
        var object = list[i];
        if (!object || !isNumber(object["@ObjectId"]))
            continue;
        var id = Number(object["@ObjectId"]);
        var appearance = first(object["tt:Appearance"]);
        var shape = first(appearance ? appearance["tt:Shape"] : undefined) || {};
        var extension = first(shape["tt:Extension"]);
        if (extension && extension["tt:RectifiedImageCoordinate"] !== undefined) {
            // The rectified data sits in that element; the extension itself
            // is accepted too.
            var rectified = first(extension["tt:RectifiedImageCoordinate"]);
            var block = (rectified && typeof rectified === "object" ? rectifiedBlock(id, rectified) : null)
                        || rectifiedBlock(id, extension);
            if (block)
                objects.push(block);
            continue;
        }
        var box = first(shape["tt:BoundingBox"]);
        if (scale && box && isNumber(box["@left"]) && isNumber(box["@top"]) && isNumber(box["@right"])
                && isNumber(box["@bottom"])) {
            objects.push(new Objects.BoundingBox(id, Number(box["@left"]) * scale.x,
                                                 Number(box["@top"]) * scale.y,
                                                 Number(box["@right"]) * scale.x,
                                                 Number(box["@bottom"]) * scale.y));
        }
    }
    state.objects = objects;
}

// The values of the simple items named `name` under `holder`.
function simpleValues(holder, name) {
    var values = [];
    var items = toList(first(holder) ? first(holder)["tt:SimpleItem"] : undefined);
    for (var i = 0; i < items.length; ++i) {
        if (items[i] && items[i]["@Name"] === name && items[i]["@Value"] !== undefined)
            values.push(String(items[i]["@Value"]));
    }
    return values;
}

function forShapesNamed(shapes, names, action) {
    for (var n = 0; n < names.length; ++n)
        for (var s = 0; s < shapes.length; ++s)
            if (shapes[s].name === names[n])
                shapes[s][action]();
}

function topicText(topic) {
    topic = first(topic);
    if (topic && typeof topic === "object")
        topic = topic["#text"];
    return typeof topic === "string" ? topic.trim() : "";
}

function readEvents(stream, state, shapes) {
    var events = toList(stream["tt:Event"]);
    for (var e = 0; e < events.length; ++e) {
        var notices = toList(events[e] ? events[e]["wsnt:NotificationMessage"] : undefined);
        for (var i = 0; i < notices.length; ++i) {
            var notice = notices[i];
            var wrapper = first(notice ? notice["wsnt:Message"] : undefined);
            var message = first(wrapper ? wrapper["tt:Message"] : undefined);
            if (!message || typeof message !== "object")
                continue;
            var topic = topicText(notice["wsnt:Topic"]);
            var rules = simpleValues(message["tt:Source"], "Rule");
            if (topic === "tns1:RuleEngine/FieldDetector/ARVL_ObjectsInside") {
                if (simpleValues(message["tt:Data"], "IsInside").indexOf("true") >= 0)
                    forShapesNamed(shapes, rules, "objectIsInside");
            } else if (topic === "tns1:RuleEngine/LineDetector/ARVL_Crossed") {
                forShapesNamed(shapes, rules, "crossed");
            } else if (topic === "tns1:RuleEngine/LoiteringDetector/ARVL_ObjectIsLoitering") {
                var ids = simpleValues(message["tt:Key"], "ObjectId");
                var operation = message["@PropertyOperation"];
                if (operation === "Deleted") {
                    for (var d = 0; d < ids.length; ++d)
                        delete state.loitering[Number(ids[d])];
                    refreshLoitering(state);
                    continue;
                }
                forShapesNamed(shapes, rules.filter(function (r) { return r !== "Fake"; }),
                               "objectIsLoitering");
                if (operation === "Initialized") {
                    for (var a = 0; a < ids.length; ++a) {
                        if (isNumber(ids[a]))
                            state.loitering[Number(ids[a])] = true;
                    }
                    refreshLoitering(state);
                }
            }
        }
    }
}

// Tracking blocks of objects given in world coordinates.
function worldObjects(list, model, read) {
    var objects = [];
    for (var i = 0; i < list.length; ++i) {
        var o = read(list[i]);
        if (o)
            objects.push(Objects.fromWorld(model, o.id, o.x, o.y, o.ox, o.oy, o.h));
    }
    return objects;
}

function readElementMetadata(metadata, state, shapes) {
    if (isEmpty(metadata)) {
        state.objects = [];
        return;
    }
    var stream = first(metadata["tt:MetadataStream"] !== undefined ? metadata["tt:MetadataStream"]
                                                                    : metadata["tt:MetaDataStream"]);
    if (!stream || typeof stream !== "object")
        return;
    var analytics = first(stream["tt:VideoAnalytics"]);
    if (analytics && analytics["tt:Frame"] !== undefined) {
        readObjectFrame(first(analytics["tt:Frame"]) || {}, state);
        refreshLoitering(state);
    }
    readEvents(stream, state, shapes || []);
    if (!analytics)
        return;
    var model = Project.fromElement(first(analytics.Project));
    if (model)
        state.model = model;
    if (state.model && analytics.Frame !== undefined) {
        var frame = first(analytics.Frame) || {};
        state.objects = worldObjects(toList(frame.Object), state.model, function (o) {
            if (!o)
                return null;
            var c = first(o.Centroid), origin = first(o.Origin);
            if (!c || !origin || !isNumber(c["@x"]) || !isNumber(c["@y"]) || !isNumber(o["@Height"])
                    || !isNumber(o["@Id"]) || !isNumber(origin["@x"]) || !isNumber(origin["@y"]))
                return null;
            return { id: Number(isNumber(o["@GId"]) ? o["@GId"] : o["@Id"]),
                     x: Number(c["@x"]), y: Number(c["@y"]), ox: Number(origin["@x"]),
                     oy: Number(origin["@y"]), h: Number(o["@Height"]) };
        });
        refreshLoitering(state);
    }
}

function isJsonNumber(v) {
    return typeof v === "number" && !isNaN(v);
}

function readJsonMetadata(metj, state) {
    if (isEmpty(metj)) {
        state.objects = [];
        return;
    }
    if (metj.Tag !== "MetaData")
        return;
    var model = Project.fromJson(metj.Project);
    if (model)
        state.model = model;
    if (!state.model || !metj.Frame || typeof metj.Frame !== "object")
        return;
    state.objects = worldObjects(toList(metj.Frame.Objects), state.model, function (o) {
        if (!o || !o.Centroid || !o.Origin || !isJsonNumber(o.Centroid.x) || !isJsonNumber(o.Centroid.y)
                || !isJsonNumber(o.Height) || !isJsonNumber(o.Id) || !isJsonNumber(o.Origin.x)
                || !isJsonNumber(o.Origin.y))
            return null;
        return { id: isJsonNumber(o.GId) ? o.GId : o.Id, x: o.Centroid.x, y: o.Centroid.y,
                 ox: o.Origin.x, oy: o.Origin.y, h: o.Height };
    });
    refreshLoitering(state);
}
