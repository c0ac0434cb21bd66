/*
 * Paints frames of the doorway scene into caller-owned YUV 4:2:0 buffers. The constructor computes
 * the static room once into three tightly packed planes: a tiled floor, the wall with its door
 * gap, the cabinet and the counting tape. Each pixel's world point comes from the camera model's
 * floorAt. paint copies those planes row by row into the strided picture, then draws each visible
 * person on top. A person is a stack of filled ellipses projected at rising heights, and taller
 * people are drawn last.
 */
#include "framepainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace samplegen {

namespace {

uint8_t clampByte(double v)
{
    // The + 0.5 rounds to nearest, since the cast truncates.
    return uint8_t(std::clamp(v, 0.0, 255.0) + 0.5);
}

// Cheap deterministic texture noise in [-1, 1].
double grain(int x, int y)
{
    // A hash of the coordinates, so the same pixel always gets the same texture in every frame.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low byte maps 0..255 onto -1..1.
    return double((h ^ (h >> 16)) & 0xff) / 127.5 - 1.0;
}

}  // namespace

FramePainter::Colour FramePainter::colour(uint32_t rgb)
{
    const double r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    // BT.601, limited range.
    return {clampByte(16 + 0.257 * r + 0.504 * g + 0.098 * b),
            clampByte(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            clampByte(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

FramePainter::FramePainter(const DoorwayScene &scene)
    : m_scene(scene), m_width(scene.camera().imageWidth), m_height(scene.camera().imageHeight)
{
    // Chroma planes round up, so an odd width still has a sample for its last column. Luma starts
    // at 0 and chroma at neutral 128 before paintRoom overwrites them.
    m_room[0].assign(size_t(m_width) * m_height, 0);
    m_room[1].assign(size_t((m_width + 1) / 2) * ((m_height + 1) / 2), 128);
    m_room[2].assign(m_room[1].size(), 128);
    paintRoom();
}

void FramePainter::paintRoom()
{
    const CameraModel &cam = m_scene.camera();
    const int cw = (m_width + 1) / 2;
    const Colour wall = colour(0x4a4d55);
    const Colour wallEdge = colour(0x2c2e33);
    const Colour tape = colour(0xf2c12e);
    const Colour cabinet = colour(0x6b5137);
    const Colour cabinetTop = colour(0x8a6a48);
    for (int py = 0; py < m_height; ++py) {
        for (int px = 0; px < m_width; ++px) {
            // Sampling at the pixel centre keeps the tiles symmetric about the nadir.
            const Vec2 w = cam.floorAt(px + 0.5, py + 0.5);
            // Floor tiles of 600 mm with darker joints and a little texture.
            const double tx = std::fabs(std::fmod(w.x + 30000, 600.0));
            const double ty = std::fabs(std::fmod(w.y + 30000, 600.0));
            const bool joint = tx < 12 || ty < 12;
            // The parity of the tile indices gives the checkerboard of lighter and darker tiles.
            const bool lighter = (int(std::floor(w.x / 600)) + int(std::floor(w.y / 600))) & 1;
            double luma = joint ? 150 : (lighter ? 196 : 186);
            luma += 3 * grain(px, py);
            Colour c{clampByte(luma), 126, 130};
            const bool inWall = std::fabs(w.y) <= DoorwayScene::WallHalfThickness
                                && std::fabs(w.x) >= DoorwayScene::DoorHalfWidth;
            const bool wallBorder = inWall
                                    && (std::fabs(w.y) > DoorwayScene::WallHalfThickness - 25
                                        || std::fabs(w.x) < DoorwayScene::DoorHalfWidth + 25);
            const DoorwayScene::Rect &r = DoorwayScene::Cabinet;
            const bool inCabinet = w.x >= r.x0 && w.x <= r.x1 && w.y >= r.y0 && w.y <= r.y1;
            const bool cabinetBorder = inCabinet
                                       && (w.x < r.x0 + 40 || w.x > r.x1 - 40 || w.y < r.y0 + 40
                                           || w.y > r.y1 - 40);
            // The order sets priority: wall edge, wall, cabinet edge, cabinet top, tape, then
            // floor.
            if (wallBorder)
                c = wallEdge;
            else if (inWall)
                c = wall;
            else if (cabinetBorder)
                c = cabinet;
            else if (inCabinet)
                c = cabinetTop;
            else if (std::fabs(w.y) <= 25 && std::fabs(w.x) < DoorwayScene::DoorHalfWidth)
                c = tape;  // the counting line on the floor
            m_room[0][size_t(py) * m_width + px] = c.y;
            // Chroma is taken from the top-left pixel of each 2x2 block only.
            if ((px & 1) == 0 && (py & 1) == 0) {
                m_room[1][size_t(py / 2) * cw + px / 2] = c.u;
                m_room[2][size_t(py / 2) * cw + px / 2] = c.v;
            }
        }
    }
}

void FramePainter::fillEllipse(const Yuv420 &pic, double cx, double cy, double rx, double ry,
                               Colour c) const
{
    if (rx <= 0 || ry <= 0)
        return;
    const int y0 = std::max(0, int(std::floor(cy - ry)));
    // Rows are clipped to the picture, so ellipses partly or wholly outside draw only what lies
    // inside.
    const int y1 = std::min(pic.height - 1, int(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1)
            continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        const int x0 = std::max(0, int(std::lround(cx - half)));
        // The span is half-open: [lround(cx - half), lround(cx + half)), stored as an inclusive
        // end.
        const int x1 = std::min(pic.width - 1, int(std::lround(cx + half)) - 1);
        if (x1 < x0)
            continue;
        std::memset(pic.planes[0] + size_t(y) * pic.strides[0] + x0, c.y, size_t(x1 - x0 + 1));
        // Chroma is written only on even rows, covering the chroma columns x0/2 through x1/2.
        if ((y & 1) == 0) {
            const int u0 = x0 / 2, u1 = x1 / 2;
            std::memset(pic.planes[1] + size_t(y / 2) * pic.strides[1] + u0, c.u,
                        size_t(u1 - u0 + 1));
            std::memset(pic.planes[2] + size_t(y / 2) * pic.strides[2] + u0, c.v,
                        size_t(u1 - u0 + 1));
        }
    }
}

void FramePainter::paintPerson(const Yuv420 &pic, const PersonPose &pose) const
{
    const CameraModel &cam = m_scene.camera();
    const Person &p = *pose.person;
    auto ellipseAt = [&](double x, double y, double z, double rx, double ry, Colour c) {
        const Vec2 centre = cam.toPixel(x, y, z);
        const Vec2 s = cam.scaleAt(z);
        fillEllipse(pic, centre.x, centre.y, rx * s.x, ry * s.y, c);
    };
    // Away from the middle of the picture the perspective shows the body's
    // side: sweep its cross-section from the shoes up to the shoulders,
    // farthest first.
    const Colour shoes = colour(0x202020);
    // Trousers take a different colour when the shirt is 0x303030.
    const Colour trousers = colour(p.shirt == 0x303030 ? 0x1e3050 : 0x2e2e38);
    const Colour shirt = colour(p.shirt);
    // Each later ellipse lies higher and so nearer the camera, and it overwrites the lower ones
    // where they overlap.
    ellipseAt(pose.x, pose.y, p.height * 0.04, 150, 110, shoes);
    for (double level : {0.2, 0.35, 0.5})
        ellipseAt(pose.x, pose.y, p.height * level, 170, 110, trousers);
    for (double level : {0.55, 0.62, 2.0 / 3, 0.74, 0.82})
        ellipseAt(pose.x, pose.y, p.height * level, level < 0.8 ? 200 : 235, 135, shirt);
    // Arms swing with the stride.
    const double stride = std::sin(pose.y / 300.0 + p.swayPhase);
    // Halving each channel darkens the shirt colour, for example 0xb23a48 becomes 0x591d24.
    const Colour sleeve = colour((p.shirt >> 1) & 0x7f7f7f);
    for (int side = -1; side <= 1; side += 2)
        ellipseAt(pose.x + side * 215, pose.y + side * stride * 140 * -p.direction,
                  p.height * 0.68, 60, 60, sleeve);
    // The head is drawn last, 110 mm below the top, shifted 20 mm toward the walking direction.
    ellipseAt(pose.x, pose.y - p.direction * 20, p.height - 110, 100, 110, colour(p.hair));
}

void FramePainter::paint(int frame, const Yuv420 &picture) const
{
    const int cw = (m_width + 1) / 2;
    const int ch = (m_height + 1) / 2;
    // The rows are copied because the picture's strides may be wider than the packed room planes.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(picture.planes[0] + size_t(y) * picture.strides[0],
                    m_room[0].data() + size_t(y) * m_width, size_t(m_width));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < ch; ++y)
            std::memcpy(picture.planes[plane] + size_t(y) * picture.strides[plane],
                        m_room[plane].data() + size_t(y) * cw, size_t(cw));
    // Poses are recomputed for every frame; nothing carries over between calls.
    std::vector<PersonPose> poses = m_scene.posesAt(frame);
    // Taller people are nearer the camera and cover shorter ones.
    std::stable_sort(poses.begin(), poses.end(), [](const PersonPose &a, const PersonPose &b) {
        return a.person->height < b.person->height;
    });
    for (const PersonPose &pose : poses)
        paintPerson(picture, pose);
}

}  // namespace samplegen
