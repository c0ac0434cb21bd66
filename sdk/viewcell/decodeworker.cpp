#include "decodeworker.h"

#include "avframebuffer.h"
#include "frameedge.h"
#include "avpointers.h"
#include "recordingformat.h"

#include <QtDebug>

#include <algorithm>
#include <utility>
#include <vector>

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

// What a step back keeps of the frames it decoded before the one it shows.
constexpr double HistoryBytes = 64.0 * 1024 * 1024;
constexpr int MaxHistoryFrames = 48;

using clipscan::CodecPtr;
using clipscan::FramePtr;
using clipscan::PacketPtr;

}  // namespace

// Frames a step back decoded before the frame it showed, in play order, and
// the camera time of the frame that follows the last of them.
struct DecodeWorker::History
{
    std::mutex mutex;
    std::vector<std::pair<FramePtr, DecodedFrame>> frames;  // picture not yet converted
    std::vector<int> decodedWidths;
    qint64 nextMs = -1;
    SwsContext *sws = nullptr;

    ~History() { sws_freeContext(sws); }
};

// State of one play across the store's files.
struct DecodeWorker::Run
{
    PlaybackPlan plan;
    bool delivered = false;       // a frame of this play has been queued
    qint64 lastMs = 0;            // camera time of the last queued frame
    bool ended = false;           // a frame past the end was reached
    // The latest frames before the start: the last one for a start past the
    // last frame, and as many as a step back needs.
    struct Held
    {
        FramePtr frame;
        qint64 ms = 0;
        qint64 positionMs = 0;
        int decodedWidth = 0;
        MetadataPtr metadata;
    };
    std::deque<Held> before;
    SwsContext *sws = nullptr;

    ~Run() { sws_freeContext(sws); }
};

DecodeWorker::DecodeWorker(std::function<void()> wake)
    : m_wake(std::move(wake))
    , m_history(new History)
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

void DecodeWorker::clearHistory()
{
    std::lock_guard<std::mutex> lock(m_history->mutex);
    m_history->frames.clear();
    m_history->decodedWidths.clear();
    m_history->nextMs = -1;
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

bool DecodeWorker::frameBefore(qint64 cameraMs, DecodedFrame *frame)
{
    std::lock_guard<std::mutex> lock(m_history->mutex);
    auto &frames = m_history->frames;
    int index = -1;
    if (!frames.empty() && cameraMs == m_history->nextMs) {
        index = int(frames.size()) - 1;
    } else {
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i].second.cameraMs == cameraMs) {
                index = int(i) - 1;
                break;
            }
        }
    }
    if (index < 0)
        return false;
    *frame = frames[size_t(index)].second;
    frame->frame = videoFrame(frames[size_t(index)].first.get(), m_history->decodedWidths[size_t(index)],
                              m_yuvAccepted.load(), &m_history->sws);
    return frame->frame.isValid();
}

void DecodeWorker::run(PlaybackPlan plan)
{
    Run state;
    state.plan = std::move(plan);
    const QVector<StoreEntry> &entries = state.plan.entries;

    // Begin with the first file that reaches the start; a start past every
    // file still decodes the last one, whose final frame is then shown. A
    // step back begins with the last file that has a frame before the start,
    // which may be the one before a gap.
    const int framesBefore = std::max(0, state.plan.framesBefore);
    // A step back keeps more than it shows, for the steps that follow; how
    // many depends on the picture size (set with the first frame).
    size_t held = size_t(std::max(1, framesBefore));
    bool heldSized = framesBefore == 0;
    int first = 0;
    if (framesBefore > 0) {
        while (first < entries.size() - 1 && entries[first + 1].startMs < state.plan.startMs)
            ++first;
    } else {
        while (first < entries.size() - 1 && entries[first].endMs < state.plan.startMs)
            ++first;
    }

    // A step back hands what it decoded before the start to the history,
    // then queues the frames wanted: the last framesBefore of them.
    auto keepHistory = [&](qint64 nextMs) {
        std::lock_guard<std::mutex> lock(m_history->mutex);
        m_history->frames.clear();
        m_history->decodedWidths.clear();
        for (Run::Held &h : state.before) {
            DecodedFrame out;
            out.cameraMs = h.ms;
            out.positionMs = h.positionMs;
            out.metadata = h.metadata;
            m_history->frames.emplace_back(FramePtr(av_frame_clone(h.frame.get())), out);
            m_history->decodedWidths.push_back(h.decodedWidth);
        }
        m_history->nextMs = nextMs;
        while (state.before.size() > size_t(framesBefore))
            state.before.pop_front();
    };

    auto deliver = [&](Run::Held &h) {
        DecodedFrame out;
        out.cameraMs = h.ms;
        out.positionMs = h.positionMs;
        out.frame = videoFrame(h.frame.get(), h.decodedWidth, m_yuvAccepted.load(), &state.sws);
        out.metadata = h.metadata;
        out.startsStretch = !state.delivered;
        state.delivered = true;
        state.lastMs = h.ms;
        return queueFrame(std::move(out));
    };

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
        if (framesBefore > 0) {
            // The key frame before the frames wanted: at an assumed 10 fps
            // or more they lie within 100 ms each of the start.
            if (state.plan.startMs - 1 > entry.startMs)
                demuxer.seek(state.plan.startMs - 1 - qint64(framesBefore - 1) * 100);
        } else if (state.plan.startMs > entry.startMs) {
            demuxer.seek(state.plan.startMs);
        }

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
                    // Kept until the start is reached.
                    if (!state.before.empty() && ms <= state.before.back().ms)
                        state.before.clear();  // overlapping files: a new run of frames
                    if (!heldSized) {
                        const double bytes = double(frame->width) * frame->height * 1.5;
                        held = size_t(std::max<double>(
                            framesBefore, std::min<double>(MaxHistoryFrames, HistoryBytes / std::max(1.0, bytes))));
                        heldSized = true;
                    }
                    Run::Held h;
                    h.frame.reset(av_frame_clone(frame.get()));
                    h.ms = ms;
                    h.positionMs = ms - fileStartMs;
                    h.decodedWidth = decoder->coded_width;
                    h.metadata = metadata.at(ms, halfFrameMs);
                    state.before.push_back(std::move(h));
                    if (state.before.size() > held)
                        state.before.pop_front();
                } else if (ms > state.plan.endMs) {
                    state.ended = true;
                } else if (state.delivered && ms <= state.lastMs) {
                    // Overlapping files: camera time only moves forward.
                } else {
                    if (framesBefore > 0 && !state.delivered) {
                        // A step back: the frames before the start come first.
                        keepHistory(ms);
                        for (Run::Held &h : state.before) {
                            if (!deliver(h))
                                return;
                        }
                    }
                    state.before.clear();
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

    // Nothing at or after the start: the last frame before it (a step back
    // gets the frames it wanted, the last one with them).
    if (!stopping() && !state.delivered && !state.before.empty()) {
        if (framesBefore == 0)
            state.before.erase(state.before.begin(), state.before.end() - 1);
        else
            keepHistory(-1);
        for (Run::Held &h : state.before) {
            if (stopping() || !deliver(h))
                break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_wake();
}

}  // namespace viewcell
