#include "keyhold.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QWindow>

// Qt's own entry for key events of the window system (what QTest uses for
// windows); exported by QtGui without a public header.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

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

void KeyHold::hold(QWindow *window, int key, int durationMs, int delayMs, int intervalMs)
{
    if (!window || m_timer.isActive())
        return;
    m_window = window;
    m_key = key;
    m_duration = durationMs;
    m_delay = delayMs;
    m_interval = qMax(1, intervalMs);
    m_repeats = 0;
    send(true, false);
    m_clock.start();
    m_timer.start(5);
    emit holdingChanged();
}

void KeyHold::tick()
{
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= m_duration || !m_window) {
        m_timer.stop();
        send(false, false);
        emit holdingChanged();
        return;
    }
    // The repeats due by now: the first at the delay, then one per interval.
    while (elapsed >= m_delay && m_repeats <= (elapsed - m_delay) / m_interval) {
        send(false, true);
        send(true, true);
        ++m_repeats;
    }
}

void KeyHold::send(bool press, bool autoRepeat)
{
    if (!m_window)
        return;
    qt_handleKeyEvent(m_window, press ? QEvent::KeyPress : QEvent::KeyRelease, m_key, Qt::NoModifier,
                      QString(), autoRepeat);
}
