// Decoding thread of the playback cell: walks the store's files in camera-time
// order, decodes their video with libavcodec and queues the frames, each with
// its exact camera time and the metadata sample of that frame.
#pragma once

#include "metadatatrack.h"
#include "recordingstore.h"

#include <QVariantMap>
#include <QVector>
#include <QVideoFrame>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace viewcell {

// A frame further than this (camera time) from the one before it starts a
// new stretch of recording: the next file after a gap.
constexpr qint64 StretchGapMs = 1000;

struct DecodedFrame
{
    qint64 cameraMs = 0;
    qint64 positionMs = 0;  // time since the first sample of its file
    QVideoFrame frame;
    MetadataPtr metadata;   // the frame's sample (MetadataTrack::at); null when none
    bool startsStretch = false;  // first of the play, or first after a gap
};

// Milliseconds of a monotonic clock shared by the presenter and the decoder.
inline double monotonicMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The presenter's play clock: camera time as a function of wall time. A
// frame whose camera time the clock has passed is late.
struct PlayClock
{
    bool running = false;  // false while paused, stepping or not yet anchored
    qint64 anchorCameraMs = 0;
    double anchorWallMs = 0;
    double speed = 1;

    qint64 cameraMsAt(double wallMs) const
    {
        return anchorCameraMs + qint64(std::floor((wallMs - anchorWallMs) * speed));
    }
};

struct PlaybackPlan
{
    QVector<StoreEntry> entries;  // in camera-time order
    qint64 startMs = 0;           // first frame shown: the first at or after this
    qint64 endMs = std::numeric_limits<qint64>::max();  // frames after this end the play
    // When above 0, the play begins that many frames before the first frame
    // at or after startMs (as many as there are): a step back. Decoding
    // starts at the key frame before them.
    int framesBefore = 0;
};

class DecodeWorker
{
public:
    // wake is called from the decoding thread when a frame was queued or the
    // play reached its end; it must be cheap and thread-safe.
    explicit DecodeWorker(std::function<void()> wake);
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker &) = delete;
    DecodeWorker &operator=(const DecodeWorker &) = delete;

    // Ends any running play and starts a new one.
    void start(PlaybackPlan plan);
    // Ends the running play and drops the queued frames.
    void stop();

    // Consumer side (one thread).
    bool peek(qint64 *cameraMs) const;
    // Camera time of the newest queued frame.
    bool peekNewest(qint64 *cameraMs) const;
    bool take(DecodedFrame *frame);
    // True when the play has ended and every queued frame was taken.
    bool atEnd() const;
    // The clock that frames are presented by. A decoded frame that is late
    // by it supersedes the late frames still queued (the presenter would
    // only skip them), except the first frame of a stretch, which is always
    // shown; the newest frame is always queued, so the presenter has a
    // picture whenever one has been decoded, and the last frame of a play is
    // never lost.
    void setClock(const PlayClock &clock);
    // Whether planar YUV 4:2:0 frames may be handed out as they are decoded;
    // otherwise frames are converted to 32-bit RGB.
    void setYuvAccepted(bool accepted);

    // A step back keeps the frames it decoded before the frame it showed (as
    // many as a few dozen MB hold), so that the next steps back show them at
    // once. The frame just before the one at cameraMs, if kept; false when
    // the next step back must decode.
    bool frameBefore(qint64 cameraMs, DecodedFrame *frame);
    void clearHistory();

    quint64 framesDecoded() const { return m_decoded.load(); }
    quint64 framesDropped() const { return m_dropped.load(); }

private:
    struct Run;
    struct History;
    void run(PlaybackPlan plan);
    bool queueFrame(DecodedFrame &&frame);
    // Whether the clock has passed cameraMs; *fastPlay tells whether it runs
    // faster than real time.
    bool isLate(qint64 cameraMs, bool *fastPlay = nullptr) const;
    bool stopping() const { return m_stop.load(std::memory_order_relaxed); }

    std::function<void()> m_wake;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_space;
    std::deque<DecodedFrame> m_queue;
    bool m_finished = true;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_clockMutex;
    PlayClock m_clock;
    std::atomic<bool> m_yuvAccepted{true};
    std::unique_ptr<History> m_history;
    std::atomic<quint64> m_decoded{0};
    std::atomic<quint64> m_dropped{0};
};

}  // namespace viewcell
