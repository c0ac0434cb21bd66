import QtQuick 2.0
import QtTest 1.2
import "qrc:/Tallyscope/system/shapes/project.js" as Project

// The camera model's projection against values computed outside this code:
// OpenCV for the element form's lenses (projection_reference.py beside this
// file prints the table), hand arithmetic for the JSON form.
TestCase {
    name: "Projection"

    function elementModel(name) {
        var m = {
            "fisheye": { "@fx": "300", "@fy": "310", "@cx": "640", "@cy": "480", "@k1": "0.05",
                         "@k2": "-0.01", "@k3": "0.003", "@k4": "-0.0005", "@IsFishEye": "1",
                         "@ORGWidth": "1280", "@ORGHeight": "960", "@CamHeight": "3000", "@TiltAngle": "20" },
            "rational": { "@fx": "800", "@fy": "790", "@cx": "640", "@cy": "360", "@k1": "-0.2",
                          "@k2": "0.05", "@k3": "0.001", "@k4": "-0.0015", "@k5": "0.01", "@k6": "0.02",
                          "@k7": "-0.01", "@k8": "0.003", "@k9": "0.0005", "@k10": "-0.0002",
                          "@k11": "0.0004", "@k12": "-0.0001", "@IsFishEye": "0", "@ORGWidth": "1280",
                          "@ORGHeight": "720", "@CamHeight": "3200", "@TiltAngle": "30", "@RollAngle": "10" }
        };
        var base = name.indexOf("fisheye") === 0 ? m.fisheye : m.rational;
        var p = JSON.parse(JSON.stringify(base));
        if (name === "fisheye-rolled")
            p["@RollAngle"] = "5";
        if (name === "rational-untilted") {
            p["@TiltAngle"] = "0";
            delete p["@RollAngle"];
        }
        return Project.fromElement(p);
    }

    function test_elementLensesMatchOpenCv_data() {
        return [
            { model: "fisheye", world: [0, 0, 0], u: 0.500000000000, v: 0.613389769630 },
            { model: "fisheye", world: [500, -300, 0], u: 0.539086859233, v: 0.580149713658 },
            { model: "fisheye", world: [-800, 600, 1700], u: 0.363885195415, v: 0.736398857830 },
            { model: "fisheye", world: [1200, 900, 900], u: 0.628139671594, v: 0.730095830612 },
            { model: "fisheye", world: [-300, -1500, 1000], u: 0.471461892663, v: 0.404913317942 },
            { model: "fisheye-rolled", world: [0, 0, 0], u: 0.507172832768, v: 0.612958287324 },
            { model: "fisheye-rolled", world: [500, -300, 0], u: 0.544008248580, v: 0.575151121057 },
            { model: "fisheye-rolled", world: [-800, 600, 1700], u: 0.379357319659, v: 0.751844124080 },
            { model: "fisheye-rolled", world: [1200, 900, 900], u: 0.642207509617, v: 0.713833075138 },
            { model: "fisheye-rolled", world: [-300, -1500, 1000], u: 0.465555476391, v: 0.408702042950 },
            { model: "rational", world: [0, 0, 0], u: 0.558352440572, v: 1.083683850020 },
            { model: "rational", world: [500, -300, 0], u: 0.647396260738, v: 0.940831583542 },
            { model: "rational", world: [-800, 600, 1700], u: 0.179548017176, v: 1.871581911716 },
            { model: "rational", world: [1200, 900, 900], u: 1.038730031951, v: 1.561469561380 },
            { model: "rational", world: [-300, -1500, 1000], u: 0.422603112582, v: 0.440780226411 },
            { model: "rational-untilted", world: [0, 0, 0], u: 0.500000000000, v: 0.500000000000 },
            { model: "rational-untilted", world: [500, -300, 0], u: 0.596864870999, v: 0.397997881394 },
            { model: "rational-untilted", world: [-800, 600, 1700], u: 0.193798688355, v: 0.903427851828 },
            { model: "rational-untilted", world: [1200, 900, 900], u: 0.798929944553, v: 0.894604385584 },
            { model: "rational-untilted", world: [-300, -1500, 1000], u: 0.422265676158, v: -0.178708756592 },
        ].map(function (row) {
            row.tag = row.model + " " + row.world.join(",");
            return row;
        });
    }

    function test_elementLensesMatchOpenCv(data) {
        var model = elementModel(data.model);
        verify(model !== null);
        var p = model.ProjectPoint(data.world[0], data.world[1], data.world[2]);
        fuzzyCompare(p.x, data.u, 1e-9);
        fuzzyCompare(p.y, data.v, 1e-9);
    }

    function test_jsonPinhole_data() {
        var t = Math.PI / 6;
        return [
            { tag: "640 x 480: heights divided by 392",
              project: { CamH: 3500, Cx: 320, Cy: 240, W: 640, H: 480, Offsetx: 0, Offsety: 44, f: 320 },
              world: [-412, 850, 0], u: (-412 * 320 / 3500 + 320) / 640, v: (850 * 320 / 3500 + 196) / 392 },
            { tag: "640 x 480 at head height",
              project: { CamH: 3500, Cx: 320, Cy: 240, W: 640, H: 480, Offsetx: 0, Offsety: 44, f: 320 },
              world: [300, -200, 1500], u: (300 * 320 / 2000 + 320) / 640, v: (-200 * 320 / 2000 + 196) / 392 },
            { tag: "1920 x 1080: heights divided by 1080",
              project: { CamH: 3000, Cx: 960, Cy: 540, W: 1920, H: 1080, Offsetx: 0, Offsety: 0, f: 960 },
              world: [600, -300, 1500], u: 0.7, v: 348 / 1080 },
            { tag: "offsets and a tilt of 30 degrees",
              project: { CamH: 3000, Cx: 700, Cy: 500, W: 1280, H: 720, Offsetx: 40, Offsety: 20, f: 600,
                         Tilt: 30, Roll: 0 },
              world: [400, 1000, 0],
              u: (400 * 600 / (-Math.sin(t) * 1000 + Math.cos(t) * 3000) + 660) / 1280,
              v: ((Math.cos(t) * 1000 + Math.sin(t) * 3000) * 600 / (-Math.sin(t) * 1000 + Math.cos(t) * 3000)
                  + 480) / 720 },
            { tag: "a tilt given as text counts as 0",
              project: { CamH: 3000, Cx: 960, Cy: 540, W: 1920, H: 1080, Offsetx: 0, Offsety: 0, f: 960,
                         Tilt: "30" },
              world: [600, -300, 1500], u: 0.7, v: 348 / 1080 },
        ];
    }

    function test_jsonPinhole(data) {
        var model = Project.fromJson(data.project);
        verify(model !== null);
        var p = model.ProjectPoint(data.world[0], data.world[1], data.world[2]);
        fuzzyCompare(p.x, data.u, 1e-12);
        fuzzyCompare(p.y, data.v, 1e-12);
    }

    // A parameter set with a field missing or of the wrong kind is no model.
    function test_incompleteParameterSets() {
        var json = { CamH: 3000, Cx: 960, Cy: 540, W: 1920, H: 1080, Offsetx: 0, Offsety: 0, f: 960 };
        verify(Project.fromJson(json) !== null);
        ["CamH", "Cx", "Cy", "W", "H", "Offsetx", "Offsety", "f"].forEach(function (key) {
            var copy = JSON.parse(JSON.stringify(json));
            delete copy[key];
            compare(Project.fromJson(copy), null, "without " + key);
            copy[key] = "12";
            compare(Project.fromJson(copy), null, key + " as text");
        });
        var element = { "@fx": "300", "@fy": "310", "@cx": "640", "@cy": "480", "@k1": "0", "@k2": "0",
                        "@k3": "0", "@k4": "0", "@IsFishEye": "1", "@ORGWidth": "1280", "@ORGHeight": "960",
                        "@CamHeight": "3000", "@TiltAngle": "0" };
        verify(Project.fromElement(element) !== null);
        Object.keys(element).forEach(function (key) {
            var copy = JSON.parse(JSON.stringify(element));
            copy[key] = "x";
            compare(Project.fromElement(copy), null, key + " not a number");
        });
    }
}
