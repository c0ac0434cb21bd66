#include "decodeworker.h"

#include "avframebuffer.h"
#include "frameedge.h"
#include "avpointers.h"
#include "recordingformat.h"

#include <QtDebug>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace viewcell {

namespace {

// Enough to ride over scheduling hiccups; each queued picture pins a decoder
// buffer, so the queue stays short.
constexpr size_t QueueCapacity = 6;

using clipscan::CodecPtr;
using clipscan::FramePtr;
using clipscan::PacketPtr;

}  // namespace

// State of one play across the store's files.
struct DecodeWorker::Run
{
    PlaybackPlan plan;
    bool delivered = false;       // a frame of this play has been queued
    qint64 lastMs = 0;            // camera time of the last queued frame
    bool ended = false;           // a frame past the end was reached
    FramePtr fallback;            // latest frame before the start, for a start past the last frame
    qint64 fallbackMs = 0;
    qint64 fallbackPositionMs = 0;
    int fallbackDecodedWidth = 0;
    MetadataPtr fallbackMetadata;
    SwsContext *sws = nullptr;

    ~Run() { sws_freeContext(sws); }
};

DecodeWorker::DecodeWorker(std::function<void()> wake)
    : m_wake(std::move(wake))
{
}

DecodeWorker::~DecodeWorker()
{
    stop();
}

void DecodeWorker::start(PlaybackPlan plan)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = false;
    }
    m_stop = false;
    setClock(PlayClock());
    m_thread = std::thread(&DecodeWorker::run, this, std::move(plan));
}

void DecodeWorker::stop()
{
    m_stop = true;
    m_space.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_finished = true;
}

bool DecodeWorker::peek(qint64 *cameraMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    *cameraMs = m_queue.front().cameraMs;
    return true;
}

bool DecodeWorker::peekNewest(qint64 *cameraMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    *cameraMs = m_queue.back().cameraMs;
    return true;
}

bool DecodeWorker::take(DecodedFrame *frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            return false;
        *frame = std::move(m_queue.front());
        m_queue.pop_front();
    }
    m_space.notify_all();
    return true;
}

bool DecodeWorker::atEnd() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished && m_queue.empty();
}

void DecodeWorker::setClock(const PlayClock &clock)
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_clock = clock;
}

bool DecodeWorker::isLate(qint64 cameraMs, bool *fastPlay) const
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    if (fastPlay)
        *fastPlay = m_clock.running && m_clock.speed > 1;
    return m_clock.running && cameraMs < m_clock.cameraMsAt(monotonicMs());
}

void DecodeWorker::setYuvAccepted(bool accepted)
{
    m_yuvAccepted = accepted;
}

bool DecodeWorker::queueFrame(DecodedFrame &&frame)
{
    const bool late = isLate(frame.cameraMs);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (late) {
            // Everything queued is older, so later still: shown, it would
            // only hold the picture back.
            const auto superseded = std::remove_if(m_queue.begin(), m_queue.end(),
                                                   [](const DecodedFrame &queued) {
                                                       return !queued.startsStretch;
                                                   });
            m_dropped += quint64(m_queue.end() - superseded);
            m_queue.erase(superseded, m_queue.end());
        }
        m_space.wait(lock, [this] { return stopping() || m_queue.size() < QueueCapacity; });
        if (stopping())
            return false;
        m_queue.push_back(std::move(frame));
    }
    m_wake();
    return true;
}

namespace {

// The picture as a QVideoFrame: shared as it is when the consumer takes it,
// else converted to 32-bit RGB. decodedWidth is the width the decoder writes.
QVideoFrame videoFrame(AVFrame *decoded, int decodedWidth, bool yuvAccepted, SwsContext **sws)
{
    const QSize size(decoded->width, decoded->height);
    if (yuvAccepted && qtPixelFormat(decoded->format) == QVideoFrame::Format_YUV420P) {
        extendRightEdge(decoded, decodedWidth);
        return QVideoFrame(new AVFrameBuffer(decoded), size, QVideoFrame::Format_YUV420P);
    }

    *sws = sws_getCachedContext(*sws, decoded->width, decoded->height,
                                AVPixelFormat(decoded->format), decoded->width, decoded->height,
                                AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    FramePtr rgb(av_frame_alloc());
    rgb->format = AV_PIX_FMT_BGR0;
    rgb->width = decoded->width;
    rgb->height = decoded->height;
    if (!*sws || av_frame_get_buffer(rgb.get(), 0) < 0)
        return QVideoFrame();
    sws_scale(*sws, decoded->data, decoded->linesize, 0, decoded->height, rgb->data,
              rgb->linesize);
    extendRightEdge(rgb.get(), rgb->width);
    return QVideoFrame(new AVFrameBuffer(rgb.get()), size, QVideoFrame::Format_RGB32);
}

}  // namespace

void DecodeWorker::run(PlaybackPlan plan)
{
    Run state;
    state.plan = std::move(plan);
    const QVector<StoreEntry> &entries = state.plan.entries;

    // Begin with the first file that reaches the start; a start past every
    // file still decodes the last one, whose final frame is then shown.
    int first = 0;
    while (first < entries.size() - 1 && entries[first].endMs < state.plan.startMs)
        ++first;

    for (int i = first; i < entries.size() && !stopping() && !state.ended; ++i) {
        const StoreEntry &entry = entries[i];
        if (entry.startMs > state.plan.endMs)
            break;
        const std::string path = entry.path.toStdString();
        clipscan::RecordingDemuxer demuxer;
        std::string error;
        if (!demuxer.open(path, &error)) {
            qWarning().noquote() << "ViewCell: skipping" << entry.path << "-"
                                 << QString::fromStdString(error);
            continue;
        }
        const AVStream *stream = demuxer.formatContext()->streams[demuxer.videoStream()];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
            qWarning().noquote() << "ViewCell: skipping" << entry.path << "- no video decoder";
            continue;
        }
        decoder->pkt_timebase = stream->time_base;
        decoder->thread_count = 0;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            qWarning().noquote() << "ViewCell: skipping" << entry.path << "- decoder failed";
            continue;
        }
        MetadataTrack metadata;
        metadata.open(path);
        // A metadata sample less than half a frame from a frame is that
        // frame's, whichever way the tracks' time bases rounded them.
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream->r_frame_rate;
        const double halfFrameMs = rate.num > 0 && rate.den > 0 ? 500.0 * rate.den / rate.num : 0;
        const qint64 fileStartMs = demuxer.info().clock.firstSampleMs;
        if (state.plan.startMs > entry.startMs)
            demuxer.seek(state.plan.startMs);

        PacketPtr pkt(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        bool decodedAny = false;
        auto drain = [&]() {
            while (!stopping() && !state.ended && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                decodedAny = true;
                ++m_decoded;
                const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                        ? frame->best_effort_timestamp
                                        : frame->pts;
                if (pts == AV_NOPTS_VALUE) {
                    av_frame_unref(frame.get());
                    continue;
                }
                const qint64 ms = demuxer.cameraMs(demuxer.videoStream(), pts);
                if (ms < state.plan.startMs) {
                    // Kept until the start is reached, for a start past the last frame.
                    state.fallback.reset(av_frame_clone(frame.get()));
                    state.fallbackMs = ms;
                    state.fallbackPositionMs = ms - fileStartMs;
                    state.fallbackDecodedWidth = decoder->coded_width;
                    state.fallbackMetadata = metadata.at(ms, halfFrameMs);
                } else if (ms > state.plan.endMs) {
                    state.ended = true;
                } else if (state.delivered && ms <= state.lastMs) {
                    // Overlapping files: camera time only moves forward.
                } else {
                    DecodedFrame out;
                    out.cameraMs = ms;
                    out.positionMs = ms - fileStartMs;
                    out.frame = videoFrame(frame.get(), decoder->coded_width, m_yuvAccepted.load(),
                                           &state.sws);
                    out.metadata = metadata.at(ms, halfFrameMs);
                    out.startsStretch = !state.delivered || ms - state.lastMs > StretchGapMs;
                    // Behind a fast play, deblocking is left out (about a
                    // third of the decoding work) until decoding catches up;
                    // at 1x, paused or stepping, every picture is whole.
                    bool fastPlay = false;
                    const bool behind = isLate(ms, &fastPlay) && fastPlay;
                    decoder->skip_loop_filter = behind ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
                    state.delivered = true;
                    state.lastMs = ms;
                    state.fallback.reset();
                    if (!queueFrame(std::move(out)))
                        return;
                }
                av_frame_unref(frame.get());
            }
        };

        int status = 0;
        while (!stopping() && !state.ended && (status = demuxer.readPacket(pkt.get())) >= 0) {
            if (demuxer.kindOf(*pkt) == clipscan::PacketKind::Video) {
                // A damaged packet only loses its own picture.
                avcodec_send_packet(decoder.get(), pkt.get());
                drain();
            }
            av_packet_unref(pkt.get());
        }
        if (status < 0 && status != AVERROR_EOF)
            qWarning().noquote() << "ViewCell: reading stopped early in" << entry.path;
        if (!stopping() && !state.ended) {
            avcodec_send_packet(decoder.get(), nullptr);
            drain();
        }
        if (!decodedAny && !stopping())
            qWarning().noquote() << "ViewCell: no picture decoded from" << entry.path;
    }

    if (!stopping() && !state.delivered && state.fallback) {
        DecodedFrame out;
        out.cameraMs = state.fallbackMs;
        out.positionMs = state.fallbackPositionMs;
        out.frame = videoFrame(state.fallback.get(), state.fallbackDecodedWidth,
                               m_yuvAccepted.load(), &state.sws);
        out.metadata = state.fallbackMetadata;
        queueFrame(std::move(out));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_wake();
}

}  // namespace viewcell
