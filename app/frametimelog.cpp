/*
 * Writes per-frame timings to the file named by COUNTPROOF_FRAME_LOG. One Log, owned by the
 * caller, is connected to each current top-level Qt Quick window. Direct connections run the
 * lambdas on the emitting thread. swapped writes under a mutex because every window shares the
 * file.
 */
#include "frametimelog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QQuickWindow>
#include <QTextStream>
#include <QtDebug>

namespace {

// Shared by the windows' signals, which the threaded render loop emits on
// its render thread.
class Log : public QObject
{
public:
    explicit Log(QObject *owner, const QString &path)
        : QObject(owner), m_file(path)
    {
        m_clock.start();
    }

    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text); }

    void attach(QQuickWindow *window)
    {
        // Each window's timestamps live in its own heap Frame, deleted with the window, so the
        // previous swap is tracked per window.
        auto *frame = new Frame;
        connect(window, &QObject::destroyed, this, [frame] { delete frame; });
        connect(window, &QQuickWindow::beforeSynchronizing, this,
                [this, frame] { frame->start = m_clock.nsecsElapsed(); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this,
                [this, frame] { swapped(frame); }, Qt::DirectConnection);
    }

private:
    struct Frame
    {
        qint64 start = -1;
        qint64 lastSwap = -1;
    };

    void swapped(Frame *frame)
    {
        const qint64 now = m_clock.nsecsElapsed();
        QMutexLocker lock(&m_mutex);
        QTextStream out(&m_file);
        // Nanoseconds divided by 1e6 are printed as milliseconds with three decimals, so
        // 2500000000 ns prints 2500.000. A '-' means there was no earlier swap or no
        // synchronisation start.
        out << QString::number(now / 1e6, 'f', 3) << ' '
            << (frame->lastSwap < 0 ? QStringLiteral("-") : QString::number((now - frame->lastSwap) / 1e6, 'f', 3))
            << ' '
            << (frame->start < 0 ? QStringLiteral("-") : QString::number((now - frame->start) / 1e6, 'f', 3))
            << '\n';
        out.flush();
        frame->lastSwap = now;
        // After this reset, a swap that no new beforeSynchronizing preceded prints '-' rather than
        // a stale span.
        frame->start = -1;
    }

    QFile m_file;
    QElapsedTimer m_clock;
    QMutex m_mutex;
};

} // namespace

void FrameTimeLog::attachIfRequested(QObject *owner)
{
    const QString path = qEnvironmentVariable("COUNTPROOF_FRAME_LOG");
    if (path.isEmpty())
        return;
    auto *log = new Log(owner, path);
    if (!log->open()) {
        qWarning() << "Frame log not written: cannot open" << path;
        delete log;
        return;
    }
    // Only windows that exist now are timed.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
            log->attach(quickWindow);
    }
}
