#include "videoimporter.h"

#include "importfailure.h"
#include "qmltypes.h"
#include "quickfuture.h"
#include "recordingindex.h"
#include "recordingstorefolder.h"
#include "recordingoverlap.h"
#include "shell.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QLocale>
#include <QPointer>
#include <QRunnable>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <memory>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
                  const std::function<bool(const QString &folder)> &writeRows,
                  QString *failure)
{
    if (recordingPath.isEmpty()) {
        *failure = QStringLiteral("There is no recording store");
        return false;
    }
    if (!RecordingStoreFolder::isIntact(recordingPath)) {
        *failure = QStringLiteral("The recording store's folder %1 is gone or not ours any more")
                           .arg(QDir::toNativeSeparators(QFileInfo(recordingPath).path()));
        qWarning().noquote() << *failure;
        return false;
    }
    // Inside the program's private folder: nothing here can be a link that
    // someone else planted.
    const QString staging = recordingPath + QStringLiteral(".incoming");
    QDir(staging).removeRecursively();
    bool written = writeRows(staging);
    if (!written)
        *failure = QStringLiteral("Cannot write the recording index in %1")
                           .arg(QDir::toNativeSeparators(staging));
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
                *failure = QStringLiteral("Cannot move the recording index to %1")
                                   .arg(QDir::toNativeSeparators(target));
                written = false;
            }
        }
    }
    QDir(staging).removeRecursively();
    if (!written)
        qWarning().noquote() << *failure;
    return written;
}

// Import jobs yield the processor to the window: a repaint must not wait
// for a time slice behind them. Once per pool thread.
void yieldToTheWindow()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    QThread::currentThread()->setPriority(QThread::LowPriority);
#if defined(Q_OS_LINUX)
    // Linux ignores thread priorities under its normal scheduling; a nice
    // value of the thread itself does the same.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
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
        {QStringLiteral("failure"), reply.failure},
        {QStringLiteral("overlapsWith"), reply.overlapsWith},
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
      m_storeFolder(new RecordingStoreFolder(
          QStandardPaths::standardLocations(QStandardPaths::TempLocation).value(0))),
      m_recordingPath(m_storeFolder->recordingPath()),
      m_storeError(m_storeFolder->errorString())
{
    // Sized as the global pool is, which is where the jobs ran before.
    m_pool.setMaxThreadCount(QThreadPool::globalInstance()->maxThreadCount());
}

VideoImporter::~VideoImporter()
{
    cancelImports();
    m_pool.clear();
    m_pool.waitForDone();
    // Jobs that were dropped never report; their futures end here.
    for (QFutureInterface<Reply> &running : m_imports) {
        if (!running.isFinished())
            running.reportFinished();
    }
}

void VideoImporter::cancelImports()
{
    QList<QFutureInterface<Reply>> running;
    for (QFutureInterface<Reply> &import : m_imports) {
        if (import.isFinished())
            continue;
        import.cancel();
        running.append(import);
    }
    m_imports = running;
}

void VideoImporter::setStoreError(const QString &error)
{
    if (error == m_storeError)
        return;
    m_storeError = error;
    emit storeErrorChanged();
}

QFuture<VideoImporter::Reply> VideoImporter::import(const QString &media)
{
    cancelImports();
    QFutureInterface<Reply> task;
    task.reportStarted();
    m_imports.append(task);
    const QString recordingPath = m_recordingPath;
    m_pool.start(QRunnable::create([task, recordingPath, media]() mutable {
        yieldToTheWindow();
        const auto canceled = [task]() { return task.isCanceled(); };
        Reply reply;
        if (!canceled()) {
            reply = processVideoFile(media, canceled);
            if (!reply.error && !canceled()) {
                reply.relayPath = recordingPath;
                QString failure;
                if (!replaceStore(recordingPath, [&](const QString &folder) {
                        return writeIndex(folder, media, 1, reply);
                    }, &failure)) {
                    reply.error = true;
                    reply.failure = QString::fromLatin1(ImportFailure::NotStored);
                }
            }
        }
        if (!canceled())
            task.reportResult(reply);
        task.reportFinished();
    }));
    return task.future();
}

namespace {

// One import of a list of files: the jobs' records and how many jobs have
// not ended yet. Each job writes only its own record.
struct Batch
{
    QFutureInterface<VideoImporter::Reply> future;
    QStringList mediaList;
    QVector<VideoImporter::Reply> replies;
    QAtomicInt remaining;
    QAtomicInt done;
};

// The end of a batch, on the importer's thread: the store written from the
// records, which the future then reports. A canceled batch writes nothing.
// Returns what kept the store from being written, empty when nothing did.
QString finishBatch(Batch &batch, const QString &recordingPath, const QString &folderError)
{
    if (batch.future.isCanceled()) {
        batch.future.reportFinished();
        return QString();
    }
    QList<VideoImporter::Reply> replies = batch.replies.toList();
    const QStringList &mediaList = batch.mediaList;
    leaveOutOverlaps(replies, mediaList);
    // A batch with a failed file is refused as a whole, so the store keeps
    // listing the video the user still has.
    bool refused = false;
    for (VideoImporter::Reply &reply : replies) {
        reply.relayPath = recordingPath;
        refused = refused || reply.error;
    }
    // Without a store folder no import can play: that is what failed,
    // whatever the files are like.
    QString failure = folderError;
    if (!refused) {
        const auto writeRows = [&](const QString &folder) {
            bool written = true;
            for (int i = 0; i < mediaList.size(); ++i) {
                if (!replies.at(i).overlapsWith.isEmpty())
                    continue;
                if (!writeIndex(folder, mediaList.at(i), i, replies.at(i))) {
                    replies[i].error = true;
                    replies[i].failure = QString::fromLatin1(ImportFailure::NotStored);
                    written = false;
                }
            }
            return written;
        };
        const bool replaced = failure.isEmpty() && replaceStore(recordingPath, writeRows, &failure);
        // A store that could not be written fails the batch.
        if (!replaced) {
            for (VideoImporter::Reply &reply : replies) {
                reply.error = true;
                if (reply.failure.isEmpty())
                    reply.failure = QString::fromLatin1(ImportFailure::NotStored);
            }
        }
    }
    batch.future.reportResults(replies.toVector(), 0, replies.size());
    batch.future.reportFinished();
    return failure;
}

} // namespace

QFuture<VideoImporter::Reply> VideoImporter::importVideoFiles(const QStringList &mediaList)
{
    // The newest import wins: an older one must neither finish on screen
    // nor write the store.
    cancelImports();

    // The future handed out is ours: it must not finish before the store is
    // written.
    auto batch = std::make_shared<Batch>();
    batch->mediaList = mediaList;
    batch->replies.resize(mediaList.size());
    batch->remaining.storeRelease(mediaList.size());
    batch->future.reportStarted();
    batch->future.setProgressRange(0, mediaList.size());
    batch->future.setProgressValue(0);
    m_imports.append(batch->future);

    const QString recordingPath = m_recordingPath;
    // Queued to this object: once it is gone (the program ends) no batch
    // writes the store any more.
    QPointer<VideoImporter> importer(this);
    const QString folderError = m_storeFolder->errorString();
    const auto finish = [importer, batch, recordingPath, folderError]() {
        if (!importer)
            return;
        QMetaObject::invokeMethod(
            importer.data(),
            [importer, batch, recordingPath, folderError]() {
                const QString failure = finishBatch(*batch, recordingPath, folderError);
                if (importer && !batch->future.isCanceled())
                    importer->setStoreError(failure);
            },
            Qt::QueuedConnection);
    };
    if (mediaList.isEmpty()) {
        finish();
        return batch->future.future();
    }
    for (int i = 0; i < mediaList.size(); ++i) {
        m_pool.start(QRunnable::create([batch, i, finish]() {
            yieldToTheWindow();
            QFutureInterface<Reply> &future = batch->future;
            // A canceled batch drops the jobs that have not started.
            if (!future.isCanceled()) {
                batch->replies[i] = processVideoFile(batch->mediaList.at(i),
                                                     [&future]() { return future.isCanceled(); });
                // The interface locks itself; pool threads may report at once.
                future.setProgressValue(batch->done.fetchAndAddOrdered(1) + 1);
            }
            if (!batch->remaining.deref())
                finish();
        }));
    }
    return batch->future.future();
}

QString VideoImporter::formatDateTime(qint64 timestamp)
{
    return localeText(timestamp);
}

QString VideoImporter::formatDateTimeAt(qint64 timestamp, int offsetSeconds)
{
    return clockText(QDateTime::fromMSecsSinceEpoch(timestamp, Qt::OffsetFromUTC, offsetSeconds));
}
