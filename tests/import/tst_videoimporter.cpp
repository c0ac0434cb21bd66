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

private:
    QString generate(const QString &name, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_good;
    QString m_noRules;
};

QString TestVideoImporter::generate(const QString &name, const QStringList &arguments)
{
    const QString path = m_dir.filePath(name);
    const QStringList common{"--out", path, "--size", "64x48", "--miss-rate", "0",
                             "--double-rate", "0", "--truth", path + ".csv"};
    return runSamplegen(common + arguments) == 0 ? path : QString();
}

void TestVideoImporter::initTestCase()
{
    m_good = generate("good.mp4", {"--duration", "15", "--seed", "7", "--start",
                                   "2017-07-18T10:00:00.400+08:00"});
    m_noRules = generate("norules.mp4", {"--duration", "15", "--seed", "7", "--no-rules"});
    QVERIFY(!m_good.isEmpty());
    QVERIFY(!m_noRules.isEmpty());
}

void TestVideoImporter::logsEveryStepOfAGoodFile()
{
    // What the file holds, read independently of the job.
    const ReadResult read = readRecording(m_good);
    int metadata = 0;
    for (const ReadPacket &packet : read.packets)
        metadata += packet.kind == ClipscanKindMetadata;
    QFile truth(m_good + ".csv");
    QVERIFY(truth.open(QIODevice::ReadOnly));
    int crossings = 0;
    for (const QByteArray &line : truth.readAll().split('\n').mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() == 3)
            crossings += fields[1].toInt() + fields[2].toInt();
    }
    QVERIFY(crossings > 0);

    LogCapture capture;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(QUrl::fromLocalFile(m_good).toString());
    QVERIFY(!reply.error);
    QCOMPARE(reply.fileName, QStringLiteral("good.mp4"));
    QCOMPARE(reply.jsonRules, QString::fromUtf8(read.rules));
    QCOMPARE(reply.relayPath, QString());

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
    QCOMPARE(LogCapture::messages().mid(0, expected.size()), expected);
    QCOMPARE(LogCapture::messages().size(), expected.size() + 2);
    QVERIFY2(LogCapture::messages()[expected.size()].startsWith("Rules:")
                 && LogCapture::messages()[expected.size()].contains("Door@Counting"),
             qPrintable(LogCapture::messages()[expected.size()]));
    QCOMPARE(LogCapture::messages().last(), QStringLiteral("Finished"));
}

void TestVideoImporter::logsAnUnopenableFile()
{
    const QString missing = m_dir.filePath("missing.mp4");
    LogCapture capture;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(missing);
    QVERIFY(reply.error);
    QCOMPARE(reply.fileName, QStringLiteral("missing.mp4"));
    QCOMPARE(LogCapture::messages(), (QStringList{"Processing video file... " + missing, "Open Video Error"}));
}

void TestVideoImporter::warnsAboutCountingOfUnknownRules()
{
    LogCapture capture;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(m_noRules);
    QVERIFY(!reply.error);
    QVERIFY(reply.timelines.isEmpty());
    const QStringList unknown = LogCapture::messages().filter(QRegularExpression("^Unexcepted Rule Found: Door$"));
    const QString counted = LogCapture::messages().filter(QRegularExpression("of counting info read$")).value(0);
    QVERIFY(!unknown.isEmpty());
    QCOMPARE(counted, QStringLiteral("%1 of counting info read").arg(unknown.size()));
}

void TestVideoImporter::batchFinishesOnlyAfterTheStoreIsWritten()
{
    VideoImporter importer;
    QDir(importer.recordingPath()).removeRecursively();
    const QFuture<VideoImporter::Reply> future =
        importer.importVideoFiles({m_good, m_noRules, m_good});
    QCOMPARE(future.progressMaximum(), 3);

    // Every job has ended, but the store is written on this thread's event
    // loop: until then the future runs and holds no result.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(future.progressValue(), 3);
    QVERIFY(future.isRunning());
    QVERIFY(!future.isFinished());
    QCOMPARE(future.resultCount(), 0);
    QVERIFY(!QFileInfo::exists(importer.recordingPath()));

    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
    const QList<VideoImporter::Reply> replies = future.results();
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0].fileName, QStringLiteral("good.mp4"));
    QCOMPARE(replies[1].fileName, QStringLiteral("norules.mp4"));
    QCOMPARE(replies[2].fileName, QStringLiteral("good.mp4"));
    for (const VideoImporter::Reply &reply : replies)
        QCOMPARE(reply.relayPath, importer.recordingPath());
    QVERIFY(QFileInfo::exists(importer.recordingPath() + "/2017-07-18/1/2017-07-18.db"));
}

// The new store is written beside the old one; when that fails the batch is
// refused and the old store still lists the video on screen.
void TestVideoImporter::unwritableStoreLeavesTheOldOne()
{
    VideoImporter importer;
    QDir(importer.recordingPath()).removeRecursively();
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
    QVERIFY(blocker.remove());
    const QList<VideoImporter::Reply> replies = future.results();
    QCOMPARE(replies.size(), 2);
    QVERIFY(replies[0].error && replies[1].error);
    QVERIFY(QFileInfo::exists(day));
    QDirIterator files(importer.recordingPath(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found << files.next();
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
    reply.timelines = CameraMetadata::buildTimelines({{QStringLiteral("Door"), QStringLiteral("Counting")}},
                                                     {first, second}, 1000, 5000);

    QJSEngine engine;
    const QJSValue timeline =
        engine.toScriptValue(replyToMap(reply)).property("timelines").property("Door@Counting");
    QCOMPARE(timeline.property("totalIn").toNumber(), 4294967294.0);
    QCOMPARE(timeline.property("totalOut").toNumber(), 2147483648.0);
    const QJSValue records = timeline.property("records");
    QCOMPARE(records.property("length").toInt(), 4);
    const double expected[][4] = {{0, 0, 0, 0},
                                  {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0},
                                  {2147483647.0, 1, 4294967294.0, 2147483648.0},
                                  {0, 0, 4294967294.0, 2147483648.0}};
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

QTEST_GUILESS_MAIN(TestVideoImporter)
#include "tst_videoimporter.moc"
