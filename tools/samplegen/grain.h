// Sensor grain: fresh noise on every pixel of every frame. Flat generated
// pictures compress to almost nothing; with grain a recording's bitrate, and
// so its cost to decode, comes close to a real camera's.
#pragma once

#include "framepainter.h"

#include <cstdint>

namespace samplegen {

class Grain
{
public:
    // amplitude 0 adds nothing.
    Grain(int amplitude, uint64_t seed);

    void add(const Yuv420 &picture);

private:
    int m_amplitude;
    uint64_t m_state;
};

}  // namespace samplegen
