// ViewCell plays the recording store: the files listed by the day databases
// under relayPath, in camera-time order from startTimestamp to endTimestamp,
// gaps between files left out. A worker thread decodes; frames are presented
// here, on the thread the cell lives on, paced by camera time at a speed of
// 2^playspeed. Frames that the play clock has passed are dropped only when
// a newer one is ready; when decoding cannot keep up, the clock waits for the
// picture, so the play moves on at the pace the machine affords and the last
// frame is always shown. Every presented frame carries its exact camera time.
//
// It is the source of a QtMultimedia VideoOutput (the videoSurface property)
// and works the same without one.
#pragma once

#include "decodeworker.h"

#include <QAbstractVideoSurface>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <limits>

namespace viewcell {

class ViewCell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cameraID READ cameraID WRITE setCameraID NOTIFY cameraIDChanged)
    Q_PROPERTY(QString relayPath READ relayPath WRITE setRelayPath NOTIFY relayPathChanged)
    Q_PROPERTY(double startTimestamp READ startTimestamp WRITE setStartTimestamp NOTIFY startTimestampChanged)
    Q_PROPERTY(double endTimestamp READ endTimestamp WRITE setEndTimestamp NOTIFY endTimestampChanged)
    Q_PROPERTY(double playspeed READ playspeed WRITE setPlayspeed NOTIFY playspeedChanged)
    Q_PROPERTY(bool isLocalTime READ isLocalTime WRITE setIsLocalTime NOTIFY isLocalTimeChanged)
    Q_PROPERTY(QString jsonRulesResponse READ jsonRulesResponse WRITE setJsonRulesResponse NOTIFY jsonRulesResponseChanged)

    Q_PROPERTY(double cameraTime READ cameraTime NOTIFY cameraTimeChanged)
    Q_PROPERTY(int playState READ playState NOTIFY playStateChanged)

    Q_PROPERTY(QVariantMap rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(QVariantMap jsonRules READ jsonRules NOTIFY jsonRulesChanged)
    Q_PROPERTY(QVariantMap metadata READ metadata NOTIFY metadataChanged)
    Q_PROPERTY(QVariantMap metj READ metj NOTIFY metjChanged)
    Q_PROPERTY(QVariantList motionDetectionAlerts READ motionDetectionAlerts NOTIFY motionDetectionAlertsChanged)
    Q_PROPERTY(bool isStereoCamera READ isStereoCamera NOTIFY isStereoCameraChanged)
    Q_PROPERTY(QSizeF resolution READ resolution NOTIFY resolutionChanged)
    Q_PROPERTY(QVariantMap stereoCameraInfo READ stereoCameraInfo NOTIFY stereoCameraInfoChanged)

    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface)

public:
    enum PlayState { Playing = 0, Stopped = 1, Paused = 2 };
    Q_ENUM(PlayState)

    explicit ViewCell(QObject *parent = nullptr);
    ~ViewCell() override;

    // Starts a play from startTimestamp when stopped; resumes when paused.
    Q_INVOKABLE void Play();
    Q_INVOKABLE void Pause();
    // Ends the play; the next Play() starts over from startTimestamp.
    Q_INVOKABLE void Stop();
    // Pauses and shows the next frame (the first of a new play when stopped).
    Q_INVOKABLE void NextFrame();
    // Pauses and shows the frame before the one shown (the one before a gap
    // where the shown one begins a file), decoded from the key frame before
    // it; play and steps go on from there. Steps made before the frame shows
    // add up. At the first frame it shows that frame again.
    Q_INVOKABLE void PreviousFrame();

    QString cameraID() const { return m_cameraID; }
    void setCameraID(const QString &id);
    QString relayPath() const { return m_relayPath; }
    void setRelayPath(const QString &path);
    double startTimestamp() const { return m_startTimestamp; }
    void setStartTimestamp(double ms);
    double endTimestamp() const { return m_endTimestamp; }
    void setEndTimestamp(double ms);
    double playspeed() const { return m_playspeed; }
    void setPlayspeed(double level);
    bool isLocalTime() const { return m_isLocalTime; }
    void setIsLocalTime(bool local);
    QString jsonRulesResponse() const { return m_jsonRulesResponse; }
    void setJsonRulesResponse(const QString &text);

    double cameraTime() const { return double(m_cameraTime); }
    int playState() const { return m_playState; }

    QVariantMap rules() const { return m_rules; }
    QVariantMap jsonRules() const { return m_jsonRules; }
    QVariantMap metadata() const { return m_metadata; }
    QVariantMap metj() const { return m_metj; }
    QVariantList motionDetectionAlerts() const { return QVariantList(); }
    bool isStereoCamera() const { return false; }
    QSizeF resolution() const { return m_resolution; }
    QVariantMap stereoCameraInfo() const { return QVariantMap(); }

    // Frames decoded, and decoded frames dropped unseen, since the cell was
    // made (for measurements).
    quint64 framesDecoded() const { return m_worker.framesDecoded(); }
    quint64 framesDropped() const { return m_worker.framesDropped(); }

    QAbstractVideoSurface *videoSurface() const { return m_surface; }
    void setVideoSurface(QAbstractVideoSurface *surface);

signals:
    void cameraIDChanged();
    void relayPathChanged();
    void startTimestampChanged();
    void endTimestampChanged();
    void playspeedChanged();
    void isLocalTimeChanged();
    void jsonRulesResponseChanged();
    void cameraTimeChanged();
    void playStateChanged();
    void rulesChanged();
    void jsonRulesChanged();
    void metadataChanged();
    void metjChanged();
    void motionDetectionAlertsChanged();
    void isStereoCameraChanged();
    void resolutionChanged();
    void stereoCameraInfoChanged();
    // After each presented frame: its camera time, record time (the same in
    // this store) and position within its file, all in ms.
    void oneFramePresented(double cameraTime, double recordingTime, double streamingTime);

private:
    // From startTimestamp, or from fromMs when given (a step back: framesBefore
    // frames before it).
    static constexpr qint64 FromStart = std::numeric_limits<qint64>::min();
    void startPlay(int framesBefore = 0, qint64 fromMs = FromStart);
    // Restarts decoding after the frame shown from the history, if one was.
    void resumeAfterHistory();
    void setPlayState(PlayState state);
    void onFramesReady();
    void advance();
    void step();
    void finish();
    void present(DecodedFrame &&frame);
    void presentToSurface(const QVideoFrame &frame);
    double nowMs() const;
    double speedFactor() const;
    qint64 dueCameraMs(double now) const;
    // Moves the play clock (camera time cameraMs at wall time wallMs) and
    // hands it to the decoder.
    void setAnchor(qint64 cameraMs, double wallMs);

    DecodeWorker m_worker;
    std::atomic<bool> m_wakePending{false};
    QTimer m_timer;

    QString m_cameraID;
    QString m_relayPath;
    double m_startTimestamp = 0;
    double m_endTimestamp = 0;
    double m_playspeed = 0;
    bool m_isLocalTime = false;
    QString m_jsonRulesResponse;

    PlayState m_playState = Stopped;
    qint64 m_cameraTime = 0;
    bool m_stepPending = false;
    // A step back under way: the frame it steps back from, and how many
    // frames back it goes.
    int m_backSteps = 0;
    qint64 m_backFromMs = 0;
    // A step back shown from the decoder's history: the decoder still
    // stands where it was, so play and forward steps first restart it after
    // this frame.
    bool m_resumeAfter = false;
    qint64 m_resumeAfterMs = 0;
    bool m_needAnchor = true;
    qint64 m_anchorCameraMs = 0;
    double m_anchorWallMs = 0;
    double m_lastPresentWallMs = -1e9;

    QVariantMap m_rules;
    QVariantMap m_jsonRules;
    QVariantMap m_metadata;
    QVariantMap m_metj;
    MetadataPtr m_sample;
    QSizeF m_resolution;

    QPointer<QAbstractVideoSurface> m_surface;
    QVideoFrame m_lastFrame;
    bool m_surfaceWarned = false;
};

}  // namespace viewcell
