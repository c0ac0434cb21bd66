.pragma library

// Plane vectors and points in canvas pixels or normalised picture
// coordinates, plus the lenient value readers shared by the overlay's readers.

function Vector2D(x, y) {
    this.x = x;
    this.y = y;
}

Vector2D.prototype.dot = function (v) { return this.x * v.x + this.y * v.y; };
Vector2D.prototype.scale = function (s) { return new Vector2D(this.x * s, this.y * s); };
Vector2D.prototype.add = function (v) { return new Vector2D(this.x + v.x, this.y + v.y); };
Vector2D.prototype.subtract = function (v) { return new Vector2D(this.x - v.x, this.y - v.y); };
Vector2D.prototype.length = function () { return Math.sqrt(this.x * this.x + this.y * this.y); };
// A zero vector stays zero rather than turning into NaNs.
Vector2D.prototype.normalize = function () {
    var l = this.length();
    return l > 0 ? new Vector2D(this.x / l, this.y / l) : new Vector2D(0, 0);
};
// Angle in radians; in screen coordinates (y down) a positive angle turns
// clockwise.
Vector2D.prototype.rotate = function (theta) {
    var c = Math.cos(theta), s = Math.sin(theta);
    return new Vector2D(this.x * c - this.y * s, this.x * s + this.y * c);
};

function Point(x, y) {
    Vector2D.call(this, x, y);
}
Point.prototype = Object.create(Vector2D.prototype);
Point.prototype.constructor = Point;
Point.prototype.translate = function (dx, dy) { return new Point(this.x + dx, this.y + dy); };
Point.prototype.scaleBy = function (sx, sy) { return new Point(this.x * sx, this.y * sy); };

// Element-form data holds a single child as an object and several as a list;
// an absent one is an empty list.
function toList(value) {
    if (value === undefined || value === null)
        return [];
    return Array.isArray(value) ? value : [value];
}

function first(value) {
    return Array.isArray(value) ? value[0] : value;
}

// A number after numeric conversion. Empty texts, null and absent values are
// not numbers here, although plain conversion would turn them into 0.
function isNumber(value) {
    if (typeof value === "number")
        return !isNaN(value);
    if (typeof value === "string")
        return value.trim() !== "" && !isNaN(Number(value));
    return false;
}

// The points of `list` whose coordinates under `xKey`/`yKey` are numbers,
// divided by `divisor`.
function validPoints(list, xKey, yKey, divisor) {
    var items = toList(list);
    var points = [];
    for (var i = 0; i < items.length; ++i) {
        var p = items[i];
        if (p && isNumber(p[xKey]) && isNumber(p[yKey]))
            points.push(new Point(Number(p[xKey]) / divisor, Number(p[yKey]) / divisor));
    }
    return points;
}

function distance(a, b) {
    var dx = a.x - b.x, dy = a.y - b.y;
    return Math.sqrt(dx * dx + dy * dy);
}

// Exactly three points, no two of them at the same place.
function isPolyline(points) {
    return points.length === 3 && distance(points[0], points[1]) !== 0
           && distance(points[1], points[2]) !== 0 && distance(points[0], points[2]) !== 0;
}

// At least three points spanning a box of non-zero width and height.
function isPolygon(points) {
    if (points.length < 3)
        return false;
    var minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (var i = 1; i < points.length; ++i) {
        minX = Math.min(minX, points[i].x);
        maxX = Math.max(maxX, points[i].x);
        minY = Math.min(minY, points[i].y);
        maxY = Math.max(maxY, points[i].y);
    }
    return maxX > minX && maxY > minY;
}

// Seven segments of two distinct points each.
function isFlowPath(segments) {
    if (segments.length !== 7)
        return false;
    for (var i = 0; i < segments.length; ++i) {
        var s = segments[i];
        if (s.length !== 2 || distance(s[0], s[1]) === 0)
            return false;
    }
    return true;
}

// Absent, not an object, or an object without keys.
function isEmptyObject(value) {
    if (value === undefined || value === null || typeof value !== "object")
        return true;
    for (var key in value)
        return false;
    return true;
}
