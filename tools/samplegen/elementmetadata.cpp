/*
 * Renders one frame's metadata as an XML metadata stream, plus a separate JSON counting sample.
 * For each visible person, the projected 3D extent becomes a picture box and centre, and the same
 * pass builds the world-coordinate objects. Those world objects appear, together with the camera's
 * pinhole, only when boxesOnly is off. Each counting sample becomes one line-crossing notification
 * under an Event element, stamped with the same UTC time as the frame. countingSampleJson carries
 * those counts in the JSON form, with the camera's local time.
 */
#include "elementmetadata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace samplegen {

namespace {

std::string number(double v)
{
    char text[32];
    // Up to ten significant digits with trailing zeros dropped, so 0.0015625 and 1500 print as
    // written.
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string attribute(const char *name, double v)
{
    return std::string(" ") + name + "=\"" + number(v) + "\"";
}

std::string utcText(int64_t ms)
{
    // The first 23 characters of the local-time form are the date, the time and the milliseconds;
    // with a zero offset they are already UTC, so Z replaces the zone.
    return isoTime(ms, 0).substr(0, 23) + "Z";
}

// The person's extent in picture pixels: shoulders and shoes at the floor and
// at head height.
bool pictureBox(const CameraModel &cam, const PersonPose &pose, double box[4])
{
    // The box starts inverted, so the first projected corner sets all four edges.
    const double h = pose.person->height;
    box[0] = box[1] = 1e9;
    box[2] = box[3] = -1e9;
    // Eight corners: a 500 x 320 mm footprint around the feet, taken at the floor and at head
    // height. A person away from the nadir projects a taller box because the head point moves
    // outward.
    for (double z : {0.0, h})
        for (double dx : {-250.0, 250.0})
            for (double dy : {-160.0, 160.0}) {
                const Vec2 p = cam.toPixel(pose.x + dx, pose.y + dy, z);
                box[0] = std::min(box[0], p.x);
                box[1] = std::min(box[1], p.y);
                box[2] = std::max(box[2], p.x);
                box[3] = std::max(box[3], p.y);
            }
    // The box is clipped to the picture. Someone entirely off-picture ends up with right <= left
    // or bottom <= top, and the function returns false.
    box[0] = std::max(box[0], 0.0);
    box[1] = std::max(box[1], 0.0);
    box[2] = std::min(box[2], double(cam.imageWidth));
    box[3] = std::min(box[3], double(cam.imageHeight));
    return box[2] > box[0] && box[3] > box[1];
}

}  // namespace

std::string frameMetadataXml(const DoorwayScene &scene, int frame, int64_t cameraMs,
                             const std::vector<CountingSample> &counting,
                             const ElementOptions &options)
{
    const CameraModel &cam = scene.camera();
    const std::string utc = utcText(cameraMs);
    std::string boxes, world;
    for (const PersonPose &pose : scene.posesAt(frame)) {
        double box[4];
        // People whose box is clipped away are left out of both the 2D boxes and the world
        // objects, so the two lists always name the same ids.
        if (!pictureBox(cam, pose, box))
            continue;
        const int id = pose.person->id;
        const Vec2 centre = cam.toPixel(pose.x, pose.y, 0);
        boxes += "<tt:Object ObjectId=\"" + std::to_string(id) + "\"><tt:Appearance><tt:Shape>"
                 "<tt:BoundingBox" + attribute("left", std::round(box[0]))
                 + attribute("top", std::round(box[1])) + attribute("right", std::round(box[2]))
                 + attribute("bottom", std::round(box[3])) + "/><tt:CenterOfGravity"
                 + attribute("x", std::round(centre.x)) + attribute("y", std::round(centre.y))
                 + "/></tt:Shape></tt:Appearance></tt:Object>";
        // Centroid and Origin both carry the rounded feet position in world millimetres.
        const std::string x = number(std::round(pose.x)), y = number(std::round(pose.y));
        world += "<Object Id=\"" + std::to_string(id) + "\" GId=\"" + std::to_string(id)
                 + "\" Height=\"" + number(std::round(pose.person->height)) + "\"><Centroid x=\"" + x
                 + "\" y=\"" + y + "\"/><Origin x=\"" + x + "\" y=\"" + y + "\"/></Object>";
    }

    // The Scale maps pixel coordinates to the picture's unit range; for 640x480 it is 0.0015625 by
    // about 0.00208.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
        " xmlns:tns1=\"http://www.onvif.org/ver10/topics\"><tt:VideoAnalytics>"
        "<tt:Frame UtcTime=\"" + utc + "\"><tt:Transformation><tt:Scale"
        + attribute("x", 1.0 / cam.imageWidth) + attribute("y", 1.0 / cam.imageHeight)
        + "/></tt:Transformation>" + boxes + "</tt:Frame>";
    // For 640x480 this writes cx 320, cy 196 and ORGHeight 392. That is the pinhole toPixel uses
    // before its vertical stretch.
    if (!options.boxesOnly) {
        // The JSON form's pinhole in the element form's terms: the offsets
        // move the principal point, and the picture's height is the
        // normalising height.
        xml += "<Project" + attribute("fx", cam.f) + attribute("fy", cam.f)
               + attribute("cx", cam.cx - cam.offsetX) + attribute("cy", cam.cy - cam.offsetY)
               + " k1=\"0\" k2=\"0\" k3=\"0\" k4=\"0\" IsFishEye=\"0\""
               + attribute("ORGWidth", cam.imageWidth) + attribute("ORGHeight", cam.normHeight)
               + attribute("CamHeight", cam.camHeight)
               + " TiltAngle=\"0\" RollAngle=\"0\"/><Frame>" + world + "</Frame>";
    }
    xml += "</tt:VideoAnalytics>";
    // A frame with no counting samples gets no Event element at all.
    if (!counting.empty()) {
        xml += "<tt:Event>";
        // Each counting sample becomes its own notification carrying the rule's In and Out for
        // this frame, not running totals.
        for (const CountingSample &c : counting) {
            xml += "<wsnt:NotificationMessage><wsnt:Topic"
                   " Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">"
                   "tns1:RuleEngine/LineDetector/ARVL_Crossed</wsnt:Topic><wsnt:Message>"
                   "<tt:Message UtcTime=\"" + utc + "\" PropertyOperation=\"Changed\">"
                   "<tt:Source><tt:SimpleItem Name=\"Rule\" Value=\"" + c.ruleName + "\"/></tt:Source>"
                   "<tt:Data><tt:SimpleItem Name=\"In\" Value=\"" + std::to_string(c.in)
                   + "\"/><tt:SimpleItem Name=\"Out\" Value=\"" + std::to_string(c.out)
                   + "\"/></tt:Data></tt:Message></wsnt:Message></wsnt:NotificationMessage>";
        }
        xml += "</tt:Event>";
    }
    return xml + "</tt:MetadataStream>";
}

std::string countingSampleJson(int64_t cameraMs, int32_t zoneOffsetSeconds,
                               const std::vector<CountingSample> &counting)
{
    const std::string time = isoTime(cameraMs, zoneOffsetSeconds);
    // An empty list still gives a sample, with an empty CountingInfo array.
    std::string json = "{\"Tag\":\"Counting\",\"Time\":\"" + time + "\",\"Data\":[{\"CountingInfo\":[";
    for (size_t i = 0; i < counting.size(); ++i) {
        const CountingSample &c = counting[i];
        // Every entry repeats the sample's time.
        json += std::string(i ? "," : "") + "{\"In\":" + std::to_string(c.in) + ",\"Out\":"
                + std::to_string(c.out) + ",\"RuleName\":\"" + c.ruleName + "\",\"RuleType\":\""
                + c.ruleType + "\",\"Time\":\"" + time + "\"}";
    }
    return json + "]}]}";
}

}  // namespace samplegen
