#pragma once

#include "countingtimeline.h"

#include <QFuture>
#include <QFutureInterface>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <functional>
#include <memory>

class RecordingStoreFolder;

// QML singleton `VideoImporter` (Tallyscope.system 1.0): turns camera
// recordings into import records. Each file is read on the importer's own
// thread pool, never Qt's global one: Qt converts and scales images for the
// window on the global pool and waits for it, so jobs there would freeze the
// window. Afterwards the recording store that the playback component plays
// is rewritten to list exactly the imported files, unless a file failed: a
// refused batch leaves the store as it was. Only the newest import runs: a
// new one cancels the others, and a canceled import writes nothing.
class VideoImporter : public QObject
{
    Q_OBJECT
    // Why the last import's recording store could not be written, naming
    // what failed ("" when it was written): a failure of ours, not of the
    // user's files.
    Q_PROPERTY(QString storeError READ storeError NOTIFY storeErrorChanged)

public:
    // One per imported file. Start and end are whole seconds since the epoch
    // plus a millisecond part; inside `timelines` every time is milliseconds.
    struct Reply
    {
        bool error = false;
        qint64 startTimestamp = 0;
        qint64 endTimestamp = 0;
        QString fileName;
        QString jsonRules;
        qint32 startMilliSecond = 0;
        qint32 endMilliSecond = 0;
        qint32 timeZoneOffset = 0;
        qint32 dayLightSaving = 0;
        QString relayPath;
        Timelines timelines;
        // Set when the file was imported only in part (a fragmented
        // recording cut short): what was kept, for the log and the user.
        QString warning;
        // Why `error` is set, in the user's words ("cut short", ...).
        QString failure;
        // Set on a recording left out of its batch: the file name of the
        // recording of the same camera, earlier in the batch, whose time
        // range it overlaps.
        QString overlapsWith;
    };

    explicit VideoImporter(QObject *parent = nullptr);
    // Cancels every running import and waits only for the jobs already
    // reading, which stop at their next packet.
    ~VideoImporter() override;

    // The recording store: "recording" in this program's private folder in
    // the temporary-files location, removed with the importer.
    QString recordingPath() const { return m_recordingPath; }

    QString storeError() const { return m_storeError; }

    // The per-file job: reads one recording through the media reader. Touches
    // nothing but its own reader, so any number may run at once. Stops with
    // `error` as soon as `canceled` (when given) answers true.
    static Reply processVideoFile(const QString &path,
                                  const std::function<bool()> &canceled = {});

    // The pool that the jobs run on; as many threads as Qt's global pool has.
    QThreadPool *threadPool() { return &m_pool; }

public slots:
    // One file; reading and index writing run together as one pool task.
    QFuture<VideoImporter::Reply> import(const QString &media);

    // One result per file, in list order. Progress runs from 0 to the number
    // of files as jobs end; the future finishes only after the recording
    // store has been written on the calling thread (or, when a record has
    // `error`, left untouched). A recording whose time range overlaps one of
    // the same camera earlier in the list is left out of the store and comes
    // back with `overlapsWith`. Cancels every import still running.
    QFuture<VideoImporter::Reply> importVideoFiles(const QStringList &mediaList);

    // Cancels every running import: jobs not started are dropped, running
    // ones stop at their next packet, the store is not touched, and each
    // future finishes canceled without results.
    void cancelImports();

    // "hh:mm:ss" and the system locale's short date of a local instant (ms).
    QString formatDateTime(qint64 timestamp);
    // The same text for the instant as a clock `offsetSeconds` east of UTC
    // shows it (the camera's own zone).
    QString formatDateTimeAt(qint64 timestamp, int offsetSeconds);

signals:
    void storeErrorChanged();

private:
    void setStoreError(const QString &error);

    const std::unique_ptr<RecordingStoreFolder> m_storeFolder;
    const QString m_recordingPath;
    QString m_storeError;
    QThreadPool m_pool;
    // The imports started and not yet known to be finished.
    QList<QFutureInterface<Reply>> m_imports;
};

Q_DECLARE_METATYPE(VideoImporter::Reply)

// The import record as QML sees it: a plain map.
QVariantMap replyToMap(const VideoImporter::Reply &reply);
