.pragma library
.import "geometry.js" as Geometry

// The tracked objects of one frame: 2D boxes and 3D tracking blocks, in
// normalised picture coordinates, drawn scaled by the canvas size.

var IdColours = ["rgb(255, 0, 0)", "rgb(0, 255, 255)", "rgb(250, 128, 114)", "rgb(173, 216, 173)",
                 "rgb(0, 255, 0)", "rgb(154, 205, 154)", "rgb(255, 0, 255)", "rgb(186, 85, 211)",
                 "rgb(65, 105, 255)", "rgb(255, 105, 180)", "rgb(255, 255, 0)", "rgb(0, 128, 0)"];
var PositionColours = ["rgba(19, 143, 124, 0.8)", "rgba(161, 118, 25, 0.8)", "rgba(155, 60, 167, 0.8)",
                       "rgba(79, 168, 20, 0.8)", "rgba(46, 143, 179, 0.8)"];
var LoiteringColour = "rgb(255, 0, 0)";

function entry(list, id) {
    var n = list.length;
    return list[((Math.floor(id) % n) + n) % n];
}

// White text centred at (x, y) on its baseline. A canvas may offer ready
// pictures of texts (ctx.stampText): drawing a picture is far cheaper than
// building the glyphs' outlines again on every paint.
function centredWhiteText(ctx, text, font, x, y) {
    if (ctx.stampText && ctx.stampText(text, font, x, y))
        return;
    ctx.font = font;
    ctx.textAlign = "center";
    ctx.fillStyle = "#ffffff";
    ctx.fillText(text, x, y);
}

function LoiteringObject(id) {
    this.id = id;
    this.color = entry(IdColours, id);
}
LoiteringObject.prototype.setLoitering = function (loitering) {
    this.color = loitering ? LoiteringColour : entry(IdColours, this.id);
};
LoiteringObject.prototype.draw = function () {};

function BoundingBox(id, left, top, right, bottom) {
    LoiteringObject.call(this, id);
    this.left = left;
    this.top = top;
    this.right = right;
    this.bottom = bottom;
}
BoundingBox.prototype = Object.create(LoiteringObject.prototype);
BoundingBox.prototype.constructor = BoundingBox;
BoundingBox.prototype.draw = function (ctx, fw, fh, showObjectID) {
    var x = this.left * fw, y = this.top * fh;
    ctx.strokeStyle = this.color;
    ctx.lineWidth = 1;
    ctx.strokeRect(x, y, (this.right - this.left) * fw, (this.bottom - this.top) * fh);
    if (showObjectID && !(ctx.stampOutlinedText
                          && ctx.stampOutlinedText(String(this.id), "bold 16px sans-serif", x, y))) {
        ctx.font = "bold 16px sans-serif";
        ctx.textAlign = "left";
        ctx.textBaseline = "top";
        ctx.fillStyle = "rgb(255, 255, 255)";
        ctx.strokeStyle = "rgb(0, 0, 0)";
        ctx.fillText(String(this.id), x, y);
        ctx.strokeText(String(this.id), x, y);
        ctx.textBaseline = "alphabetic";
    }
};

// `corners`: four ground corners, then the four top corners in the same
// order; `origin` the ground point, `peak` the head point.
function BoundingBox3D(id, height, origin, peak, corners) {
    LoiteringObject.call(this, id);
    this.height = height;
    this.origin = origin;
    this.peak = peak;
    this.corners = corners;
}
BoundingBox3D.prototype = Object.create(LoiteringObject.prototype);
// Ground square, up to the top square and round it; the other three
// vertical edges follow.
var BlockOutline = [0, 3, 2, 1, 0, 4, 7, 6, 5, 4];
BoundingBox3D.prototype.constructor = BoundingBox3D;

// Where the height label goes: on the peak, or below the peak's disc and id.
BoundingBox3D.prototype.labelPoint = function (fw, fh, showObjectID, showPosition) {
    var y = this.peak.y * fh;
    if (showPosition || showObjectID)
        y += 12 + 4 + 9;
    return new Geometry.Point(this.peak.x * fw, y);
};

BoundingBox3D.prototype.draw = function (ctx, fw, fh, showObjectID, showPosition, showTrackingBlock,
                                         showObjectHeight) {
    var px = this.peak.x * fw, py = this.peak.y * fh;
    if (showTrackingBlock) {
        var c = this.corners;
        ctx.beginPath();
        ctx.moveTo(c[0].x * fw, c[0].y * fh);
        for (var i = 1; i < BlockOutline.length; ++i)
            ctx.lineTo(c[BlockOutline[i]].x * fw, c[BlockOutline[i]].y * fh);
        for (var e = 1; e <= 3; ++e) {
            ctx.moveTo(c[e].x * fw, c[e].y * fh);
            ctx.lineTo(c[e + 4].x * fw, c[e + 4].y * fh);
        }
        ctx.strokeStyle = "#2660b7";
        ctx.lineWidth = 1;
        ctx.stroke();
    }
    if (showPosition) {
        var colour = entry(PositionColours, this.id);
        var ox = this.origin.x * fw, oy = this.origin.y * fh;
        ctx.strokeStyle = colour;
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.moveTo(ox, oy);
        ctx.lineTo(px, py);
        ctx.stroke();
        ctx.fillStyle = colour;
        ctx.strokeStyle = "rgba(255, 255, 255, 0.6)";
        ctx.beginPath();
        ctx.arc(ox, oy, 3, 0, 2 * Math.PI, false);
        ctx.fill();
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(px, py, 12, 0, 2 * Math.PI, false);
        ctx.fill();
        ctx.stroke();
        ctx.lineWidth = 1;
    }
    if (showObjectID)
        centredWhiteText(ctx, String(this.id), "12px sans-serif", px, py + 12 * 0.35);
    if (showObjectHeight) {
        var label = this.labelPoint(fw, fh, showObjectID, showPosition);
        ctx.fillStyle = "rgba(0, 0, 0, 0.6)";
        ctx.fillRect(label.x - 20, label.y - 9, 40, 18);
        centredWhiteText(ctx, "H:" + Math.floor(this.height / 10), "10px sans-serif", label.x,
                         label.y + 10 * 0.35);
    }
};

// A tracking block for an object given in world coordinates: a 360 x 360
// footprint round the centroid, as high as the object.
function fromWorld(model, id, centroidX, centroidY, originX, originY, height) {
    var corners = [];
    var offsets = [[-180, -180], [180, -180], [180, 180], [-180, 180]];
    var levels = [0, height];
    for (var l = 0; l < 2; ++l)
        for (var i = 0; i < 4; ++i)
            corners.push(model.ProjectPoint(centroidX + offsets[i][0], centroidY + offsets[i][1], levels[l]));
    return new BoundingBox3D(id, height, model.ProjectPoint(originX, originY, 0),
                             model.ProjectPoint(centroidX, centroidY, 2 * height / 3), corners);
}
