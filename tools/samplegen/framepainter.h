// Paints the doorway scene into YUV 4:2:0 pictures: the static room once,
// then per frame a copy of it with the people drawn from above.
#pragma once

#include "doorwayscene.h"

#include <cstdint>
#include <vector>

namespace samplegen {

struct Yuv420
{
    uint8_t *planes[3] = {};
    int strides[3] = {};
    int width = 0;
    int height = 0;
};

class FramePainter
{
public:
    explicit FramePainter(const DoorwayScene &scene);

    // Fills `picture` with frame `frame` of the scene.
    void paint(int frame, const Yuv420 &picture) const;

private:
    struct Colour { uint8_t y, u, v; };
    static Colour colour(uint32_t rgb);

    void paintRoom();
    void fillEllipse(const Yuv420 &pic, double cx, double cy, double rx, double ry,
                     Colour c) const;
    void paintPerson(const Yuv420 &pic, const PersonPose &pose) const;

    const DoorwayScene &m_scene;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_room[3];  // tightly packed planes
};

}  // namespace samplegen
