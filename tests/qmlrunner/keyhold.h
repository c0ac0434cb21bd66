#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, KeyHold) that holds a
// key down on a window as a keyboard held by a finger does: one press, then
// after the repeat delay auto-repeated release/press pairs at the repeat
// rate (as X delivers them, each marked auto-repeat), then the release. The
// events enter where the platform plug-in hands key events to Qt, so they
// take the whole path of real ones: shortcut map, then the focus item.
class KeyHold : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
    // Auto-repeated presses sent by the last hold.
    Q_PROPERTY(int repeats READ repeats NOTIFY holdingChanged)

public:
    explicit KeyHold(QObject *parent = nullptr);

    // Holds `key` (a Qt::Key) for `durationMs`; the repeats start after
    // `delayMs` and follow every `intervalMs`. Returns at once; `holding`
    // turns false after the release.
    Q_INVOKABLE void hold(QWindow *window, int key, int durationMs, int delayMs = 660, int intervalMs = 40);

    bool holding() const { return m_timer.isActive(); }
    int repeats() const { return m_repeats; }

signals:
    void holdingChanged();

private:
    void tick();
    void send(bool press, bool autoRepeat);

    QPointer<QWindow> m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_key = 0;
    int m_duration = 0;
    int m_delay = 0;
    int m_interval = 0;
    int m_repeats = 0;
};
