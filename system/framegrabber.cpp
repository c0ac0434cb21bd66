/*
 * Decodes still pictures for a batch of requests, grouped by recording. grab sorts the requests by
 * path, then by camera time, opens one FileDecoder per path and asks it for each moment in turn.
 * The decoder keeps its most recent frame and that frame's camera time across calls. A moment a
 * little ahead is reached by decoding forward, while an earlier or distant moment seeks first.
 * Frames are converted to 32-bit RGB at the requested width through one cached scaling context per
 * decoder.
 */
#include "framegrabber.h"

#include "avpointers.h"
#include "recordingdemuxer.h"

#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

using clipscan::CodecPtr;
using clipscan::FramePtr;
using clipscan::PacketPtr;

// Seeking back to a key frame costs a group of pictures; a moment this close
// ahead of the decoder is reached faster by decoding on.
constexpr qint64 DecodeOnMs = 2000;

// One open recording with its decoder, walked forward from moment to moment.
class FileDecoder
{
public:
    bool open(const QString &path)
    {
        std::string error;
        if (!m_demuxer.open(path.toStdString(), &error)) {
            qWarning().noquote() << "Report: cannot read" << path << "-" << QString::fromStdString(error);
            return false;
        }
        const AVStream *stream = m_demuxer.formatContext()->streams[m_demuxer.videoStream()];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), stream->codecpar) < 0
                || avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
            qWarning().noquote() << "Report: no video decoder for" << path;
            return false;
        }
        // The decoder's timestamps then come in the stream's time base, which is what cameraMs is
        // given along with the stream index.
        m_decoder->pkt_timebase = stream->time_base;
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        // m_last holds the newest decoded frame between calls, so that a repeated or nearby moment
        // can be answered without a seek.
        m_last.reset(av_frame_alloc());
        return true;
    }

    ~FileDecoder() { sws_freeContext(m_sws); }

    // The first picture at or after cameraMs, else the last one of the file.
    QImage pictureAt(qint64 cameraMs, int width)
    {
        // A seek happens when nothing has been decoded yet, when the moment lies behind the last
        // frame, or when it lies more than DecodeOnMs ahead. With the last frame at 10000, a
        // request for 11500 decodes on and one for 12500 seeks. The flush drops frames queued from
        // before the seek.
        if (!m_haveLast || cameraMs < m_lastMs || cameraMs - m_lastMs > DecodeOnMs) {
            m_demuxer.seek(cameraMs);
            avcodec_flush_buffers(m_decoder.get());
            m_haveLast = false;
            m_ended = false;
        } else if (m_lastMs >= cameraMs) {
            return scaled(m_last.get(), width);
        }
        while (!m_ended) {
            while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) >= 0) {
                const int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE
                        ? m_frame->best_effort_timestamp : m_frame->pts;
                // A frame with no timestamp at all cannot be placed in time and is skipped.
                if (pts == AV_NOPTS_VALUE) {
                    av_frame_unref(m_frame.get());
                    continue;
                }
                av_frame_unref(m_last.get());
                av_frame_move_ref(m_last.get(), m_frame.get());
                m_lastMs = m_demuxer.cameraMs(m_demuxer.videoStream(), pts);
                m_haveLast = true;
                if (m_lastMs >= cameraMs)
                    return scaled(m_last.get(), width);
            }
            const int status = m_demuxer.readPacket(m_packet.get());
            if (status < 0) {
                // The end: let the decoder hand out what it still holds.
                avcodec_send_packet(m_decoder.get(), nullptr);
                m_ended = true;
                while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) >= 0) {
                    av_frame_unref(m_last.get());
                    av_frame_move_ref(m_last.get(), m_frame.get());
                    m_haveLast = true;
                }
                break;
            }
            // Only video packets go to the decoder; the demuxer's other packets are released
            // unused.
            if (m_demuxer.kindOf(*m_packet) == clipscan::PacketKind::Video)
                avcodec_send_packet(m_decoder.get(), m_packet.get()); // a damaged packet only loses its picture
            av_packet_unref(m_packet.get());
        }
        // Past the last picture: the file's last picture stands for it, and
        // the next moment seeks again.
        QImage last = m_haveLast ? scaled(m_last.get(), width) : QImage();
        // Clearing this forces the next request for this file to seek, since the decoder has been
        // drained.
        m_haveLast = false;
        return last;
    }

private:
    QImage scaled(const AVFrame *frame, int width)
    {
        if (frame->width <= 0 || frame->height <= 0)
            return QImage();
        // The height keeps the frame's aspect ratio: 1920x1080 at width 320 gives 180. The 64-bit
        // product avoids overflow, and the result is at least 1.
        const int height = std::max(1, int(qint64(width) * frame->height / frame->width));
        // The context is reused while the sizes and pixel format stay the same, and rebuilt when
        // they change.
        m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                     width, height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
        if (!m_sws)
            return QImage();
        QImage image(width, height, QImage::Format_RGB32);
        uint8_t *data[4] = { image.bits(), nullptr, nullptr, nullptr };
        int lines[4] = { int(image.bytesPerLine()), 0, 0, 0 };
        sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, data, lines);
        return image;
    }

    clipscan::RecordingDemuxer m_demuxer;
    CodecPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    FramePtr m_last;
    qint64 m_lastMs = 0;
    bool m_haveLast = false;
    bool m_ended = false;
    SwsContext *m_sws = nullptr;
};

} // namespace

void FrameGrabber::grab(QVector<Request> requests, int width,
                        const std::function<void(int, const QImage &)> &done,
                        const std::function<bool()> &cancelled)
{
    // A stable sort keeps requests with the same path and time in their given order.
    std::stable_sort(requests.begin(), requests.end(), [](const Request &a, const Request &b) {
        return a.path != b.path ? a.path < b.path : a.cameraMs < b.cameraMs;
    });
    int i = 0;
    while (i < requests.size()) {
        const QString path = requests[i].path;
        // A fresh decoder per path; it is destroyed before the next path's decoder is opened.
        FileDecoder decoder;
        const bool usable = decoder.open(path);
        for (; i < requests.size() && requests[i].path == path; ++i) {
            // Cancellation is checked before each picture, and the remaining requests then get no
            // answer.
            if (cancelled())
                return;
            done(requests[i].index, usable ? decoder.pictureAt(requests[i].cameraMs, width) : QImage());
        }
    }
}
