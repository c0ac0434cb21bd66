#include "keyhold.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QEventLoop>
#include <QWindow>

// Where the platform plug-ins hand key events to Qt. QtGui exports it, but
// its header is not installed: the two members used here, as declared there.
class Q_GUI_EXPORT QWindowSystemInterface
{
public:
    static bool handleExtendedKeyEvent(QWindow *window, ulong timestamp, QEvent::Type type, int key,
                                       Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                                       quint32 nativeVirtualKey, quint32 nativeModifiers,
                                       const QString &text = QString(), bool autorep = false,
                                       ushort count = 1, bool tryShortcutOverride = true);
    static bool flushWindowSystemEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
};

namespace {

void registerKeyHold()
{
    qmlRegisterSingletonType<KeyHold>("Countproof.Testing", 1, 0, "KeyHold",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new KeyHold(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerKeyHold)

KeyHold::KeyHold(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KeyHold::tick);
}

void KeyHold::hold(QWindow *window, int key, int durationMs, int delayMs, int intervalMs, bool marked)
{
    if (!window || m_timer.isActive())
        return;
    m_window = window;
    m_key = key;
    m_duration = durationMs;
    m_delay = delayMs;
    m_interval = qMax(1, intervalMs);
    m_repeats = 0;
    m_marked = marked;
    m_clock.start();
    send(true, false, serverTime());
    m_timer.start(5);
    emit holdingChanged();
}

void KeyHold::tick()
{
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= m_duration || !m_window) {
        m_timer.stop();
        send(false, false, serverTime());
        emit holdingChanged();
        return;
    }
    // The repeats due by now: the first at the delay, then one per interval.
    while (elapsed >= m_delay && m_repeats <= (elapsed - m_delay) / m_interval) {
        // One server time for the pair, as X stamps its repeats.
        const ulong time = serverTime();
        send(false, m_marked, time);
        send(true, m_marked, time);
        ++m_repeats;
    }
}

ulong KeyHold::serverTime() const
{
    // Any clock that only goes forward; never 0, which means "no time".
    return 100000 + ulong(m_clock.elapsed());
}

void KeyHold::send(bool press, bool autoRepeat, ulong time)
{
    if (!m_window)
        return;
    QWindowSystemInterface::handleExtendedKeyEvent(m_window, time, press ? QEvent::KeyPress : QEvent::KeyRelease,
                                                   m_key, Qt::NoModifier, 0, 0, 0, QString(), autoRepeat);
    // Delivered now, in order, as the plug-in's events are.
    QWindowSystemInterface::flushWindowSystemEvents();
}
