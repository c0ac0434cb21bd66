/*
 * Exposes a decoded FFmpeg frame to Qt's video pipeline as a read-only planar buffer that holds
 * its own frame reference until destroyed. It also maps the few pixel formats Qt can show
 * directly.
 */
#include "avframebuffer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace viewcell {

// av_frame_clone returns null when it fails, and map then refuses every request.
AVFrameBuffer::AVFrameBuffer(const AVFrame *frame)
    : QAbstractPlanarVideoBuffer(NoHandle)
    , m_frame(av_frame_clone(frame))
{
}

AVFrameBuffer::~AVFrameBuffer()
{
    av_frame_free(&m_frame);
}

QAbstractVideoBuffer::MapMode AVFrameBuffer::mapMode() const
{
    return m_mode;
}

int AVFrameBuffer::map(MapMode mode, int *numBytes, int bytesPerLine[4], uchar *data[4])
{
    // Decoded pictures are shared with the decoder's pool: read access only.
    if (!m_frame || m_mode != NotMapped || (mode & WriteOnly))
        return 0;
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(m_frame->format));
    if (!desc)
        return 0;
    const int planes = av_pix_fmt_count_planes(AVPixelFormat(m_frame->format));
    if (planes <= 0 || planes > 4)
        return 0;
    int total = 0;
    for (int i = 0; i < planes; ++i) {
        // Luma and RGB planes have full height; chroma planes use the shifted height rounded up,
        // so a 4:2:0 picture 1081 rows high has 541 chroma rows.
        const int rows = i == 0 || (desc->flags & AV_PIX_FMT_FLAG_RGB)
                                 ? m_frame->height
                                 : AV_CEIL_RSHIFT(m_frame->height, desc->log2_chroma_h);
        if (m_frame->linesize[i] <= 0 || !m_frame->data[i])
            return 0;
        bytesPerLine[i] = m_frame->linesize[i];
        data[i] = m_frame->data[i];
        total += m_frame->linesize[i] * rows;
    }
    *numBytes = total;
    // Recording the mode makes a second map fail until unmap; the return value is the plane count,
    // or 0 on any failure.
    m_mode = mode;
    return planes;
}

void AVFrameBuffer::unmap()
{
    m_mode = NotMapped;
}

QVideoFrame::PixelFormat qtPixelFormat(int avPixelFormat)
{
    switch (avPixelFormat) {
    case AV_PIX_FMT_YUV420P:
        return QVideoFrame::Format_YUV420P;
    case AV_PIX_FMT_BGRA:
        return QVideoFrame::Format_ARGB32;
    case AV_PIX_FMT_BGR0:
        return QVideoFrame::Format_RGB32;
    default:
        return QVideoFrame::Format_Invalid;
    }
}

}  // namespace viewcell
