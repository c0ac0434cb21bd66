#include "viewcell.h"

#include "elementtree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVideoSurfaceFormat>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace viewcell {

namespace {

// A frame further ahead of the play clock than this starts a new stretch of
// recording (the next file after a gap): it is shown at once instead of
// after the gap's length of waiting.
constexpr qint64 GapMs = StretchGapMs;
// Presentation rate limit (about 60 per second). At high speed frames are
// skipped rather than presented and signalled faster than anyone can watch.
constexpr double MinPresentIntervalMs = 15.0;
// A picture this far (wall time) behind the clock means decoding cannot
// keep up: the clock is pulled back to it, so that the play goes on at the
// pace the machine affords instead of running away from the picture (and
// rushing to catch up once decoding is quick again).
constexpr double MaxLagMs = 100.0;
// Steps back that add up before a frame shows; more are dropped (a held key
// repeats faster than a frame can be decoded from its key frame).
constexpr int MaxBackSteps = 8;

}  // namespace

ViewCell::ViewCell(QObject *parent)
    : QObject(parent)
    , m_worker([this] {
        // Called on the decoding thread; one queued wake-up at a time.
        if (!m_wakePending.exchange(true)) {
            QMetaObject::invokeMethod(this, [this] {
                m_wakePending = false;
                onFramesReady();
            }, Qt::QueuedConnection);
        }
    })
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ViewCell::advance);
}

ViewCell::~ViewCell()
{
    m_worker.stop();
    if (m_surface && m_surface->isActive())
        m_surface->stop();
}

void ViewCell::setCameraID(const QString &id)
{
    if (id == m_cameraID)
        return;
    m_cameraID = id;
    emit cameraIDChanged();
}

void ViewCell::setRelayPath(const QString &path)
{
    if (path == m_relayPath)
        return;
    m_relayPath = path;
    m_worker.clearHistory();
    emit relayPathChanged();
}

void ViewCell::setStartTimestamp(double ms)
{
    if (ms == m_startTimestamp)
        return;
    m_startTimestamp = ms;
    emit startTimestampChanged();
}

void ViewCell::setEndTimestamp(double ms)
{
    if (ms == m_endTimestamp)
        return;
    m_endTimestamp = ms;
    emit endTimestampChanged();
}

void ViewCell::setPlayspeed(double level)
{
    if (level == m_playspeed || !std::isfinite(level))
        return;
    const bool anchored = m_playState == Playing && !m_needAnchor;
    const double now = nowMs();
    const qint64 position = anchored ? dueCameraMs(now) : 0;
    m_playspeed = level;
    if (anchored)  // keep the play position continuous across the change of pace
        setAnchor(position, now);
    emit playspeedChanged();
    if (m_playState == Playing)
        advance();
}

void ViewCell::setIsLocalTime(bool local)
{
    if (local == m_isLocalTime)
        return;
    m_isLocalTime = local;
    emit isLocalTimeChanged();
}

void ViewCell::setJsonRulesResponse(const QString &text)
{
    if (text == m_jsonRulesResponse)
        return;
    m_jsonRulesResponse = text;
    emit jsonRulesResponseChanged();

    const QByteArray bytes = text.trimmed().toUtf8();
    QVariantMap rules;
    QVariantMap jsonRules;
    if (bytes.startsWith('<')) {
        rules = elementTree(bytes);
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject())
            jsonRules = doc.object().toVariantMap();
        else if (!bytes.isEmpty())
            qWarning() << "ViewCell: the rules are neither a JSON object nor XML";
    }
    if (rules != m_rules) {
        m_rules = rules;
        emit rulesChanged();
    }
    // Always signalled: the overlay rebuilds its shapes from whichever of the
    // two forms changed last.
    m_jsonRules = jsonRules;
    emit jsonRulesChanged();
}

void ViewCell::Play()
{
    if (m_playState == Playing)
        return;
    if (m_playState == Stopped)
        startPlay();
    else
        resumeAfterHistory();
    m_stepPending = false;
    m_needAnchor = true;
    m_worker.setClock(PlayClock());
    setPlayState(Playing);
    // Frames are presented from the event loop, never inside Play() itself:
    // the caller may pause and step right after it (to show the frame at the
    // start), and handlers of the play state run in here while the decoder
    // already queues frames. A frame presented here would make the step show
    // the second one.
    m_timer.start(0);
}

void ViewCell::Pause()
{
    if (m_playState != Playing)
        return;
    m_timer.stop();
    m_worker.setClock(PlayClock());
    setPlayState(Paused);
}

void ViewCell::Stop()
{
    m_timer.stop();
    m_stepPending = false;
    m_backSteps = 0;
    m_resumeAfter = false;
    m_worker.stop();
    m_worker.clearHistory();
    setPlayState(Stopped);
}

void ViewCell::NextFrame()
{
    if (m_playState == Stopped)
        startPlay();
    else
        resumeAfterHistory();
    m_timer.stop();
    m_worker.setClock(PlayClock());
    m_stepPending = true;
    setPlayState(Paused);
    step();
}

void ViewCell::PreviousFrame()
{
    // The frame before may be one a step back decoded already.
    DecodedFrame kept;
    if (m_backSteps == 0 && m_playState != Stopped && m_worker.frameBefore(m_cameraTime, &kept)) {
        m_timer.stop();
        m_stepPending = false;
        m_resumeAfter = true;
        m_resumeAfterMs = kept.cameraMs;
        setPlayState(Paused);
        present(std::move(kept));
        return;
    }
    // Steps back while one is under way count from the same frame.
    const qint64 from = m_backSteps > 0 ? m_backFromMs : m_cameraTime;
    const int steps = std::min(m_backSteps + 1, MaxBackSteps);
    m_timer.stop();
    startPlay(steps, from);
    m_worker.setClock(PlayClock());
    m_backSteps = steps;
    m_backFromMs = from;
    m_stepPending = true;
    m_needAnchor = true;
    setPlayState(Paused);
    step();
}

void ViewCell::setVideoSurface(QAbstractVideoSurface *surface)
{
    if (surface == m_surface)
        return;
    if (m_surface && m_surface->isActive())
        m_surface->stop();
    m_surface = surface;
    m_surfaceWarned = false;
    // Without a surface nothing is drawn, so the cheapest form will do.
    m_worker.setYuvAccepted(
        !surface
        || surface->supportedPixelFormats(QAbstractVideoBuffer::NoHandle)
               .contains(QVideoFrame::Format_YUV420P));
    if (m_lastFrame.isValid())
        presentToSurface(m_lastFrame);
}

void ViewCell::resumeAfterHistory()
{
    if (!m_resumeAfter)
        return;
    // The first frame after the one shown, as a step back would go on.
    startPlay(0, m_resumeAfterMs + 1);
}

void ViewCell::startPlay(int framesBefore, qint64 fromMs)
{
    m_backSteps = 0;
    m_resumeAfter = false;
    PlaybackPlan plan;
    plan.entries = readRecordingStore(m_relayPath);
    if (plan.entries.isEmpty())
        qWarning().noquote() << "ViewCell: no recordings listed under" << m_relayPath;
    plan.startMs = fromMs != FromStart ? fromMs : qint64(std::floor(m_startTimestamp));
    plan.framesBefore = framesBefore;
    if (m_endTimestamp > 0)
        plan.endMs = qint64(std::floor(m_endTimestamp));
    m_worker.start(std::move(plan));
}

void ViewCell::setPlayState(PlayState state)
{
    if (state == m_playState)
        return;
    m_playState = state;
    emit playStateChanged();
}

void ViewCell::onFramesReady()
{
    if (m_playState == Playing)
        advance();
    else if (m_playState == Paused && m_stepPending)
        step();
}

double ViewCell::nowMs() const
{
    return monotonicMs();
}

double ViewCell::speedFactor() const
{
    return std::pow(2.0, std::max(-4.0, std::min(4.0, m_playspeed)));
}

qint64 ViewCell::dueCameraMs(double now) const
{
    return m_anchorCameraMs + qint64(std::floor((now - m_anchorWallMs) * speedFactor()));
}

void ViewCell::setAnchor(qint64 cameraMs, double wallMs)
{
    m_anchorCameraMs = cameraMs;
    m_anchorWallMs = wallMs;
    PlayClock clock;
    clock.running = true;
    clock.anchorCameraMs = cameraMs;
    clock.anchorWallMs = wallMs;
    clock.speed = speedFactor();
    m_worker.setClock(clock);
}

void ViewCell::advance()
{
    m_timer.stop();
    if (m_playState != Playing)
        return;
    qint64 head = 0;
    if (!m_worker.peek(&head)) {
        if (m_worker.atEnd())
            finish();
        return;  // the next decoded frame wakes us
    }
    double now = nowMs();
    const double earliest = m_lastPresentWallMs + MinPresentIntervalMs;
    if (m_needAnchor || head - dueCameraMs(now) > GapMs) {
        // The head frame (first of the play, or first after a gap) becomes
        // due as soon as a frame may be presented again.
        setAnchor(head, std::max(now, earliest));
        m_needAnchor = false;
    } else {
        qint64 newest = head;
        m_worker.peekNewest(&newest);
        if (double(dueCameraMs(now) - newest) / speedFactor() > MaxLagMs)
            setAnchor(newest, now);
    }
    if (now < earliest) {
        m_timer.start(int(std::ceil(earliest - now)));
        return;
    }

    // Present the latest frame that is due; earlier due ones are dropped,
    // except the first frame of a stretch (after a gap), which is shown
    // before any later one. The newest frame there is stays queued until it
    // is due, so the last one of a play is always shown.
    const qint64 due = dueCameraMs(now);
    DecodedFrame frame;
    bool haveFrame = false;
    while (!(haveFrame && frame.startsStretch) && m_worker.peek(&head) && head <= due) {
        // The decoder may have superseded the queue since the peek.
        if (m_worker.take(&frame))
            haveFrame = true;
    }
    if (haveFrame)
        present(std::move(frame));
    if (m_playState != Playing)
        return;  // a handler of the frame signal paused or stopped the play

    if (m_worker.peek(&head)) {
        now = nowMs();
        const double wait = head - dueCameraMs(now) > GapMs
                                ? 0.0
                                : (double(head - m_anchorCameraMs) / speedFactor() + m_anchorWallMs) - now;
        const double minWait = MinPresentIntervalMs - (now - m_lastPresentWallMs);
        m_timer.start(int(std::ceil(std::max({0.0, wait, minWait}))));
    } else if (m_worker.atEnd()) {
        finish();
    }
}

void ViewCell::step()
{
    DecodedFrame frame;
    if (m_worker.take(&frame)) {
        m_stepPending = false;
        present(std::move(frame));
    } else if (m_worker.atEnd()) {
        finish();
    }
}

void ViewCell::finish()
{
    m_timer.stop();
    m_stepPending = false;
    m_worker.stop();
    setPlayState(Stopped);
}

void ViewCell::present(DecodedFrame &&frame)
{
    m_backSteps = 0;
    m_lastPresentWallMs = nowMs();
    m_lastFrame = frame.frame;
    if (frame.cameraMs != m_cameraTime) {
        m_cameraTime = frame.cameraMs;
        emit cameraTimeChanged();
    }
    if (frame.metadata != m_sample) {
        m_sample = frame.metadata;
        const QVariantMap json = m_sample ? m_sample->json : QVariantMap();
        const QVariantMap element = m_sample ? m_sample->element : QVariantMap();
        m_metj = json;
        emit metjChanged();
        if (element != m_metadata || !element.isEmpty()) {
            m_metadata = element;
            emit metadataChanged();
        }
    }
    const QSizeF size = frame.frame.isValid() ? QSizeF(frame.frame.size()) : m_resolution;
    if (size != m_resolution) {
        m_resolution = size;
        emit resolutionChanged();
    }
    presentToSurface(frame.frame);
    emit oneFramePresented(double(frame.cameraMs), double(frame.cameraMs),
                           double(frame.positionMs));
}

void ViewCell::presentToSurface(const QVideoFrame &frame)
{
    if (!m_surface || !frame.isValid())
        return;
    const QVideoSurfaceFormat &current = m_surface->surfaceFormat();
    if (m_surface->isActive()
        && (current.frameSize() != frame.size() || current.pixelFormat() != frame.pixelFormat())) {
        m_surface->stop();
    }
    if (!m_surface->isActive()
        && !m_surface->start(QVideoSurfaceFormat(frame.size(), frame.pixelFormat()))) {
        if (!m_surfaceWarned)
            qWarning() << "ViewCell: the video surface refuses" << frame.pixelFormat() << frame.size();
        m_surfaceWarned = true;
        return;
    }
    m_surface->present(frame);
}

}  // namespace viewcell
