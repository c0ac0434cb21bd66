.pragma library
.import "geometry.js" as Geometry

// The analytics rules as drawable shapes. Points are normalised (0..1 over
// the picture) and scaled by the canvas size when drawn. The animations come
// from `host` (the canvas): host.createFlash(shape) and
// host.createArrow(shape, offsetKey) return QML objects with start() and
// destroy(); without a host a shape simply does not animate.

var Point = Geometry.Point;

var RuleColour = "#20f4d4";
var InFill = "rgba(38, 96, 183, 0.4)";
var OutFill = "rgba(244, 96, 32, 0.4)";
var LabelFont = "12px sans-serif";

function scaled(points, fw, fh) {
    var out = [];
    for (var i = 0; i < points.length; ++i)
        out.push(new Point(points[i].x * fw, points[i].y * fh));
    return out;
}

// The left-hand side when walking from A through B to C (screen
// coordinates): the mean direction turned by -90 degrees.
function leftSide(a, b, c) {
    var along = b.subtract(a).normalize().add(c.subtract(b).normalize());
    return along.rotate(-Math.PI / 2).normalize();
}

function strokePolyline(ctx, points) {
    ctx.beginPath();
    ctx.moveTo(points[0].x, points[0].y);
    for (var i = 1; i < points.length; ++i)
        ctx.lineTo(points[i].x, points[i].y);
    ctx.stroke();
}

function tracePolygon(ctx, points) {
    ctx.beginPath();
    ctx.moveTo(points[0].x, points[0].y);
    for (var i = 1; i < points.length; ++i)
        ctx.lineTo(points[i].x, points[i].y);
    ctx.closePath();
}

// A shaft from `from` to `to` with two head strokes of `headSize` at the end,
// 45 degrees either side of the way back.
function arrowLine(ctx, from, to, headSize) {
    var back = from.subtract(to).normalize();
    var h1 = to.add(back.rotate(Math.PI / 4).scale(headSize));
    var h2 = to.add(back.rotate(-Math.PI / 4).scale(headSize));
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(to.x, to.y);
    ctx.moveTo(h1.x, h1.y);
    ctx.lineTo(to.x, to.y);
    ctx.lineTo(h2.x, h2.y);
    ctx.stroke();
}

// A filled circle with a centred white label.
function labelledCircle(ctx, centre, radius, fill, text) {
    ctx.beginPath();
    ctx.arc(centre.x, centre.y, radius, 0, 2 * Math.PI, false);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.font = LabelFont;
    ctx.textAlign = "center";
    ctx.fillStyle = "#ffffff";
    ctx.fillText(text, centre.x, centre.y + 12 * 0.35);
}

function inOutCircles(ctx, inCentre, outCentre, radius) {
    labelledCircle(ctx, inCentre, radius, InFill, "In");
    labelledCircle(ctx, outCentre, radius, OutFill, "Out");
}

function Rule() {}
Rule.prototype.draw = function (ctx, fw, fh, showDirection) {};
Rule.prototype.objectIsInside = function () {};
Rule.prototype.crossed = function () {};
Rule.prototype.accumulative = function (inCount, outCount) {};
Rule.prototype.objectIsLoitering = function () {};
Rule.prototype.destroyQmlObjects = function () {};

// A named rule that flashes on events; the flash dims the whole shape.
function TransparentRule(name, host) {
    Rule.call(this);
    this.name = name;
    this.opacity = 1.0;
    this.animations = [];
    this.flash = this.adopt(host ? host.createFlash(this) : null);
}
TransparentRule.prototype = Object.create(Rule.prototype);
TransparentRule.prototype.constructor = TransparentRule;
TransparentRule.prototype.adopt = function (animation) {
    if (animation)
        this.animations.push(animation);
    return animation;
};
TransparentRule.prototype.startFlash = function () {
    if (this.flash)
        this.flash.start();
};
TransparentRule.prototype.objectIsInside = function () { this.startFlash(); };
TransparentRule.prototype.crossed = function () { this.startFlash(); };
TransparentRule.prototype.objectIsLoitering = function () { this.startFlash(); };
TransparentRule.prototype.destroyQmlObjects = function () {
    for (var i = 0; i < this.animations.length; ++i)
        this.animations[i].destroy();
    this.animations = [];
    this.flash = null;
    this.leftArrow = null;
    this.rightArrow = null;
};

// Left and right arrow animations driving leftArrowOffset/rightArrowOffset
// (-1 while not shown).
function addArrows(shape, host) {
    shape.leftArrowOffset = -1;
    shape.rightArrowOffset = -1;
    shape.leftArrow = shape.adopt(host ? host.createArrow(shape, "leftArrowOffset") : null);
    shape.rightArrow = shape.adopt(host ? host.createArrow(shape, "rightArrowOffset") : null);
}

function LineDetection(name, points, direction, host) {
    TransparentRule.call(this, name, host);
    this.points = points;
    this.direction = direction === undefined || direction === null ? "" : String(direction);
    addArrows(this, host);
}
LineDetection.prototype = Object.create(TransparentRule.prototype);
LineDetection.prototype.constructor = LineDetection;
LineDetection.prototype.crossed = function () {
    this.startFlash();
    if (this.direction === "Left" && this.leftArrow)
        this.leftArrow.start();
    else if (this.direction === "Right" && this.rightArrow)
        this.rightArrow.start();
};
LineDetection.prototype.draw = function (ctx, fw, fh, showDirection) {
    var p = scaled(this.points, fw, fh);
    var a = p[0], b = p[1], c = p[2];
    ctx.strokeStyle = RuleColour;
    ctx.lineWidth = 3;
    strokePolyline(ctx, p);
    var lineSize = Math.max((Geometry.distance(a, b) + Geometry.distance(b, c)) * 0.06, 16);
    var arrowSize = 0.7 * lineSize;
    var left = leftSide(a, b, c);
    ctx.lineCap = "round";
    var sides = [[left, this.leftArrowOffset, "#3598db"],
                 [left.scale(-1), this.rightArrowOffset, "#47b100"]];
    for (var i = 0; i < sides.length; ++i) {
        var d = sides[i][1];
        if (!(d >= 0))
            continue;
        var from = b.add(sides[i][0].scale(20 + d));
        var to = b.add(sides[i][0].scale(20 + lineSize + d));
        ctx.strokeStyle = "#ffffff";
        ctx.lineWidth = 5;
        arrowLine(ctx, from, to, arrowSize);
        ctx.strokeStyle = sides[i][2];
        ctx.lineWidth = 3;
        arrowLine(ctx, from, to, arrowSize);
    }
    ctx.lineCap = "butt";
    ctx.lineWidth = 1;
};

function FieldDetection(name, points, host) {
    TransparentRule.call(this, name, host);
    this.points = points;
}
FieldDetection.prototype = Object.create(TransparentRule.prototype);
FieldDetection.prototype.constructor = FieldDetection;
FieldDetection.prototype.draw = function (ctx, fw, fh) {
    tracePolygon(ctx, scaled(this.points, fw, fh));
    ctx.fillStyle = "rgba(19, 143, 124, 0.2)";
    ctx.fill();
    ctx.strokeStyle = "#50e3c2";
    ctx.lineWidth = 2;
    ctx.stroke();
};

function Counting(name, points, host) {
    TransparentRule.call(this, name, host);
    this.points = points;
    this.totalIn = 0;
    this.totalOut = 0;
    addArrows(this, host);
}
Counting.prototype = Object.create(TransparentRule.prototype);
Counting.prototype.constructor = Counting;
Counting.prototype.accumulative = function (inCount, outCount) {
    this.totalIn += inCount;
    this.totalOut += outCount;
};
Counting.prototype.draw = function (ctx, fw, fh, showDirection) {
    var p = scaled(this.points, fw, fh);
    ctx.strokeStyle = RuleColour;
    ctx.lineWidth = 4;
    ctx.lineCap = "round";
    strokePolyline(ctx, p);
    ctx.lineWidth = 1;
    ctx.lineCap = "butt";
    if (showDirection) {
        var left = leftSide(p[0], p[1], p[2]);
        inOutCircles(ctx, p[1].add(left.scale(25)), p[1].add(left.scale(-25)), 19);
    }
};

// `segments`: seven lists of two points, walked in order.
function FlowPathCounting(name, segments, host) {
    TransparentRule.call(this, name, host);
    this.segments = segments;
    this.totalIn = 0;
    this.totalOut = 0;
    addArrows(this, host);
}
FlowPathCounting.prototype = Object.create(TransparentRule.prototype);
FlowPathCounting.prototype.constructor = FlowPathCounting;
FlowPathCounting.prototype.accumulative = Counting.prototype.accumulative;
FlowPathCounting.prototype.draw = function (ctx, fw, fh, showDirection) {
    ctx.strokeStyle = RuleColour;
    ctx.fillStyle = RuleColour;
    ctx.lineWidth = 2;
    var ends = [];
    for (var i = 0; i < this.segments.length; ++i) {
        var s = scaled(this.segments[i], fw, fh);
        ends.push(s);
        var along = s[1].subtract(s[0]).normalize();
        var across = along.rotate(Math.PI / 2);
        var base = s[1].subtract(along.scale(5));
        ctx.beginPath();
        ctx.moveTo(s[0].x, s[0].y);
        ctx.lineTo(base.x, base.y);
        ctx.stroke();
        var w1 = base.add(across.scale(4)), w2 = base.subtract(across.scale(4));
        ctx.beginPath();
        ctx.moveTo(s[1].x, s[1].y);
        ctx.lineTo(w1.x, w1.y);
        ctx.lineTo(w2.x, w2.y);
        ctx.closePath();
        ctx.fill();
    }
    ctx.lineWidth = 1;
    if (showDirection && ends.length > 4) {
        var fifth = ends[4];
        var left = fifth[0].subtract(fifth[1]).normalize();
        inOutCircles(ctx, fifth[0].add(left.scale(21)), fifth[1].add(left.scale(-21)), 19);
    }
};

// An area the camera ignores; unnamed, drawn by the canvas as a dark veil.
function ExclusiveArea(points) {
    Rule.call(this);
    this.points = points;
}
ExclusiveArea.prototype = Object.create(Rule.prototype);
ExclusiveArea.prototype.constructor = ExclusiveArea;
ExclusiveArea.prototype.draw = function (ctx, fw, fh) {
    tracePolygon(ctx, scaled(this.points, fw, fh));
    ctx.fillStyle = "rgba(29, 29, 29, 0.6)";
    ctx.fill();
};
