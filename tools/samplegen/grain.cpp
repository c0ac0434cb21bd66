/*
 * Adds sensor-like noise in place to a YUV 4:2:0 picture from a xorshift generator. The
 * generator's state persists across calls, so every frame gets fresh noise. Chroma rows and
 * columns round up, as the picture's planes do.
 */
#include "grain.h"

namespace samplegen {

Grain::Grain(int amplitude, uint64_t seed)
    : m_amplitude(amplitude), m_state(seed * 0x9e3779b97f4a7c15ull | 1)
{
}

void Grain::add(const Yuv420 &picture)
{
    if (m_amplitude <= 0)
        return;
    // One xorshift draw gives eight noise bytes; the chroma planes get half
    // the amplitude, as a sensor's colour noise is weaker after demosaicing.
    const int span[3] = {2 * m_amplitude + 1, m_amplitude + 1, m_amplitude + 1};
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? picture.width : (picture.width + 1) / 2;
        const int height = plane == 0 ? picture.height : (picture.height + 1) / 2;
        const int offset = span[plane] / 2;
        for (int y = 0; y < height; ++y) {
            uint8_t *row = picture.planes[plane] + y * picture.strides[plane];
            uint64_t bits = 0;
            for (int x = 0; x < width; ++x) {
                if ((x & 7) == 0) {
                    m_state ^= m_state << 13;
                    m_state ^= m_state >> 7;
                    m_state ^= m_state << 17;
                    bits = m_state;
                }
                // The byte times the span, shifted right by 8, spreads 0..255 evenly over
                // 0..span-1. With a = 4 on luma, byte 255 gives 8 - 4 = +4 and byte 0 gives -4.
                const int noise = int((bits & 0xff) * unsigned(span[plane]) >> 8) - offset;
                bits >>= 8;
                const int value = row[x] + noise;
                // The sum is clamped, so pixels near black or white saturate instead of wrapping.
                row[x] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    }
}

}  // namespace samplegen
