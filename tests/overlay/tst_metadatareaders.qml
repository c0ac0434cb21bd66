import QtQuick 2.0
import QtTest 1.2
import "qrc:/Tallyscope/system/shapes/metadatareader.js" as MetadataReader

// The tracked-object readers of both forms: which objects come out, their
// colours, the events handed to the rule shapes, and the camera model kept
// across frames. Drawing is checked on a context that records its calls.
TestCase {
    name: "MetadataReaders"

    readonly property var elementProject: ({
        "@fx": "320", "@fy": "320", "@cx": "320", "@cy": "196", "@k1": "0", "@k2": "0", "@k3": "0",
        "@k4": "0", "@IsFishEye": "0", "@ORGWidth": "640", "@ORGHeight": "392", "@CamHeight": "3500",
        "@TiltAngle": "0"
    })

    function stream(analytics, events) {
        var s = {};
        if (analytics)
            s["tt:VideoAnalytics"] = analytics;
        if (events)
            s["tt:Event"] = { "wsnt:NotificationMessage": events };
        return { "tt:MetadataStream": s };
    }

    function box(id, left, top, right, bottom) {
        return { "@ObjectId": String(id), "tt:Appearance": { "tt:Shape": { "tt:BoundingBox": {
            "@left": String(left), "@top": String(top), "@right": String(right), "@bottom": String(bottom) } } } };
    }

    function boxFrame(objects) {
        return { "tt:Frame": { "tt:Transformation": { "tt:Scale": { "@x": "0.0015625", "@y": "0.0025" } },
                               "tt:Object": objects } };
    }

    function item(name, value) { return { "@Name": name, "@Value": String(value) }; }

    function notice(topic, operation, sources, keys, data) {
        var message = { "tt:Source": { "tt:SimpleItem": sources } };
        if (operation)
            message["@PropertyOperation"] = operation;
        if (keys)
            message["tt:Key"] = { "tt:SimpleItem": keys };
        if (data)
            message["tt:Data"] = { "tt:SimpleItem": data };
        return { "wsnt:Topic": { "@Dialect": "http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet",
                                 "#text": topic },
                 "wsnt:Message": { "tt:Message": message } };
    }

    readonly property string loiteringTopic: "tns1:RuleEngine/LoiteringDetector/ARVL_ObjectIsLoitering"

    function shape(name) {
        return { name: name, events: [],
                 objectIsInside: function () { this.events.push("inside"); },
                 crossed: function () { this.events.push("crossed"); },
                 objectIsLoitering: function () { this.events.push("loitering"); } };
    }

    // A 2D box under the frame's scale; red while its id loiters.
    function test_loiteringBoxTurnsRedAndBack() {
        var state = MetadataReader.newState();
        var frame = boxFrame([box(7, 64, 40, 128, 200), box(8, 0, 0, 10, 10)]);
        MetadataReader.readElementMetadata(stream(frame), state, []);
        compare(state.objects.length, 2);
        var b = state.objects[0];
        fuzzyCompare(b.left, 0.1, 1e-12);
        fuzzyCompare(b.top, 0.1, 1e-12);
        fuzzyCompare(b.right, 0.2, 1e-12);
        fuzzyCompare(b.bottom, 0.5, 1e-12);
        compare(b.color, "rgb(186, 85, 211)");
        compare(state.objects[1].color, "rgb(65, 105, 255)");

        MetadataReader.readElementMetadata(
            stream(null, [notice(loiteringTopic, "Initialized", [item("Rule", "Wait")], [item("ObjectId", 7)])]),
            state, []);
        compare(state.objects.length, 2, "an update without a frame keeps the objects");
        compare(state.objects[0].color, "rgb(255, 0, 0)");
        compare(state.objects[1].color, "rgb(65, 105, 255)");
        // Later frames keep it red while it loiters.
        MetadataReader.readElementMetadata(stream(frame), state, []);
        compare(state.objects[0].color, "rgb(255, 0, 0)");
        MetadataReader.readElementMetadata(
            stream(null, [notice(loiteringTopic, "Deleted", [item("Rule", "Wait")], [item("ObjectId", 7)])]),
            state, []);
        compare(state.objects[0].color, "rgb(186, 85, 211)");
    }

    function test_eventsReachTheNamedShapes() {
        var wait = shape("Wait"), fake = shape("Fake"), zone = shape("Zone"), line = shape("Line");
        var shapes = [wait, fake, zone, line];
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream(null, [
            notice(loiteringTopic, "Changed", [item("Rule", "Fake"), item("Rule", "Wait")], [item("ObjectId", 3)]),
            notice("tns1:RuleEngine/FieldDetector/ARVL_ObjectsInside", null, [item("Rule", "Zone")], null,
                   [item("IsInside", "false")]),
            notice("tns1:RuleEngine/FieldDetector/ARVL_ObjectsInside", null, [item("Rule", "Zone")], null,
                   [item("IsInside", "true")]),
            notice("tns1:RuleEngine/LineDetector/ARVL_Crossed", null, [item("Rule", "Line")]),
            notice("tns1:RuleEngine/Other/Thing", null, [item("Rule", "Line")]),
        ]), state, shapes);
        compare(fake.events, [], "a Fake source flashes nothing");
        compare(wait.events, ["loitering"]);
        compare(zone.events, ["inside"]);
        compare(line.events, ["crossed"]);
        compare(state.loitering[3], undefined, "only Initialized adds to the loitering set");
    }

    function rectified(id, points) {
        var list = [];
        for (var i = 0; i < points; ++i)
            list.push({ "@x": String(100 + i), "@y": String(50 + i) });
        return { "@ObjectId": String(id), "tt:Appearance": { "tt:Shape": { "tt:Extension": {
            "tt:RectifiedImageCoordinate": { "tt:Height": { "#text": "1755" },
                                             "tt:Origin": { "@x": "160", "@y": "104" },
                                             "tt:Peak": { "@x": "160", "@y": "52" },
                                             "tt:BoundingBox3D": { "tt:Point": list } } } } } };
    }

    function test_rectifiedBlocksNeedEightPoints() {
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream({ "tt:Frame": { "tt:Object": [rectified(1, 8), rectified(2, 7)] } }),
                                           state, []);
        compare(state.objects.length, 1);
        var block = state.objects[0];
        compare(block.id, 1);
        compare(block.height, 1755);
        fuzzyCompare(block.origin.x, 0.5, 1e-12);
        fuzzyCompare(block.origin.y, 0.5, 1e-12);
        fuzzyCompare(block.peak.y, 0.25, 1e-12);
        compare(block.corners.length, 8);
        fuzzyCompare(block.corners[7].x, 107 / 320, 1e-12);
    }

    function test_boxesNeedAScale() {
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream({ "tt:Frame": { "tt:Object": box(1, 0, 0, 10, 10) } }), state, []);
        compare(state.objects.length, 0);
        MetadataReader.readElementMetadata(stream(boxFrame([box(1, 0, 0, 10, 10), box("x", 0, 0, 1, 1),
                                                            box(2, 0, "top", 1, 1)])), state, []);
        compare(state.objects.length, 1);
    }

    function worldObject(id, x, y, h, gid) {
        var o = { "@Id": String(id), "@Height": String(h), Centroid: { "@x": String(x), "@y": String(y) },
                  Origin: { "@x": String(x), "@y": String(y) } };
        if (gid !== undefined)
            o["@GId"] = String(gid);
        return o;
    }

    // The 360 x 360 footprint, the peak at two thirds of the height, the model
    // kept for frames without parameters and replaced only by a complete set.
    function test_cameraModelOutlivesFrames() {
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream({ Frame: { Object: worldObject(1, 0, 0, 1500) } }), state, []);
        compare(state.objects.length, 0, "no model yet");
        MetadataReader.readElementMetadata(stream({ Project: elementProject,
                                                    Frame: { Object: worldObject(1, 0, 0, 1500, 41) } }), state, []);
        compare(state.objects.length, 1);
        compare(state.objects[0].id, 41, "the global id when there is one");
        var later = { Frame: { Object: [worldObject(2, 700, -350, 1800), worldObject(3, "x", 0, 1800)] } };
        var incomplete = JSON.parse(JSON.stringify(elementProject));
        delete incomplete["@TiltAngle"];
        incomplete["@fx"] = "1000";
        later.Project = incomplete;
        MetadataReader.readElementMetadata(stream(later), state, []);
        compare(state.objects.length, 1);
        var b = state.objects[0];
        compare(b.id, 2);
        // Pinhole through the first model: u = x f / (CamH - z) + cx.
        fuzzyCompare(b.origin.x, (700 * 320 / 3500 + 320) / 640, 1e-12);
        fuzzyCompare(b.origin.y, (-350 * 320 / 3500 + 196) / 392, 1e-12);
        fuzzyCompare(b.peak.x, (700 * 320 / (3500 - 1200) + 320) / 640, 1e-12);
        fuzzyCompare(b.corners[0].x, (520 * 320 / 3500 + 320) / 640, 1e-12);
        fuzzyCompare(b.corners[0].y, (-530 * 320 / 3500 + 196) / 392, 1e-12);
        fuzzyCompare(b.corners[2].x, (880 * 320 / 3500 + 320) / 640, 1e-12);
        fuzzyCompare(b.corners[6].y, (-170 * 320 / (3500 - 1800) + 196) / 392, 1e-12);
        // Empty metadata empties the objects but keeps the model.
        MetadataReader.readElementMetadata({}, state, []);
        compare(state.objects.length, 0);
        verify(state.model !== null);
        // The JSON form uses the same kept model for frames without one.
        MetadataReader.readJsonMetadata({ Tag: "MetaData", Frame: { Objects: [
            { Id: 5, Centroid: { x: 0, y: 0 }, Origin: { x: 0, y: 0 }, Height: 1755 }] } }, state);
        compare(state.objects.length, 1);
        fuzzyCompare(state.objects[0].origin.x, 0.5, 1e-12);
    }

    function test_jsonForm() {
        var state = MetadataReader.newState();
        var project = { CamH: 3500, Cx: 320, Cy: 240, W: 640, H: 480, Offsetx: 0, Offsety: 44, f: 320 };
        var objects = [{ Id: 3, GId: 9, Centroid: { x: -412, y: 850 }, Origin: { x: -412, y: 850 }, Height: 1755 },
                       { Id: 4, Centroid: { x: "1", y: 0 }, Origin: { x: 0, y: 0 }, Height: 1700 },
                       { Id: 6, Centroid: { x: 100, y: 0 }, Origin: { x: 100, y: 0 }, Height: 1700 }];
        MetadataReader.readJsonMetadata({ Tag: "MetaData", Project: project, Frame: { Objects: objects } }, state);
        compare(state.objects.length, 2, "numbers must be numbers in the JSON form");
        compare(state.objects[0].id, 9);
        compare(state.objects[1].id, 6);
        fuzzyCompare(state.objects[0].origin.y, (850 * 320 / 3500 + 196) / 392, 1e-12);
        MetadataReader.readJsonMetadata({ Tag: "Event", Frame: { Objects: [] } }, state);
        compare(state.objects.length, 2, "other tags change nothing");
        MetadataReader.readJsonMetadata({ Tag: "MetaData", Time: "x" }, state);
        compare(state.objects.length, 2, "no frame keeps the objects");
        MetadataReader.readJsonMetadata({}, state);
        compare(state.objects.length, 0);
    }

    // A context that records what is drawn.
    function recorder() {
        var calls = [];
        var ctx = { calls: calls };
        ["beginPath", "moveTo", "lineTo", "stroke", "fill", "arc", "fillRect", "strokeRect", "fillText",
         "strokeText", "closePath"].forEach(function (name) {
            ctx[name] = function () { calls.push([name].concat(Array.prototype.slice.call(arguments))); };
        });
        return ctx;
    }

    function texts(ctx) {
        return ctx.calls.filter(function (c) { return c[0] === "fillText"; });
    }

    function test_heightLabel_data() {
        return [
            { tag: "height only: on the peak", id: 0, position: false, block: false, y: 100 + 3.5 },
            { tag: "with position: 25 below", id: 0, position: true, block: false, y: 125 + 3.5 },
            { tag: "with the id: 25 below", id: 1, position: false, block: true, y: 125 + 3.5 },
        ];
    }

    function test_heightLabel(data) {
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream({ "tt:Frame": { "tt:Object": rectified(4, 8) } }), state, []);
        var ctx = recorder();
        // Peak (160, 52) of 320 x 208 on a 640 x 400 canvas: (320, 100).
        state.objects[0].draw(ctx, 640, 400, data.id, data.position, data.block, true);
        var label = texts(ctx).filter(function (c) { return String(c[1]).indexOf("H:") === 0; });
        compare(label.length, 1);
        compare(label[0][1], "H:175");
        compare(label[0][2], 320);
        fuzzyCompare(label[0][3], data.y, 1e-9);
        var box = ctx.calls.filter(function (c) { return c[0] === "fillRect"; })[0];
        compare(box.slice(1), [300, data.y - 3.5 - 9, 40, 18]);
    }

    function test_switchesOffDrawNothing() {
        var state = MetadataReader.newState();
        MetadataReader.readElementMetadata(stream({ "tt:Frame": { "tt:Object": rectified(4, 8) } }), state, []);
        var ctx = recorder();
        state.objects[0].draw(ctx, 640, 400, 0, false, false, false);
        compare(ctx.calls.length, 0);
    }
}
