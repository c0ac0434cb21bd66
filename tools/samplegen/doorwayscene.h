// The simulated doorway: a ceiling camera looking straight down on a wall
// with a door, people walking through it in both directions, and the camera
// model that maps world points (millimetres, floor at z = 0) to the picture.
#pragma once

#include <cstdint>
#include <vector>

namespace samplegen {

// Deterministic random numbers, the same on every platform.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next();
    double uniform(double low, double high);  // [low, high)
    int below(int n);                          // [0, n)

private:
    uint64_t m_state;
};

struct Vec2
{
    double x = 0;
    double y = 0;
};

// The camera model as the overlay reads it from the metadata's `Project`:
// u = x f / z' + Cx - Offsetx, v = y f / z' + Cy - Offsety with z' = CamH - z
// (no tilt, no roll), normalised by W and by H, where H is capped at
// W x 0.6125.
struct CameraModel
{
    int imageWidth = 0;
    int imageHeight = 0;
    double camHeight = 3500;
    double f = 0;
    double cx = 0;
    double cy = 0;
    double offsetX = 0;
    double offsetY = 0;
    int normHeight = 0;  // the overlay's normalising height

    static CameraModel forImage(int width, int height);
    // Picture pixel of a world point.
    Vec2 toPixel(double x, double y, double z) const;
    // Pixels per millimetre at height z (horizontal, vertical).
    Vec2 scaleAt(double z) const;
    // World point on the floor (z = 0) under a picture pixel.
    Vec2 floorAt(double px, double py) const;
};

struct Person
{
    int id = 0;
    double crossTime = 0;  // seconds into the recording when the feet reach the line
    int direction = 0;     // +1 walks up the picture (counted In), -1 down (Out)
    double x = 0;          // lateral position at the line
    double drift = 0;      // lateral mm per mm walked
    double speed = 0;      // mm per second
    double height = 0;     // mm
    double swayPhase = 0;
    uint32_t shirt = 0;    // 0xRRGGBB
    uint32_t hair = 0;
};

struct PersonPose
{
    const Person *person = nullptr;
    double x = 0;
    double y = 0;  // world y of the feet; the line is y = 0
};

struct Crossing
{
    int personId = 0;
    int direction = 0;  // +1 In, -1 Out
    int frame = 0;      // first frame with the feet on or past the line
};

struct SceneSettings
{
    int width = 640;
    int height = 480;
    double duration = 60;
    int fps = 10;
    int people = 12;
    uint64_t seed = 1;
};

class DoorwayScene
{
public:
    explicit DoorwayScene(const SceneSettings &settings);

    const CameraModel &camera() const { return m_camera; }
    const std::vector<Person> &people() const { return m_people; }
    int frameCount() const { return m_frameCount; }
    // Presentation time of a frame in ms since the first frame.
    int64_t frameMs(int frame) const;
    // People inside the camera's view at a frame.
    std::vector<PersonPose> posesAt(int frame) const;
    // Every crossing of the counting line, in frame order.
    const std::vector<Crossing> &crossings() const { return m_crossings; }

    // World geometry, mm.
    static constexpr double DoorHalfWidth = 1500;
    static constexpr double WallHalfThickness = 120;
    static constexpr double WalkHalfWidth = 1050;  // people keep this far from the door posts
    // A cabinet in a corner of the room: the exclusive area.
    struct Rect { double x0, y0, x1, y1; };
    static constexpr Rect Cabinet = {-3200, -2050, -2300, -1350};

private:
    double feetY(const Person &p, double t) const;
    double lateral(const Person &p, double y) const;

    SceneSettings m_settings;
    CameraModel m_camera;
    std::vector<Person> m_people;
    std::vector<Crossing> m_crossings;
    int m_frameCount = 0;
    double m_reach = 0;  // |y| beyond which a person is out of view
};

}  // namespace samplegen
