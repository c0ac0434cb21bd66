.pragma library
.import "geometry.js" as Geometry

// The camera model that places world points (floor at z = 0) on the
// picture. Built from the JSON form's `Project` (a pinhole with image
// offsets) or the element form's `Project` (fish-eye, or OpenCV's rational
// and thin-prism distortion with twelve coefficients).

var isNumber = Geometry.isNumber;

function Project(fields) {
    this.cx = fields.cx;
    this.cy = fields.cy;
    this.fx = fields.fx;
    this.fy = fields.fy;
    this.f = fields.f;
    this.k = fields.k || [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];  // k1..k12 at 0..11
    this.camHeight = fields.camHeight;
    this.tilt = fields.tilt || 0;
    this.roll = fields.roll || 0;
    this.offsetX = fields.offsetX || 0;
    this.offsetY = fields.offsetY || 0;
    this.width = fields.width;
    this.height = fields.height;
    this.orgWidth = fields.orgWidth;
    this.orgHeight = fields.orgHeight;
    // null for the JSON form, which has no lens model of its own.
    this.isFishEye = fields.isFishEye === undefined ? null : fields.isFishEye;
}

// The picture size the projected pixels are divided by.
Project.prototype.normalisingSize = function () {
    if (this.isFishEye !== null)
        return { width: this.orgWidth, height: this.orgHeight };
    var h = this.height;
    if (h / this.width > 0.6125)
        h = Math.floor(this.width * 0.6125);
    return { width: this.width, height: h };
};

// Camera coordinates of a world point: height, then tilt and roll.
Project.prototype.cameraPoint = function (x, y, z) {
    z = this.camHeight - z;
    var t = this.tilt * Math.PI / 180;
    var ct = Math.cos(t), st = Math.sin(t);
    if (!this.roll)
        return [x, ct * y + st * z, -st * y + ct * z];
    var r = this.roll * Math.PI / 180;
    var cr = Math.cos(r), sr = Math.sin(r);
    return [cr * x + sr * ct * y + sr * st * z,
            -sr * x + cr * ct * y + cr * st * z,
            -st * y + ct * z];
};

// Picture pixel of a camera point.
Project.prototype.lens = function (c) {
    if (this.isFishEye === null) {
        return [c[0] * this.f / c[2] + this.cx - this.offsetX,
                c[1] * this.f / c[2] + this.cy - this.offsetY];
    }
    var inverse = c[2] === 0 ? 1 : 1 / c[2];
    var a = c[0] * inverse, b = c[1] * inverse;
    var r2 = a * a + b * b;
    var k = this.k;
    if (this.isFishEye !== 0) {
        var r = Math.sqrt(r2);
        var theta = Math.atan(r);
        var t2 = theta * theta;
        var thetaD = theta * (1 + t2 * (k[0] + t2 * (k[1] + t2 * (k[2] + t2 * k[3]))));
        var s = r > 1e-8 ? thetaD / r : 1;
        return [a * s * this.fx + this.cx, b * s * this.fy + this.cy];
    }
    var r4 = r2 * r2, r6 = r4 * r2;
    var radial = (1 + k[0] * r2 + k[1] * r4 + k[4] * r6) / (1 + k[5] * r2 + k[6] * r4 + k[7] * r6);
    var xd = a * radial + k[2] * 2 * a * b + k[3] * (r2 + 2 * a * a) + k[8] * r2 + k[9] * r4;
    var yd = b * radial + k[2] * (r2 + 2 * b * b) + k[3] * 2 * a * b + k[10] * r2 + k[11] * r4;
    return [xd * this.fx + this.cx, yd * this.fy + this.cy];
};

// The normalised picture point of a world point.
Project.prototype.ProjectPoint = function (x, y, z) {
    if (typeof x === "object") {
        z = x.z;
        y = x.y;
        x = x.x;
    }
    var uv = this.lens(this.cameraPoint(x, y, z));
    var size = this.normalisingSize();
    return new Geometry.Point(uv[0] / size.width, uv[1] / size.height);
};

var ElementRequired = ["@fx", "@fy", "@cx", "@cy", "@k1", "@k2", "@k3", "@k4", "@IsFishEye",
                       "@ORGWidth", "@ORGHeight", "@CamHeight", "@TiltAngle"];

// A model from the element form's `Project`, null unless complete.
function fromElement(p) {
    if (!p || typeof p !== "object")
        return null;
    for (var i = 0; i < ElementRequired.length; ++i) {
        if (!isNumber(p[ElementRequired[i]]))
            return null;
    }
    var k = [];
    for (var n = 1; n <= 12; ++n)
        k.push(isNumber(p["@k" + n]) ? Number(p["@k" + n]) : 0);
    return new Project({
        fx: Number(p["@fx"]), fy: Number(p["@fy"]), cx: Number(p["@cx"]), cy: Number(p["@cy"]), k: k,
        camHeight: Number(p["@CamHeight"]), tilt: Number(p["@TiltAngle"]),
        roll: isNumber(p["@RollAngle"]) ? Number(p["@RollAngle"]) : 0,
        orgWidth: Number(p["@ORGWidth"]), orgHeight: Number(p["@ORGHeight"]),
        isFishEye: Number(p["@IsFishEye"])
    });
}

var JsonRequired = ["CamH", "Cx", "Cy", "H", "Offsetx", "Offsety", "W", "f"];

function isJsonNumber(v) {
    return typeof v === "number" && !isNaN(v);
}

// A model from the JSON form's `Project`, null unless complete.
function fromJson(p) {
    if (!p || typeof p !== "object")
        return null;
    for (var i = 0; i < JsonRequired.length; ++i) {
        if (!isJsonNumber(p[JsonRequired[i]]))
            return null;
    }
    return new Project({
        cx: p.Cx, cy: p.Cy, f: p.f, camHeight: p.CamH,
        tilt: isJsonNumber(p.Tilt) ? p.Tilt : 0, roll: isJsonNumber(p.Roll) ? p.Roll : 0,
        offsetX: p.Offsetx, offsetY: p.Offsety, width: p.W, height: p.H
    });
}
