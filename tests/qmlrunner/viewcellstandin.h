#pragma once

#include <QObject>
#include <QVariantList>

// Test-only stand-in for the playback cell (module Countproof.Testing 1.0,
// type ViewCellStandIn). Native because the cell's methods start with an
// upper-case letter, which a QML document cannot declare. It records the
// calls it gets, in order, and the start instant that each Play() uses; its
// play state follows the calls as the real cell's does. The test plays the
// cell's own part: presenting frames and stopping at the end.
class ViewCellStandIn : public QObject
{
    Q_OBJECT
    // Bound to StoreProvider.videoPlayTimestamp, as on the real cell.
    Q_PROPERTY(double startTimestamp MEMBER m_startTimestamp NOTIFY startTimestampChanged)
    Q_PROPERTY(double cameraTime READ cameraTime NOTIFY cameraTimeChanged)
    // 0 playing, 1 stopped, 2 paused.
    Q_PROPERTY(int playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(QVariantList playStarts READ playStarts NOTIFY callsChanged)

public:
    explicit ViewCellStandIn(QObject *parent = nullptr);

    double cameraTime() const { return m_cameraTime; }
    int playState() const { return m_playState; }
    // Lists, not QStringList: QML reads a copy, not a live view of the cell.
    QVariantList calls() const { return m_calls; }
    QVariantList playStarts() const { return m_playStarts; }

    Q_INVOKABLE void Play();
    Q_INVOKABLE void Pause();
    Q_INVOKABLE void Stop();
    Q_INVOKABLE void NextFrame();
    Q_INVOKABLE void PreviousFrame();

    Q_INVOKABLE void clearCalls();
    // A frame at `timestamp` reaches the screen.
    Q_INVOKABLE void present(double timestamp);
    // The cell plays up to `timestamp` and stops there by itself.
    Q_INVOKABLE void stopByItselfAt(double timestamp);

signals:
    void oneFramePresented(double cameraTime, double recordingTime, double streamingTime);
    void playStateChanged();
    void startTimestampChanged();
    void cameraTimeChanged();
    void callsChanged();

private:
    void record(const QString &call);
    void setPlayState(int state);

    double m_startTimestamp = 0;
    double m_cameraTime = 0;
    int m_playState = 1;
    QVariantList m_calls;
    QVariantList m_playStarts;
};
