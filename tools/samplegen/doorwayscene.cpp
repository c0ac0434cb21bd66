/*
 * Builds the deterministic doorway simulation. The constructor draws every person from one seeded
 * Random, sorts the people by crossing time and renumbers them, then turns each crossing instant
 * into the first frame at or after it. Positions are not stored per frame: posesAt recomputes each
 * person's feet from the frame time, speed and direction, and leaves out anyone beyond the reach
 * derived from the camera model. CameraModel maps world millimetres to pixels through a pinhole
 * whose vertical axis is normalised by a capped height, and floorAt inverts that mapping on the
 * floor.
 */
#include "doorwayscene.h"

#include <algorithm>
#include <cmath>

namespace samplegen {

uint64_t Random::next()
{
    // splitmix64
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Random::uniform(double low, double high)
{
    // The top 53 bits of a draw, times 2^-53, give a fraction in [0, 1), which is then stretched
    // onto [low, high).
    return low + (high - low) * double(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Random::below(int n)
{
    // For n <= 0 this returns 0 without drawing, so the generator's state does not advance.
    return n <= 0 ? 0 : int(next() % uint64_t(n));
}

CameraModel CameraModel::forImage(int width, int height)
{
    CameraModel m;
    m.imageWidth = width;
    m.imageHeight = height;
    m.f = 0.5 * width;
    m.cx = width / 2.0;
    m.cy = height / 2.0;
    // For 640x480, 480/640 = 0.75 exceeds 0.6125, so normHeight = int(392) = 392; a 640x360
    // picture keeps 360.
    m.normHeight = double(height) / width > 0.6125 ? int(width * 0.6125) : height;
    // Offsets that put the camera's nadir in the middle of the picture.
    m.offsetX = m.cx - width / 2.0;
    // With 640x480, offsetY = 240 - 196 = 44. The world origin then maps to v = 196, which toPixel
    // stretches to 196/392*480 = 240, the picture's middle row.
    m.offsetY = m.cy - m.normHeight / 2.0;
    return m;
}

Vec2 CameraModel::toPixel(double x, double y, double z) const
{
    const double depth = camHeight - z;
    const double u = x * f / depth + cx - offsetX;
    const double v = y * f / depth + cy - offsetY;
    // Vertical pixels are v scaled from the normalising height back to the full picture height;
    // scaleAt and floorAt use the same stretch.
    return {u / imageWidth * imageWidth, v / normHeight * imageHeight};
}

Vec2 CameraModel::scaleAt(double z) const
{
    const double s = f / (camHeight - z);
    // The vertical scale carries the same imageHeight/normHeight stretch as toPixel, so ellipse
    // radii match the projected positions.
    return {s, s * imageHeight / normHeight};
}

Vec2 CameraModel::floorAt(double px, double py) const
{
    const double u = px;
    // This undoes toPixel's stretch and pinhole at z = 0, with the world depth taken as camHeight.
    const double v = py / imageHeight * normHeight;
    return {(u - cx + offsetX) * camHeight / f, (v - cy + offsetY) * camHeight / f};
}

namespace {

const uint32_t Shirts[] = {0x2b4c7e, 0xb23a48, 0x3c8d5a, 0xe0a030, 0x6b4f9e, 0x5d4037,
                           0x303030, 0x1f8a9c, 0xc8643c, 0x8a8f2e, 0x9e3c78, 0x4a6fa5};
const uint32_t Hair[] = {0x1a1410, 0x3b2616, 0x6a4a2a, 0xc9a25a, 0x9a9a9a, 0x2a2a2a};

}  // namespace

DoorwayScene::DoorwayScene(const SceneSettings &settings)
    : m_settings(settings), m_camera(CameraModel::forImage(settings.width, settings.height))
{
    // At least one frame is kept; for example, 60 s at 10 fps gives 600.
    m_frameCount = std::max(1, int(std::llround(settings.duration * settings.fps)));
    // A person is out of view once the floor under them and their head are
    // both outside the picture.
    const Vec2 floorCorner = m_camera.floorAt(0, 0);
    // floorAt(0, 0) is the floor under the top-left pixel. The extra 600 mm keeps a person counted
    // as in view until their head has also left the picture.
    m_reach = std::fabs(floorCorner.y) + 600;

    Random random(settings.seed);
    const double last = settings.duration;
    for (int i = 0; i < settings.people; ++i) {
        Person p;
        p.id = i + 1;
        // Crossings stay half a second clear of both ends, so that every one
        // of them falls on a frame of the recording.
        const double margin = std::min(0.5, last / 4);
        p.crossTime = random.uniform(margin, last - margin);
        p.direction = random.below(2) ? 1 : -1;
        p.x = random.uniform(-WalkHalfWidth * 0.8, WalkHalfWidth * 0.8);
        p.drift = random.uniform(-0.08, 0.08);
        p.speed = random.uniform(1000, 1600);
        p.height = random.uniform(1550, 1920);
        p.swayPhase = random.uniform(0, 6.2831853);
        p.shirt = Shirts[random.below(int(sizeof Shirts / sizeof Shirts[0]))];
        p.hair = Hair[random.below(int(sizeof Hair / sizeof Hair[0]))];
        m_people.push_back(p);
    }
    std::sort(m_people.begin(), m_people.end(),
              [](const Person &a, const Person &b) { return a.crossTime < b.crossTime; });
    // Ids are assigned again after sorting, so ids rise with crossing time.
    for (size_t i = 0; i < m_people.size(); ++i)
        m_people[i].id = int(i) + 1;

    for (const Person &p : m_people) {
        // First frame whose time is at or after the crossing instant.
        const int64_t crossMs = int64_t(std::ceil(p.crossTime * 1000));
        // This first guess may land a frame or two off; the two loops settle it. For example, at 3
        // fps with crossTime 1.2 s: crossMs 1200 gives a guess of frame 3 (1000 ms), which is too
        // early, so the loop moves on to frame 4 (1333 ms).
        int frame = int(crossMs * settings.fps / 1000);
        while (frame > 0 && frameMs(frame - 1) >= crossMs)
            --frame;
        while (frameMs(frame) < crossMs)
            ++frame;
        // A crossing that would fall after the last frame is dropped from the list, but the person
        // stays in the scene.
        if (frame < m_frameCount)
            m_crossings.push_back({p.id, p.direction, frame});
    }
    // Crossings are pushed in crossTime order, so equal frames keep that order.
    std::stable_sort(m_crossings.begin(), m_crossings.end(),
                     [](const Crossing &a, const Crossing &b) { return a.frame < b.frame; });
}

int64_t DoorwayScene::frameMs(int frame) const
{
    // Integer division truncates: at 3 fps the frames fall at 0, 333, 666 and 1000 ms.
    return int64_t(frame) * 1000 / m_settings.fps;
}

double DoorwayScene::feetY(const Person &p, double t) const
{
    // Walking up the picture means decreasing y.
    return -p.direction * p.speed * (t - p.crossTime);
}

double DoorwayScene::lateral(const Person &p, double y) const
{
    // Drift leans the path across the door. On top of it a 25 mm sway repeats every 2π·350 mm
    // walked.
    return p.x + p.drift * y + 25 * std::sin(y / 350 + p.swayPhase);
}

std::vector<PersonPose> DoorwayScene::posesAt(int frame) const
{
    const double t = frameMs(frame) / 1000.0;
    std::vector<PersonPose> poses;
    for (const Person &p : m_people) {
        const double y = feetY(p, t);
        if (std::fabs(y) > m_reach)
            continue;
        // The pose points into m_people, so it stays valid only while the scene lives.
        poses.push_back({&p, lateral(p, y), y});
    }
    return poses;
}

}  // namespace samplegen
