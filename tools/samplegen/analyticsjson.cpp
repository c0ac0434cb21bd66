/*
 * Turns the synthetic doorway scene into analytics JSON text, built by string concatenation.
 * isoTime renders UTC milliseconds as local ISO-8601 time with a numeric offset, and
 * frameMetadataJson reuses one such time for every Time field of a frame. rulesJson projects
 * ground points of the scene through the camera into 0..10000 picture coordinates for a counting
 * line, an optional flow path and an optional exclusive area. frameMetadataJson writes the
 * camera's projection parameters, then each person who is at least partly in the picture, then any
 * counting samples.
 */
#include "analyticsjson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace samplegen {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(int64_t z, int *year, int *month, int *day)
{
    // This moves day 0 to 1 March of year 0, so each computed year ends with its leap day. Worked
    // example: z = 0 becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day
    // 1, month 1, year 1970.
    z += 719468;
    // Negative day counts are shifted before dividing, so era rounds down rather than toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0; the 153 and 5 come from five-month spans of 153 days.
    const int64_t mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2));
}

int64_t floorDiv(int64_t a, int64_t b)
{
    // Rounds toward negative infinity. floorDiv(-1, 86400000) is -1, so a millisecond before the
    // epoch lands on the previous day with msOfDay 86399999.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::string number(double v)
{
    char text[32];
    // %.10g keeps ten significant digits, drops trailing zeros, and may switch to exponent form
    // for very large or small values.
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A point of the rules in 0..10000 picture coordinates.
std::string rulePoint(const CameraModel &cam, double x, double y)
{
    const Vec2 p = cam.toPixel(x, y, 0);
    // Pixel positions are normalised, clamped to the picture, then scaled. p.x = 320 in a 640-wide
    // picture gives 5000, and any point left of the picture gives 0.
    const long rx = std::lround(std::clamp(p.x / cam.imageWidth, 0.0, 1.0) * 10000);
    const long ry = std::lround(std::clamp(p.y / cam.imageHeight, 0.0, 1.0) * 10000);
    return "{\"x\":" + std::to_string(rx) + ",\"y\":" + std::to_string(ry) + "}";
}

bool insidePicture(const CameraModel &cam, const Vec2 &p)
{
    return p.x >= 0 && p.y >= 0 && p.x < cam.imageWidth && p.y < cam.imageHeight;
}

}  // namespace

std::string isoTime(int64_t utcMs, int32_t zoneOffsetSeconds)
{
    // The offset is applied before the day split, so the date and clock are both local.
    const int64_t localMs = utcMs + int64_t(zoneOffsetSeconds) * 1000;
    const int64_t days = floorDiv(localMs, 86400000);
    const int64_t msOfDay = localMs - days * 86400000;
    int year, month, day;
    civilFromDays(days, &year, &month, &day);
    // The offset is printed from its magnitude as hours and minutes, and leftover seconds are
    // dropped. -5400 prints as "-01:30".
    const int zone = zoneOffsetSeconds < 0 ? -zoneOffsetSeconds : zoneOffsetSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", year,
                  month, day, int(msOfDay / 3600000), int(msOfDay / 60000 % 60),
                  int(msOfDay / 1000 % 60), int(msOfDay % 1000),
                  zoneOffsetSeconds < 0 ? '-' : '+', zone / 3600, zone / 60 % 60);
    return text;
}

std::string rulesJson(const DoorwayScene &scene, const RuleOptions &options)
{
    const CameraModel &cam = scene.camera();
    const double door = DoorwayScene::DoorHalfWidth;
    // The counting line is one polyline of three ground points at y = 0: the left door edge, the
    // centre and the right edge.
    std::string json = "{\"Counting\":{\"" + std::string(DoorRuleName) + "\":{\"Line\":[["
                       + rulePoint(cam, -door, 0) + "," + rulePoint(cam, 0, 0) + ","
                       + rulePoint(cam, door, 0) + "]]}}";
    if (options.flowPath) {
        // Seven segments leading down the picture through the door.
        json += ",\"FlowPathCounting\":{\"" + std::string(PassageRuleName) + "\":{\"Line\":[";
        for (int i = 0; i < 7; ++i) {
            // For k = 0..7, y runs from -1800 to 1800 in steps of 3600/7, while x sways by
            // 260·sin(0.9k). Consecutive points form the seven segments.
            auto at = [](int k) { return Vec2{260 * std::sin(k * 0.9), -1800 + k * 3600.0 / 7}; };
            const Vec2 a = at(i), b = at(i + 1);
            json += std::string(i ? "," : "") + "[" + rulePoint(cam, a.x, a.y) + ","
                    + rulePoint(cam, b.x, b.y) + "]";
        }
        json += "]}}";
    }
    if (options.exclusiveArea) {
        // The cabinet's four corners are written in order around the rectangle, as one polygon.
        const DoorwayScene::Rect &r = DoorwayScene::Cabinet;
        json += ",\"ExclusiveArea\":{\"Field\":[[" + rulePoint(cam, r.x0, r.y0) + ","
                + rulePoint(cam, r.x1, r.y0) + "," + rulePoint(cam, r.x1, r.y1) + ","
                + rulePoint(cam, r.x0, r.y1) + "]]}";
    }
    return json + "}";
}

std::string frameMetadataJson(const DoorwayScene &scene, int frame, int64_t cameraMs,
                              int32_t zoneOffsetSeconds,
                              const std::vector<CountingSample> &counting)
{
    const CameraModel &cam = scene.camera();
    const std::string time = isoTime(cameraMs, zoneOffsetSeconds);
    // Tilt and Roll are always written as 0, whatever the camera model holds.
    std::string json = "{\"Tag\":\"MetaData\",\"Time\":\"" + time + "\",\"Project\":{\"CamH\":"
                       + number(cam.camHeight) + ",\"Cx\":" + number(cam.cx) + ",\"Cy\":"
                       + number(cam.cy) + ",\"H\":" + std::to_string(cam.imageHeight) + ",\"W\":"
                       + std::to_string(cam.imageWidth) + ",\"Offsetx\":" + number(cam.offsetX)
                       + ",\"Offsety\":" + number(cam.offsetY) + ",\"f\":" + number(cam.f)
                       + ",\"Tilt\":0,\"Roll\":0},\"Frame\":{\"Objects\":[";
    bool first = true;
    for (const PersonPose &pose : scene.posesAt(frame)) {
        const Person &p = *pose.person;
        // A person is skipped only when both the head point (at their height) and the foot point
        // (at 0) project outside the picture.
        if (!insidePicture(cam, cam.toPixel(pose.x, pose.y, p.height))
            && !insidePicture(cam, cam.toPixel(pose.x, pose.y, 0)))
            continue;
        // Centroid and Origin both carry the rounded ground position, not pixel coordinates.
        const std::string x = std::to_string(std::lround(pose.x));
        const std::string y = std::to_string(std::lround(pose.y));
        json += std::string(first ? "" : ",") + "{\"Id\":" + std::to_string(p.id) + ",\"GId\":"
                + std::to_string(p.id) + ",\"Centroid\":{\"x\":" + x + ",\"y\":" + y
                + "},\"Origin\":{\"x\":" + x + ",\"y\":" + y
                + "},\"Height\":" + std::to_string(std::lround(p.height)) + "}";
        first = false;
    }
    json += "]}";
    // The Data array appears only when samples are given. Every sample reuses the frame's Time.
    if (!counting.empty()) {
        json += ",\"Data\":[{\"CountingInfo\":[";
        for (size_t i = 0; i < counting.size(); ++i) {
            const CountingSample &c = counting[i];
            json += std::string(i ? "," : "") + "{\"In\":" + std::to_string(c.in) + ",\"Out\":"
                    + std::to_string(c.out) + ",\"RuleName\":\"" + c.ruleName
                    + "\",\"RuleType\":\"" + c.ruleType + "\",\"Time\":\"" + time + "\"}";
        }
        json += "]}]";
    }
    return json + "}";
}

}  // namespace samplegen
