/*
 * Repeats, in place, the last pixel of every row of each plane into the first byte position past
 * the picture's width. Pixel formats without a descriptor, hardware formats and bitstream formats
 * are returned untouched.
 */
#include "frameedge.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace viewcell {

void extendRightEdge(AVFrame *frame, int decodedWidth)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return;
    const bool rgb = desc->flags & AV_PIX_FMT_FLAG_RGB;
    for (int i = 0; i < 4 && frame->data[i]; ++i) {
        // Only planes 1 and 2 of a non-RGB format are subsampled by the chroma shifts; luma, alpha
        // and every RGB plane use full size.
        const bool chroma = !rgb && (i == 1 || i == 2);
        const int shiftW = chroma ? desc->log2_chroma_w : 0;
        const int shiftH = chroma ? desc->log2_chroma_h : 0;
        // Bytes from one pixel to the next in this plane.
        int pixelBytes = 0;
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i)
                pixelBytes = std::max(pixelBytes, desc->comp[c].step);
        }
        if (pixelBytes <= 0)
            continue;
        const int width = AV_CEIL_RSHIFT(frame->width, shiftW);
        const int decoded = AV_CEIL_RSHIFT(std::max(decodedWidth, frame->width), shiftW);
        const int rows = AV_CEIL_RSHIFT(frame->height, shiftH);
        const int line = frame->linesize[i];
        // A plane is skipped when the decoder writes past the picture (that byte is its own data)
        // or the line has no room for one more pixel. For example, 1920-wide 4:2:0 chroma is 960
        // pixels and needs a linesize of at least 961.
        if (width <= 0 || decoded > width || line < (width + 1) * pixelBytes)
            continue;
        uint8_t *row = frame->data[i];
        for (int y = 0; y < rows; ++y, row += line)
            std::memcpy(row + width * pixelBytes, row + (width - 1) * pixelBytes, pixelBytes);
    }
}

}  // namespace viewcell
