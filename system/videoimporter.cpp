#include "videoimporter.h"

#include "qmltypes.h"
#include "quickfuture.h"
#include "recordingindex.h"
#include "shell.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QLocale>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtConcurrent>

#include <functional>
#include <memory>

namespace {

QString clockText(const QDateTime &clock)
{
    return clock.time().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ')
           + QLocale::system().toString(clock.date(), QLocale::ShortFormat);
}

QString localeText(qint64 timestamp)
{
    return clockText(QDateTime::fromMSecsSinceEpoch(timestamp).toLocalTime());
}

QVariantMap recordToMap(const TimelineRecord &record)
{
    return {{QStringLiteral("in"), record.in},
            {QStringLiteral("out"), record.out},
            {QStringLiteral("accIn"), record.accIn},
            {QStringLiteral("accOut"), record.accOut},
            {QStringLiteral("timestamp"), record.timestamp}};
}

QVariantMap timelineToMap(const Timeline &timeline)
{
    QVariantList records;
    records.reserve(timeline.records.size());
    for (const TimelineRecord &record : timeline.records)
        records.append(recordToMap(record));
    return {{QStringLiteral("totalIn"), timeline.totalIn},
            {QStringLiteral("totalOut"), timeline.totalOut},
            {QStringLiteral("globalMaxIn"), timeline.globalMaxIn},
            {QStringLiteral("globalMaxOut"), timeline.globalMaxOut},
            {QStringLiteral("startTimestamp"), timeline.startTimestamp},
            {QStringLiteral("endTimestamp"), timeline.endTimestamp},
            {QStringLiteral("records"), records}};
}

bool writeIndex(const QString &recordingPath, const QString &media, int serial,
                const VideoImporter::Reply &reply)
{
    return RecordingIndex::writeRecordingIndex(
        recordingPath, media, serial, reply.startTimestamp, reply.startMilliSecond,
        reply.endTimestamp, reply.endMilliSecond, reply.timeZoneOffset, reply.dayLightSaving,
        serial);
}

// Replaces the store under recordingPath with the rows that writeRows puts
// into the folder it is given, or leaves the store exactly as it was: the
// rows go into a folder beside it and are moved in only when writeRows
// succeeded. False when the store was not replaced.
bool replaceStore(const QString &recordingPath,
                  const std::function<bool(const QString &folder)> &writeRows)
{
    const QString staging = recordingPath + QStringLiteral(".incoming");
    QDir(staging).removeRecursively();
    bool written = writeRows(staging);
    if (written) {
        RecordingIndex::clearRecordingFolder(recordingPath);
        const QDir from(staging);
        QDirIterator files(staging, {QStringLiteral("*.db")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString relative = from.relativeFilePath(files.next());
            const QString target = QDir(recordingPath).filePath(relative);
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::rename(files.filePath(), target)) {
                qWarning().noquote() << "Cannot move the recording index to" << target;
                written = false;
            }
        }
    }
    QDir(staging).removeRecursively();
    return written;
}

QObject *createVideoImporter(QQmlEngine *, QJSEngine *)
{
    return new VideoImporter();
}

} // namespace

QVariantMap replyToMap(const VideoImporter::Reply &reply)
{
    QVariantMap timelines;
    for (auto it = reply.timelines.constBegin(); it != reply.timelines.constEnd(); ++it)
        timelines.insert(it.key(), timelineToMap(it.value()));
    QVariantMap map{
        {QStringLiteral("error"), reply.error},
        {QStringLiteral("fileName"), reply.fileName},
        {QStringLiteral("startTimestamp"), reply.startTimestamp},
        {QStringLiteral("startMilliSecond"), reply.startMilliSecond},
        {QStringLiteral("startLocaleText"),
         localeText(reply.startTimestamp * 1000 + reply.startMilliSecond)},
        {QStringLiteral("endTimestamp"), reply.endTimestamp},
        {QStringLiteral("endMilliSecond"), reply.endMilliSecond},
        {QStringLiteral("endLocaleText"), localeText(reply.endTimestamp * 1000 + reply.endMilliSecond)},
        {QStringLiteral("timeZoneOffset"), reply.timeZoneOffset},
        {QStringLiteral("dayLightSaving"), reply.dayLightSaving},
        {QStringLiteral("jsonRules"), reply.jsonRules},
        {QStringLiteral("relayPath"), reply.relayPath},
        {QStringLiteral("timelines"), timelines},
    };
    // Only a file imported in part carries one.
    if (!reply.warning.isEmpty())
        map.insert(QStringLiteral("warning"), reply.warning);
    return map;
}

void registerVideoImporterTypes()
{
    qmlRegisterSingletonType<VideoImporter>("Tallyscope.system", 1, 0, "VideoImporter",
                                            createVideoImporter);
    // The name moc gives the slots' return type.
    QuickFuture::registerType<VideoImporter::Reply>("QFuture<VideoImporter::Reply>", replyToMap);
}

VideoImporter::VideoImporter(QObject *parent)
    : QObject(parent),
      m_recordingPath(Shell::realpathJoin(
          QStandardPaths::standardLocations(QStandardPaths::TempLocation).value(0),
          QStringLiteral("recording")))
{
}

QFuture<VideoImporter::Reply> VideoImporter::import(const QString &media)
{
    const QString recordingPath = m_recordingPath;
    return QtConcurrent::run([recordingPath, media]() {
        Reply reply = processVideoFile(media);
        if (reply.error)
            return reply;
        reply.relayPath = recordingPath;
        if (!replaceStore(recordingPath, [&](const QString &folder) {
                return writeIndex(folder, media, 1, reply);
            }))
            reply.error = true;
        return reply;
    });
}

QFuture<VideoImporter::Reply> VideoImporter::importVideoFiles(const QStringList &mediaList)
{
    // The future handed out is ours, not the mapped one: it must not finish
    // before the store is written.
    QFutureInterface<Reply> batch;
    batch.reportStarted();
    batch.setProgressRange(0, mediaList.size());
    batch.setProgressValue(0);

    auto done = std::make_shared<QAtomicInt>(0);
    const std::function<Reply(const QString &)> job = [batch, done](const QString &media) {
        const Reply reply = processVideoFile(media);
        // The interface locks itself; pool threads may report at once.
        QFutureInterface<Reply>(batch).setProgressValue(done->fetchAndAddOrdered(1) + 1);
        return reply;
    };
    const QFuture<Reply> jobs = QtConcurrent::mapped(mediaList, job);

    // The continuation runs where the watcher lives: on this thread.
    auto *watcher = new QFutureWatcher<Reply>();
    const QString recordingPath = m_recordingPath;
    connect(watcher, &QFutureWatcher<Reply>::finished, watcher,
            [watcher, batch, mediaList, recordingPath]() mutable {
                QList<Reply> replies = watcher->future().results();
                while (replies.size() < mediaList.size()) {  // only if jobs were canceled
                    Reply missing;
                    missing.error = true;
                    missing.fileName = Shell::basename(mediaList.at(replies.size()));
                    replies.append(missing);
                }
                // A batch with a failed file is refused as a whole, so the
                // store keeps listing the video the user still has.
                bool refused = false;
                for (Reply &reply : replies) {
                    reply.relayPath = recordingPath;
                    refused = refused || reply.error;
                }
                if (!refused) {
                    const bool replaced = replaceStore(recordingPath, [&](const QString &folder) {
                        bool written = true;
                        for (int i = 0; i < mediaList.size(); ++i) {
                            if (!writeIndex(folder, mediaList.at(i), i, replies.at(i))) {
                                replies[i].error = true;
                                written = false;
                            }
                        }
                        return written;
                    });
                    // A store that could not be moved in fails the batch.
                    if (!replaced) {
                        for (Reply &reply : replies)
                            reply.error = true;
                    }
                }
                batch.reportResults(replies.toVector(), 0, replies.size());
                batch.reportFinished();
                watcher->deleteLater();
            });
    watcher->setFuture(jobs);
    return batch.future();
}

QString VideoImporter::formatDateTime(qint64 timestamp)
{
    return localeText(timestamp);
}

QString VideoImporter::formatDateTimeAt(qint64 timestamp, int offsetSeconds)
{
    return clockText(QDateTime::fromMSecsSinceEpoch(timestamp, Qt::OffsetFromUTC, offsetSeconds));
}
