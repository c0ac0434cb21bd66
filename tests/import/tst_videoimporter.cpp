/*
 * Tests VideoImporter on recordings made by the sample generator, which initTestCase runs once
 * into a temporary folder. Single-file tests call the static processVideoFile and compare the log
 * lines seen through LogCapture::messages() with what readRecording and the truth CSV say the file
 * holds. Batch tests drive importVideoFiles on a fresh importer and check the returned future's
 * progress, cancellation and result order. They also check the store under recordingPath, which
 * each batch test first deletes so that any .db found was written by that test.
 */
#include "clipscan.h"
#include "logcapture.h"
#include "recordingfixture.h"
#include "videoimporter.h"

#include <QJSEngine>
#include <QtTest>

// The import job's log and the batch's order of events, on generated
// recordings. (Records, timelines and the store are checked from QML.)

class TestVideoImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logsEveryStepOfAGoodFile();
    void logsAnUnopenableFile();
    void warnsAboutCountingOfUnknownRules();
    void batchFinishesOnlyAfterTheStoreIsWritten();
    void unwritableStoreLeavesTheOldOne();
    void replyCarriesRunningTotalsPast32Bits();
    void jobsRunBesideABusyGlobalPool();
    void newestImportWins();
    void canceledImportLeavesTheStore();
    void endingTheImporterDropsPendingJobs();

private:
    // Runs the generator into m_dir with the options every recording here shares; an empty string
    // means the generator exited non-zero.
    QString generate(const QString &name, const QStringList &arguments);

    // Holds every generated file; QTemporaryDir deletes it with the test object.
    QTemporaryDir m_dir;
    // Generated with rules and a start time carrying a +08:00 offset.
    QString m_good;
    // Same seed and duration as m_good, but generated with --no-rules.
    QString m_noRules;
};

QString TestVideoImporter::generate(const QString &name, const QStringList &arguments)
{
    const QString path = m_dir.filePath(name);
    // A zero miss rate and a zero double rate are passed to every recording, and the truth CSV is
    // written next to it at path + ".csv".
    const QStringList common{"--out", path, "--size", "64x48", "--miss-rate", "0",
                             "--double-rate", "0", "--truth", path + ".csv"};
    return runSamplegen(common + arguments) == 0 ? path : QString();
}

void TestVideoImporter::initTestCase()
{
    // The +08:00 offset is why logsEveryStepOfAGoodFile expects the logged start 8 hours earlier:
    // the log gives UTC times.
    m_good = generate("good.mp4", {"--duration", "15", "--seed", "7", "--start",
                                   "2017-07-18T10:00:00.400+08:00"});
    m_noRules = generate("norules.mp4", {"--duration", "15", "--seed", "7", "--no-rules"});
    // Every later test uses these paths, so a failed generation stops the run here.
    QVERIFY(!m_good.isEmpty());
    QVERIFY(!m_noRules.isEmpty());
}

void TestVideoImporter::logsEveryStepOfAGoodFile()
{
    // What the file holds, read independently of the job.
    const ReadResult read = readRecording(m_good);
    // The comparison below adds 0 or 1 per packet, so this counts the metadata packets.
    int metadata = 0;
    for (const ReadPacket &packet : read.packets)
        metadata += packet.kind == ClipscanKindMetadata;
    QFile truth(m_good + ".csv");
    QVERIFY(truth.open(QIODevice::ReadOnly));
    int crossings = 0;
    // mid(1) skips the header row. The empty piece after the final newline has one field and is
    // skipped by the size check. Each three-field row adds its second and third fields.
    for (const QByteArray &line : truth.readAll().split('\n').mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() == 3)
            crossings += fields[1].toInt() + fields[2].toInt();
    }
    // Makes sure the log line about counting info checks a real count and not zero against zero.
    QVERIFY(crossings > 0);

    LogCapture capture;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(QUrl::fromLocalFile(m_good).toString());
    QVERIFY(!reply.error);
    QCOMPARE(reply.fileName, QStringLiteral("good.mp4"));
    QCOMPARE(reply.jsonRules, QString::fromUtf8(read.rules));
    // A single processed file has no relay path; only batch replies carry recordingPath.
    QCOMPARE(reply.relayPath, QString());

    // The end time is 14.9 s after the start: .400 plus 14.9 s gives 15.300 within the same
    // minute.
    const QStringList expected{
        "Processing video file... " + m_good,
        "Reading JSON rules...",
        "Parsed JSON Rules. (1) rules found",
        "Video Start Time 2017-07-18T02:00:00.400",
        "Video End Time 2017-07-18T02:00:15.300",
        QStringLiteral("%1 of frame read").arg(read.packets.size()),
        QStringLiteral("%1 of meta package read").arg(metadata),
        QStringLiteral("%1 of counting info read").arg(crossings),
    };
    // The eight fixed lines come first and in this order; exactly two more follow them.
    QCOMPARE(LogCapture::messages().mid(0, expected.size()), expected);
    QCOMPARE(LogCapture::messages().size(), expected.size() + 2);
    // The first extra line lists the rules by their rule@type key, the same key that the timelines
    // use.
    QVERIFY2(LogCapture::messages()[expected.size()].startsWith("Rules:")
                 && LogCapture::messages()[expected.size()].contains("Door@Counting"),
             qPrintable(LogCapture::messages()[expected.size()]));
    QCOMPARE(LogCapture::messages().last(), QStringLiteral("Finished"));
}

void TestVideoImporter::logsAnUnopenableFile()
{
    const QString missing = m_dir.filePath("missing.mp4");
    LogCapture capture;
    // A plain path this time; the error reply still takes fileName from the path's last component.
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(missing);
    QVERIFY(reply.error);
    QCOMPARE(reply.fileName, QStringLiteral("missing.mp4"));
    // The log names the file and tells why it failed.
    QCOMPARE(LogCapture::messages(), (QStringList{"Processing video file... " + missing, "Open Video Error",
                                                  "Damaged video: " + missing + ": cannot be read"}));
}

void TestVideoImporter::warnsAboutCountingOfUnknownRules()
{
    LogCapture capture;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(m_noRules);
    QVERIFY(!reply.error);
    QVERIFY(reply.timelines.isEmpty());
    // Both filters are anchored, so they count whole warning lines. value(0) gives an empty string
    // when no counting line exists, and the comparison then fails.
    const QStringList unknown = LogCapture::messages().filter(QRegularExpression("^Unexcepted Rule Found: Door$"));
    const QString counted = LogCapture::messages().filter(QRegularExpression("of counting info read$")).value(0);
    QVERIFY(!unknown.isEmpty());
    // One unknown-rule warning per counting entry read: each entry of the file names a rule that
    // the import does not know.
    QCOMPARE(counted, QStringLiteral("%1 of counting info read").arg(unknown.size()));
}

void TestVideoImporter::batchFinishesOnlyAfterTheStoreIsWritten()
{
    VideoImporter importer;
    // Deleting the store first means an existing path below can only come from this batch.
    QDir(importer.recordingPath()).removeRecursively();
    const QFuture<VideoImporter::Reply> future =
        importer.importVideoFiles({m_good, m_noRules, m_good});
    // The duplicate file counts as its own job.
    QCOMPARE(future.progressMaximum(), 3);

    // Every job has ended, but the store is written on this thread's event
    // loop: until then the future runs and holds no result.
    importer.threadPool()->waitForDone();
    QCOMPARE(future.progressValue(), 3);
    QVERIFY(future.isRunning());
    QVERIFY(!future.isFinished());
    QCOMPARE(future.resultCount(), 0);
    // The store folder is absent, not just empty: the batch has not written anything yet.
    QVERIFY(!QFileInfo::exists(importer.recordingPath()));

    // QTRY runs the event loop while it waits, which lets the queued store write run.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    const QList<VideoImporter::Reply> replies = future.results();
    QCOMPARE(replies.size(), 3);
    // The replies follow the input order, duplicate included, whatever order the jobs finished in.
    QCOMPARE(replies[0].fileName, QStringLiteral("good.mp4"));
    QCOMPARE(replies[1].fileName, QStringLiteral("norules.mp4"));
    QCOMPARE(replies[2].fileName, QStringLiteral("good.mp4"));
    for (const VideoImporter::Reply &reply : replies)
        QCOMPARE(reply.relayPath, importer.recordingPath());
    // The store keeps one folder per day, then 1, then a .db named for the day.
    QVERIFY(QFileInfo::exists(importer.recordingPath() + "/2017-07-18/1/2017-07-18.db"));
}

// The new store is written beside the old one; when that fails the batch is
// refused and the old store still lists the video on screen.
void TestVideoImporter::unwritableStoreLeavesTheOldOne()
{
    VideoImporter importer;
    QDir(importer.recordingPath()).removeRecursively();
    // The first batch creates the store that the second batch must leave alone.
    QFuture<VideoImporter::Reply> future = importer.importVideoFiles({m_good});
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    QVERIFY(!future.result().error);
    const QString day = importer.recordingPath() + "/2017-07-18/1/2017-07-18.db";
    QVERIFY(QFileInfo::exists(day));

    // A file where the folder beside the store would go.
    QFile blocker(importer.recordingPath() + ".incoming");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    future = importer.importVideoFiles({m_noRules, m_good});
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    // The blocker is removed before the checks, so a failed check does not leave it behind for
    // later tests.
    QVERIFY(blocker.remove());
    const QList<VideoImporter::Reply> replies = future.results();
    QCOMPARE(replies.size(), 2);
    // Each file alone imports fine; the whole batch is refused because its store could not be
    // written.
    QVERIFY(replies[0].error && replies[1].error);
    QVERIFY(QFileInfo::exists(day));
    QDirIterator files(importer.recordingPath(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found << files.next();
    // Only the first batch's day exists: the day of norules.mp4 was never added.
    QCOMPARE(found, QStringList{day});
}

// Two samples of 2^31 - 1 people: the running totals that QML reads from
// the record are past what 32 bits hold, and arrive whole.
void TestVideoImporter::replyCarriesRunningTotalsPast32Bits()
{
    CameraMetadata::CountingInfo first;
    first.ruleName = QStringLiteral("Door");
    first.in = 2147483647;
    first.out = 2147483647;
    first.time = 2000;
    CameraMetadata::CountingInfo second = first;
    second.out = 1;
    second.time = 3000;
    VideoImporter::Reply reply;
    // Window 1000 to 5000 ms with samples at 2000 and 3000 gives four records: a zero record at
    // each end and one per sample.
    reply.timelines = CameraMetadata::buildTimelines({{QStringLiteral("Door"), QStringLiteral("Counting")}},
                                                     {first, second}, 1000, 5000);

    QJSEngine engine;
    const QJSValue timeline =
        engine.toScriptValue(replyToMap(reply)).property("timelines").property("Door@Counting");
    // accIn = 2 × 2147483647 = 4294967294, and accOut = 2147483647 + 1 = 2147483648; both are past
    // the signed 32-bit maximum of 2147483647.
    QCOMPARE(timeline.property("totalIn").toNumber(), 4294967294.0);
    QCOMPARE(timeline.property("totalOut").toNumber(), 2147483648.0);
    const QJSValue records = timeline.property("records");
    QCOMPARE(records.property("length").toInt(), 4);
    const double expected[][4] = {{0, 0, 0, 0},
                                  {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0},
                                  {2147483647.0, 1, 4294967294.0, 2147483648.0},
                                  {0, 0, 4294967294.0, 2147483648.0}};
    // A quint32 index picks QJSValue's array-index overload of property().
    for (quint32 i = 0; i < 4; ++i) {
        const QJSValue record = records.property(i);
        const double seen[4] = {record.property("in").toNumber(), record.property("out").toNumber(),
                                record.property("accIn").toNumber(),
                                record.property("accOut").toNumber()};
        for (int k = 0; k < 4; ++k)
            QVERIFY2(seen[k] == expected[i][k],
                     qPrintable(QStringLiteral("record %1 field %2: %3").arg(i).arg(k).arg(seen[k], 0, 'f', 0)));
    }
}

// Qt converts and scales images on its global pool and waits for the pieces;
// the window froze while import jobs held every thread of it. The jobs have
// a pool of their own: an import ends while the global pool is all taken,
// and the global pool is free while the jobs run.
void TestVideoImporter::jobsRunBesideABusyGlobalPool()
{
    QThreadPool *global = QThreadPool::globalInstance();
    QSemaphore release;
    QAtomicInt blocked;
    // Each task marks itself blocked and then waits on the semaphore, so together they hold every
    // thread of the global pool.
    for (int i = 0; i < global->maxThreadCount(); ++i) {
        global->start(QRunnable::create([&]() {
            blocked.ref();
            release.acquire();
        }));
    }
    // Waits until all tasks run, so the global pool is really full before the import starts.
    QTRY_COMPARE(blocked.loadAcquire(), global->maxThreadCount());

    VideoImporter importer;
    // The importer's pool is separate but has the same number of threads.
    QCOMPARE(importer.threadPool()->maxThreadCount(), global->maxThreadCount());
    const QFuture<VideoImporter::Reply> future = importer.importVideoFiles({m_good, m_noRules});
    // Finishing here, while every global thread is blocked, shows that the jobs never wait on the
    // global pool.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    // Frees the blocked tasks and waits for them before the checks, so the global pool is idle
    // again for later tests.
    release.release(global->maxThreadCount());
    global->waitForDone();
    QCOMPARE(future.resultCount(), 2);
    QVERIFY(!future.resultAt(0).error);
}

// A second import while the first still reads: the first is canceled, drops
// its pending jobs, gives no results and writes nothing; the store lists the
// second's file only.
void TestVideoImporter::newestImportWins()
{
    VideoImporter importer;
    QDir(importer.recordingPath()).removeRecursively();
    QStringList many;
    // Sixty jobs make sure the first batch still has jobs queued when the second one starts.
    for (int i = 0; i < 60; ++i)
        many << m_good;
    LogCapture capture;
    const QFuture<VideoImporter::Reply> older = importer.importVideoFiles(many);
    const QFuture<VideoImporter::Reply> newer = importer.importVideoFiles({m_noRules});
    // Starting a second import cancels the first at once, before any event runs.
    QVERIFY(older.isCanceled());
    QTRY_VERIFY_WITH_TIMEOUT(newer.isFinished(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(older.isFinished(), 30000);
    QCOMPARE(older.resultCount(), 0);
    QCOMPARE(newer.resultCount(), 1);
    QCOMPARE(newer.resultAt(0).fileName, QStringLiteral("norules.mp4"));
    const int started = LogCapture::messages().filter(QRegularExpression("^Processing video file")).size();
    // Fewer than sixty start lines show that the canceled batch dropped jobs it had not yet
    // started.
    QVERIFY2(started < many.size(), qPrintable(QString::number(started)));

    QDirIterator files(importer.recordingPath(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList days;
    while (files.hasNext())
        days << QFileInfo(files.next()).fileName();
    // norules.mp4 starts on the generator's default day; good.mp4 on 2017-07-18.
    QCOMPARE(days.size(), 1);
    // The single .db is not good.mp4's day, so the canceled batch wrote nothing.
    QVERIFY(days.first() != QStringLiteral("2017-07-18.db"));
}

void TestVideoImporter::canceledImportLeavesTheStore()
{
    VideoImporter importer;
    QDir(importer.recordingPath()).removeRecursively();
    QFuture<VideoImporter::Reply> future = importer.importVideoFiles({m_good});
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    const QString day = importer.recordingPath() + "/2017-07-18/1/2017-07-18.db";
    // The modification time, checked at the end, shows that the file was not rewritten.
    const QDateTime written = QFileInfo(day).lastModified();
    QVERIFY(written.isValid());

    future = importer.importVideoFiles({m_noRules, m_good});
    // Cancels right after starting, while jobs may still be queued or running.
    importer.cancelImports();
    QVERIFY(future.isCanceled());
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    // Lets every job end and delivers any queued store write, so a write that the cancel failed to
    // stop would show below.
    importer.threadPool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(future.resultCount(), 0);
    QDirIterator files(importer.recordingPath(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found << files.next();
    QCOMPARE(found, QStringList{day});
    // Same file and same modification time: the existing store was neither replaced nor touched.
    QCOMPARE(QFileInfo(day).lastModified(), written);
}

// The program ends with an import under way: the importer goes at once,
// without reading the files still queued, and nothing writes the store.
void TestVideoImporter::endingTheImporterDropsPendingJobs()
{
    QStringList many;
    // Two hundred jobs keep the batch running well past the moment the importer is destroyed.
    for (int i = 0; i < 200; ++i)
        many << m_good;
    QString recordingPath;
    QFuture<VideoImporter::Reply> future;
    LogCapture capture;
    {
        VideoImporter importer;
        recordingPath = importer.recordingPath();
        QDir(recordingPath).removeRecursively();
        future = importer.importVideoFiles(many);
        // Without running this thread's events: the jobs are quick.
        QElapsedTimer waited;
        waited.start();
        // Polls the log without running events, for at most 10 s, until a job has started; the
        // importer therefore dies in the middle of the batch.
        while (LogCapture::messages().filter(QRegularExpression("^Processing video file")).isEmpty()
               && waited.elapsed() < 10000)
            QThread::usleep(200);
    }
    const int started = LogCapture::messages().filter(QRegularExpression("^Processing video file")).size();
    QVERIFY2(started < many.size(), qPrintable(QString::number(started)));
    // The future is already finished and canceled right after the destructor, with no event loop
    // run.
    QVERIFY(future.isCanceled());
    QVERIFY(future.isFinished());
    QCOMPARE(future.resultCount(), 0);
    // Delivers anything left queued before checking that no store folder was created.
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(recordingPath));
}

QTEST_GUILESS_MAIN(TestVideoImporter)
#include "tst_videoimporter.moc"
