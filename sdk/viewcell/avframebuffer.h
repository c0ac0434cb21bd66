// A QVideoFrame buffer that shares a decoded AVFrame instead of copying it.
#pragma once

#include <QAbstractPlanarVideoBuffer>
#include <QVideoFrame>

struct AVFrame;

namespace viewcell {

class AVFrameBuffer : public QAbstractPlanarVideoBuffer
{
public:
    // Takes a new reference to frame's data; the frame itself stays the caller's.
    explicit AVFrameBuffer(const AVFrame *frame);
    ~AVFrameBuffer() override;

    MapMode mapMode() const override;
    int map(MapMode mode, int *numBytes, int bytesPerLine[4], uchar *data[4]) override;
    void unmap() override;

private:
    AVFrame *m_frame;
    MapMode m_mode = NotMapped;
};

// The frame formats that can be shown without conversion, and their Qt names.
QVideoFrame::PixelFormat qtPixelFormat(int avPixelFormat);

}  // namespace viewcell
