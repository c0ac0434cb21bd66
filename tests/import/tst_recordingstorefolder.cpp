#include "recordingfixture.h"
#include "recordingstorefolder.h"
#include "videoimporter.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Where the recording store lives: a private folder per running program in
// the temporary-files location, that nothing planted there can redirect.

namespace {

QString storeParent(const VideoImporter &importer)
{
    return QFileInfo(importer.recordingPath()).path();
}

int modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QList<VideoImporter::Reply> importAll(VideoImporter &importer, const QStringList &files)
{
    const QFuture<VideoImporter::Reply> future = importer.importVideoFiles(files);
    QTest::qWaitFor([&]() { return future.isFinished(); }, 60000);
    return future.results();
}

// A process id that runs no process: the child of a fork that has ended.
qint64 endedPid()
{
    QProcess child;
    child.start("true", QStringList());
    child.waitForFinished();
    return child.processId() > 0 ? child.processId() : 999999;
}

} // namespace

class TestRecordingStoreFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachImporterHasAPrivateStore();
    void plantedLinksAreNotFollowed();
    void staleFoldersOfEndedProgramsGo();
    void unusableTempFolderIsReportedAsSuch();
    void replacedFolderIsNotWrittenInto();

private:
    QTemporaryDir m_dir;
    QString m_temp;
    QString m_clip;
};

void TestRecordingStoreFolder::initTestCase()
{
    m_clip = m_dir.filePath("clip.mp4");
    QCOMPARE(runSamplegen({"--out", m_clip, "--size", "64x48", "--duration", "3", "--start",
                           "2017-07-18T10:00:00Z"}),
             0);
}

void TestRecordingStoreFolder::init()
{
    // A temporary-files folder of the test's own, sticky like /tmp.
    m_temp = m_dir.filePath(QStringLiteral("tmp-%1").arg(QTest::currentTestFunction()));
    QVERIFY(QDir().mkpath(m_temp));
    QVERIFY(::chmod(QFile::encodeName(m_temp).constData(), 01777) == 0);
    qputenv("TMPDIR", QFile::encodeName(m_temp));
}

void TestRecordingStoreFolder::eachImporterHasAPrivateStore()
{
    QString first;
    {
        VideoImporter one;
        VideoImporter two;
        first = storeParent(one);
        QVERIFY(one.recordingPath() != two.recordingPath());
        for (const VideoImporter *importer : {&one, &two}) {
            QCOMPARE(QFileInfo(importer->recordingPath()).fileName(), QStringLiteral("recording"));
            QCOMPARE(QFileInfo(storeParent(*importer)).path(), m_temp);
            QCOMPARE(modeOf(storeParent(*importer)), 0700);
            QCOMPARE(QFileInfo(storeParent(*importer)).ownerId(), uint(::getuid()));
            QCOMPARE(importer->storeError(), QString());
        }

        // Importing through one leaves the other's store alone.
        const QList<VideoImporter::Reply> replies = importAll(one, {m_clip});
        QCOMPARE(replies.size(), 1);
        QVERIFY(!replies[0].error);
        QCOMPARE(replies[0].relayPath, one.recordingPath());
        QCOMPARE(filesBelow(one.recordingPath()), QStringList{"2017-07-18/1/2017-07-18.db"});
        QVERIFY(filesBelow(two.recordingPath()).isEmpty());
    }
    // Gone with the importer.
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Another user of the machine plants links under the names a shared store
// would use; the import writes only into its own folder.
void TestRecordingStoreFolder::plantedLinksAreNotFollowed()
{
    const QString victim = m_dir.filePath("victim");
    QVERIFY(QDir().mkpath(victim));
    QFile precious(victim + "/precious.txt");
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    for (const QString &name : {"recording", "recording.incoming"})
        QVERIFY(QFile::link(victim, m_temp + "/" + name));

    VideoImporter importer;
    const QList<VideoImporter::Reply> replies = importAll(importer, {m_clip});
    QVERIFY(!replies[0].error);
    QCOMPARE(filesBelow(victim), QStringList{"precious.txt"});
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArray("keep me"));
    QCOMPARE(filesBelow(importer.recordingPath()), QStringList{"2017-07-18/1/2017-07-18.db"});
}

void TestRecordingStoreFolder::staleFoldersOfEndedProgramsGo()
{
    const QString ended = m_temp + QStringLiteral("/countproof-%1-aB3dE6").arg(endedPid());
    const QString running = m_temp + QStringLiteral("/countproof-%1-fG7hI9").arg(::getppid());
    const QString othersName = m_temp + QStringLiteral("/countproof-%1-jK1lM2").arg(endedPid());
    const QString linked = m_temp + QStringLiteral("/countproof-%1-nO4pQ5").arg(endedPid());
    const QString notOurs = m_temp + "/countproof-notes";
    const QString elsewhere = m_dir.filePath("elsewhere");
    for (const QString &folder : {ended, running, othersName, notOurs, elsewhere}) {
        QVERIFY(QDir().mkpath(folder + "/recording/2017-07-18/1"));
        QFile file(folder + "/recording/2017-07-18/1/2017-07-18.db");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(elsewhere, linked));
    // Another user's leftover is not ours to remove (only root can hand one
    // over; elsewhere the case is left out).
    const bool chowned = ::chown(QFile::encodeName(othersName).constData(), 4242, 4242) == 0;

    QCOMPARE(RecordingStoreFolder::removeStale(m_temp), chowned ? 1 : 2);
    QVERIFY(!QFileInfo::exists(ended));
    QVERIFY(QFileInfo::exists(running));
    QCOMPARE(QFileInfo::exists(othersName), chowned);
    QVERIFY(QFileInfo(linked).isSymLink());
    QCOMPARE(filesBelow(elsewhere), QStringList{"recording/2017-07-18/1/2017-07-18.db"});
    QVERIFY(QFileInfo::exists(notOurs));
}

// A temporary-files location that cannot hold the store: the import says
// so, instead of passing the intact recording off as damaged.
void TestRecordingStoreFolder::unusableTempFolderIsReportedAsSuch()
{
    const QString notAFolder = m_dir.filePath("a-file");
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("TMPDIR", QFile::encodeName(notAFolder));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot create the recording store in "
                                                          + QRegularExpression::escape(notAFolder)));
    VideoImporter importer;
    QVERIFY(importer.storeError().startsWith("Cannot create the recording store in " + notAFolder + ": "));
    QSignalSpy changed(&importer, &VideoImporter::storeErrorChanged);
    const QList<VideoImporter::Reply> replies = importAll(importer, {m_clip});
    QCOMPARE(replies.size(), 1);
    QVERIFY(replies[0].error);
    QVERIFY(importer.storeError().startsWith("Cannot create the recording store in "));
    QCOMPARE(changed.count(), 0);
}

// The private folder removed while the program runs (a clean-up of the
// temporary folder) and made again, open to others or as a link: the import
// writes nothing there and says why.
void TestRecordingStoreFolder::replacedFolderIsNotWrittenInto()
{
    VideoImporter importer;
    const QString folder = storeParent(importer);
    const QString elsewhere = m_dir.filePath("elsewhere-store");
    QVERIFY(QDir().mkpath(elsewhere));
    for (const QString &kind : {QStringLiteral("open folder"), QStringLiteral("link")}) {
        QVERIFY(QDir(folder).removeRecursively() || QFile::remove(folder));
        if (kind == "link") {
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recording store's folder .* is gone or not ours"));
        const QList<VideoImporter::Reply> replies = importAll(importer, {m_clip});
        QVERIFY2(replies[0].error, qPrintable(kind));
        QVERIFY2(importer.storeError().contains("is gone or not ours any more"), qPrintable(kind));
        QVERIFY2(filesBelow(folder).isEmpty(), qPrintable(kind));
        QVERIFY2(filesBelow(elsewhere).isEmpty(), qPrintable(kind));
    }
    QVERIFY(QFile::remove(folder));
}

QTEST_GUILESS_MAIN(TestRecordingStoreFolder)
#include "tst_recordingstorefolder.moc"
