#pragma once

#include "countingtimeline.h"

#include <QFuture>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// QML singleton `VideoImporter` (Tallyscope.system 1.0): turns camera
// recordings into import records. Each file is read on the global thread
// pool; afterwards the recording store that the playback component plays is
// rewritten to list exactly the imported files, unless a file failed: a
// refused batch leaves the store as it was.
class VideoImporter : public QObject
{
    Q_OBJECT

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
    };

    explicit VideoImporter(QObject *parent = nullptr);

    // The recording store: "recording" in the temporary-files location.
    QString recordingPath() const { return m_recordingPath; }

    // The per-file job: reads one recording through the media reader. Touches
    // nothing but its own reader, so any number may run at once.
    static Reply processVideoFile(const QString &path);

public slots:
    // One file; reading and index writing run together as one pool task.
    QFuture<VideoImporter::Reply> import(const QString &media);

    // One result per file, in list order. Progress runs from 0 to the number
    // of files as jobs end; the future finishes only after the recording
    // store has been written on the calling thread (or, when a record has
    // `error`, left untouched).
    QFuture<VideoImporter::Reply> importVideoFiles(const QStringList &mediaList);

    // "hh:mm:ss" and the system locale's short date of a local instant (ms).
    QString formatDateTime(qint64 timestamp);
    // The same text for the instant as a clock `offsetSeconds` east of UTC
    // shows it (the camera's own zone).
    QString formatDateTimeAt(qint64 timestamp, int offsetSeconds);

private:
    const QString m_recordingPath;
};

Q_DECLARE_METATYPE(VideoImporter::Reply)

// The import record as QML sees it: a plain map.
QVariantMap replyToMap(const VideoImporter::Reply &reply);
