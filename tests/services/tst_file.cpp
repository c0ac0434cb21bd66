/*
 * Unit tests for File's save, its default export folder and its folder accessors. Saves are
 * checked for several path forms, for full replacement, UTF-8 without a byte-order mark and a
 * missing parent folder. A failure midway must leave the earlier file in place and no temporary
 * file beside it. The failures come from an RLIMIT_FSIZE cap through FileSizeLimit, or from a
 * filled tmpfs through FullDisk, which skips the test where it cannot mount one. initTestCase
 * makes the temporary folder current so that relative targets resolve inside it.
 */
#include "file.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only: the failure is recorded, but the calling test goes on
    // with its remaining steps.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Limits the size of any file this process writes, like a full disk does.
class FileSizeLimit
{
public:
    // Lowers only the soft limit and restores the saved limits and the signal handler on
    // destruction, so the object should be scoped tightly around the call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void save_data();
    void save();
    void saveIntoMissingFolder();
    void failedSaveKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void saveFollowsALinkTheUserChose();
    void prepareDefaultExportFolder();
    void folders();

private:
    QTemporaryDir m_temp;
};

void TestFile::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Relative targets such as ./sub/../b.csv then resolve inside the temporary folder.
    QVERIFY(QDir::setCurrent(m_temp.path()));
}

void TestFile::save_data()
{
    QTest::addColumn<QString>("target"); // "$DIR" is the temporary folder
    QTest::addColumn<QString>("written"); // the file that must hold the text
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("local path") << "$DIR/a.csv" << "a.csv" << QByteArray();
    // The %20 must be decoded to a space, so the file written is named "with space.csv".
    QTest::newRow("file url") << "file://$DIR/with%20space.csv" << "with space.csv" << QByteArray();
    // The path passes through a folder sub that never exists; the save must still write b.csv in
    // the current folder.
    QTest::newRow("relative path") << "./sub/../b.csv" << "b.csv" << QByteArray();
    // 4096 bytes before and a shorter text after, so any tail of the old content would show in the
    // comparison.
    QTest::newRow("replaces a longer file") << "$DIR/c.csv" << "c.csv"
                                            << QByteArray(4096, 'x');
}

void TestFile::save()
{
    QFETCH(QString, target);
    QFETCH(QString, written);
    QFETCH(QByteArray, before);

    const QString path = m_temp.filePath(written);
    if (!before.isEmpty())
        write(path, before);

    const QString content = QStringLiteral("Zähler,Kamera\n1,2\n");
    File file;
    // An empty string means success; replace edits target in place, turning $DIR into the real
    // folder.
    QCOMPARE(file.save(target.replace("$DIR", m_temp.path()), content), QString());
    // UTF-8 without a byte-order mark, nothing left of an earlier file.
    QCOMPARE(readAll(path), QByteArray("Z\xc3\xa4hler,Kamera\n1,2\n"));
}

void TestFile::saveIntoMissingFolder()
{
    File file;
    const QString target = m_temp.filePath("missing/x.csv");
    // The save must report an error and must not create the folder on the way.
    QVERIFY(!file.save(target, "x").isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(m_temp.filePath("missing")));
}

void TestFile::failedSaveKeepsTheOldFile()
{
    const QString path = m_temp.filePath("export.csv");
    const QByteArray earlier("an earlier export\n");
    write(path, earlier);

    File file;
    QString error;
    {
        // 1024 bytes is far below the 64 K characters written, so the save must fail; the limit
        // ends with the block, before the file is read back.
        const FileSizeLimit limit(1024);
        error = file.save(path, QString(64 * 1024, QLatin1Char('y')));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), earlier);
    // No temporary file is left beside it either.
    QCOMPARE(QDir(m_temp.path()).entryList({"export.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"export.csv"});
}

void TestFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // A write that fits QFile's buffer fails only in the final flush.
    QTest::newRow("small export") << 200;
    // Far beyond any write buffer, so this save fails while writing rather than at the final
    // flush.
    QTest::newRow("large export") << 256 * 1024;
}

void TestFile::fullDiskKeepsTheOldFile()
{
    QFETCH(int, size);
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    const QString path = disk.filePath("export.csv");
    const QByteArray earlier("Time,Camera In,Manual In\n10:00:01,1,1\n");
    write(path, earlier);
    // Filled after the old file is written, so that file exists while not one more byte fits.
    QVERIFY(disk.fill());

    File file;
    const QString error = file.save(path, QString(size, QLatin1Char('y')));
    // The message must name both the file and the system's ENOSPC text.
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains("No space left on device"), qPrintable(error));
    QCOMPARE(readAll(path), earlier);
    QCOMPARE(QDir(disk.path()).entryList({"export.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"export.csv"});
}

// The user may save onto a link to a shared file: the file behind it gets
// the text and the link stays.
void TestFile::saveFollowsALinkTheUserChose()
{
    const QString target = m_temp.filePath("shared.csv");
    const QString link = m_temp.filePath("link.csv");
    write(target, "old");
    // QFile::link makes a symbolic link named link that points to target.
    QVERIFY(QFile::link(target, link));
    File file;
    QCOMPARE(file.save(link, "new"), QString());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
    // After the save, others can still read the file behind the link.
    QCOMPARE(QFileInfo(target).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

void TestFile::prepareDefaultExportFolder()
{
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).first();
    const QString expected = QDir::cleanPath(documents + "/Validation result");
    // Removed first, so the call has to create the folder.
    QDir(expected).removeRecursively();

    File file;
    QCOMPARE(file.prepareDefaultExportFolder(), expected);
    QVERIFY(QFileInfo(expected).isDir());

    const QString earlier = expected + "/earlier.csv";
    write(earlier, "kept");
    // A second call finds the folder in place and leaves its contents alone.
    QCOMPARE(file.prepareDefaultExportFolder(), expected);
    QCOMPARE(readAll(earlier), QByteArray("kept"));
}

void TestFile::folders()
{
    File file;
    QCOMPARE(file.pwd(), QDir::currentPath());
    QCOMPARE(file.pwdUrl(), QUrl::fromLocalFile(QDir::currentPath()).toString());
    QVERIFY(file.pwdUrl().startsWith("file:///"));
    QCOMPARE(file.applicationDirPath(), QCoreApplication::applicationDirPath());
    // A new File has no remembered video folder yet.
    QCOMPARE(file.lastOpenVideoFilder(), QString());
}

QTEST_GUILESS_MAIN(TestFile)
#include "tst_file.moc"
