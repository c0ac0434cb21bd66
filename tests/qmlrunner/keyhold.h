#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, KeyHold) that holds a
// key down on a window as a keyboard held by a finger does under X: one
// press, then after the repeat delay release/press pairs at the repeat rate,
// each pair with one server time, then the release. The pairs are marked as
// auto-repeat or, as Qt's X plug-in mostly delivers the X server's repeat,
// not. The events enter where the platform plug-in hands key events to Qt,
// so they take the whole path of real ones: shortcut map, then the focus
// item.
class KeyHold : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
    // Auto-repeated presses sent by the last hold.
    Q_PROPERTY(int repeats READ repeats NOTIFY holdingChanged)

public:
    explicit KeyHold(QObject *parent = nullptr);

    // Holds `key` (a Qt::Key) for `durationMs`; the repeats start after
    // `delayMs` and follow every `intervalMs`, marked auto-repeat when
    // `marked`. Returns at once; `holding` turns false after the release.
    Q_INVOKABLE void hold(QWindow *window, int key, int durationMs, int delayMs = 660, int intervalMs = 40,
                          bool marked = false);

    bool holding() const { return m_timer.isActive(); }
    int repeats() const { return m_repeats; }

signals:
    void holdingChanged();

private:
    void tick();
    ulong serverTime() const;
    void send(bool press, bool autoRepeat, ulong time);

    QPointer<QWindow> m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_key = 0;
    int m_duration = 0;
    int m_delay = 0;
    int m_interval = 0;
    int m_repeats = 0;
    bool m_marked = false;
};
