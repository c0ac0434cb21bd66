/*
 * Tests ValidationSession, which derives a 64-character key from a set of recordings' paths, sizes
 * and modification times and keeps one JSON file per key in its folder. Cases cover how the key
 * reacts to paths and file changes, keys of the wrong shape, unusable files in a session's place,
 * writes cut short by a crash or a full disk, and age-based cleanup. init empties the session
 * folder before each test. main sets the organization and application names that decide the
 * folder, and when started with childFlag it runs saveTwice instead of the tests, as the child
 * process of killedWriteKeepsThePreviousSession.
 */
#include "validationsession.h"

#include "../services/fulldisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comparing the byte count makes a short write fail the test.
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void touch(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // ReadWrite rather than WriteOnly so an existing file's content is not truncated; only its
    // modification time changes.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QString key(const ValidationSession &session, const QStringList &paths)
{
    // Yields an empty string when identify returns no "key" entry.
    return session.identify(paths).value("key").toString();
}

// The child process of killedWriteKeepsThePreviousSession: saves `first`,
// then `second`, which the fault hook interrupts.
const char childFlag[] = "--save-twice";
// 64 lowercase hex digits, a shape the session accepts as a key.
const QString childKey = QString(64, QLatin1Char('c'));

int saveTwice()
{
    ValidationSession session;
    // An error on the first save exits normally with 2, which the parent sees as a failure because
    // it expects a crash.
    if (!session.save(childKey, QStringLiteral("{\"first\": true}")).isEmpty())
        return 2;
    // The padding makes the second file much larger than the first.
    session.save(childKey, QStringLiteral("{\"second\": true, \"padding\": \"%1\"}").arg(QString(4096, 'x')));
    return 3; // not reached: the hook kills the process
}

} // namespace

class TestValidationSession : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The folder depends on the organization and application names set in main.
        QDir(ValidationSession().folder()).removeRecursively();
    }

    void keyFollowsTheRecordings()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.mp4");
        const QString b = dir.filePath("b.mp4");
        writeBytes(a, "aaaa");
        writeBytes(b, "bbbbbb");
        // A fixed UTC time so both files carry the same modification time.
        const QDateTime time = QDateTime::fromString("2017-07-18T10:00:00Z", Qt::ISODate);
        touch(a, time);
        touch(b, time);

        ValidationSession session;
        // Passed as b then a; the recordings come back sorted by path.
        const QVariantMap identity = session.identify({ b, a });
        const QString original = identity.value("key").toString();
        QCOMPARE(original.size(), 64);
        // Sorted by path, with size and modification time.
        const QVariantList recordings = identity.value("recordings").toList();
        QCOMPARE(recordings.size(), 2);
        QCOMPARE(recordings[0].toMap().value("path").toString(), a);
        QCOMPARE(recordings[0].toMap().value("size").toLongLong(), 4);
        QCOMPARE(recordings[0].toMap().value("modified").toLongLong(), time.toMSecsSinceEpoch());
        QCOMPARE(recordings[1].toMap().value("path").toString(), b);

        // The order of choice does not matter; a relative spelling of the
        // same path neither.
        QCOMPARE(key(session, { a, b }), original);
        // "/./a.mp4" is normalised to the same path as a.
        QCOMPARE(key(session, { dir.path() + "/./a.mp4", b }), original);

        // A different set, a changed time or a changed size is another key.
        QVERIFY(key(session, { a }) != original);
        touch(a, time.addSecs(1));
        QVERIFY(key(session, { a, b }) != original);
        touch(a, time);
        // Restoring the time restores the key, so the key reflects only the files' current state.
        QCOMPARE(key(session, { a, b }), original);
        writeBytes(a, "aaaaa");
        // The size goes from 4 to 5 bytes while the time is reset, so only the size differs.
        touch(a, time);
        QVERIFY(key(session, { a, b }) != original);
    }

    // A file with an undecodable name is opened through a link of the
    // running program, another one each run; its key must not change with
    // the link, or its validation could never be resumed.
    void undecodableNameKeepsItsKeyAcrossLinks()
    {
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9 1%.mp4";
        // Created through POSIX calls on raw bytes so no QString conversion touches the name;
        // O_EXCL fails if the file already exists.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "abc", 3), ssize_t(3));
        ::close(fd);
        const QByteArray plain = QFile::encodeName(dir.filePath("plain.mp4"));
        writeBytes(dir.filePath("plain.mp4"), "abcd");

        QStringList rawLinks;
        QStringList plainLinks;
        // Each run folder holds its own links to both files, standing for the per-run links the
        // comment above describes.
        for (const QString run : { "run1", "run2" }) {
            QVERIFY(QDir(dir.path()).mkdir(run));
            rawLinks << dir.filePath(run + QString::fromLatin1("/caf\xE9 1%.mp4"));
            plainLinks << dir.filePath(run + "/plain.mp4");
            QCOMPARE(::symlink(raw.constData(), QFile::encodeName(rawLinks.last()).constData()), 0);
            QCOMPARE(::symlink(plain.constData(), QFile::encodeName(plainLinks.last()).constData()), 0);
        }

        ValidationSession session;
        const QVariantMap identity = session.identify({ rawLinks[0] });
        // Links from two different runs must give one key.
        QCOMPARE(key(session, { rawLinks[1] }), identity.value("key").toString());
        const QVariantMap recording = identity.value("recordings").toList().value(0).toMap();
        // The temporary folder's name is plain ASCII.
        QCOMPARE(recording.value("path").toString(), "raw:" + dir.path() + "/caf%E9%201%25.mp4");
        QCOMPARE(recording.value("size").toLongLong(), 3);

        // A link to a readable name stays known by its own path.
        QVERIFY(key(session, { plainLinks[0] }) != key(session, { plainLinks[1] }));
        QCOMPARE(session.identify({ plainLinks[0] }).value("recordings").toList().value(0).toMap()
                         .value("path").toString(), plainLinks[0]);
    }

    void saveReadRemove()
    {
        ValidationSession session;
        const QString k = QString(64, QLatin1Char('a'));
        QCOMPARE(session.read(k), QString()); // none yet, and no warning
        // An empty return means success; the non-ASCII content must read back unchanged.
        QCOMPARE(session.save(k, QStringLiteral("{\"t\": \"\u00e9\"}")), QString());
        QCOMPARE(session.filePath(k), session.folder() + "/validation-" + k + ".json");
        QVERIFY(QFile::exists(session.filePath(k)));
        QCOMPARE(session.read(k), QStringLiteral("{\"t\": \"\u00e9\"}"));
        QVERIFY(session.remove(k));
        QVERIFY(!QFile::exists(session.filePath(k)));
        // Removing a key with no file still returns true.
        QVERIFY(session.remove(k)); // nothing left is fine
    }

    void keysThatAreNoKeysTouchNothing()
    {
        ValidationSession session;
        // Empty, path-climbing, 63 characters, uppercase and non-hex keys: no path is built, save
        // reports an error, read is empty and remove fails.
        for (const QString &bad : { QString(), QStringLiteral("../../etc/passwd"), QString(63, 'a'),
                                    QString(64, 'A'), QString(64, 'g') }) {
            QCOMPARE(session.filePath(bad), QString());
            QVERIFY(!session.save(bad, "{}").isEmpty());
            QCOMPARE(session.read(bad), QString());
            QVERIFY(!session.remove(bad));
        }
    }

    void unusableFilesAreIgnoredWithAWarning_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty") << QByteArray() << "is empty";
        // One byte over the limit.
        QTest::newRow("oversized") << QByteArray(ValidationSession::maxFileSize + 1, ' ') << "is too large";
    }

    void unusableFilesAreIgnoredWithAWarning()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        ValidationSession session;
        const QString k = QString(64, QLatin1Char('b'));
        QVERIFY(QDir().mkpath(session.folder()));
        // Written directly in the session file's place, bypassing save.
        writeBytes(session.filePath(k), content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Validation session ignored: .* " + warning));
        QCOMPARE(session.read(k), QString());
    }

    void killedWriteKeepsThePreviousSession()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment; the parent's own saves are unaffected.
        env.insert("COUNTPROOF_SESSION_WRITE_FAULT", "2:100");
        child.setProcessEnvironment(env);
        // Runs this same test program with childFlag, so its main calls saveTwice.
        child.start(QCoreApplication::applicationFilePath(), { childFlag });
        QVERIFY(child.waitForFinished(30000));
        // A crash exit shows the hook killed the child, rather than it returning 2 or 3.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        ValidationSession session;
        QCOMPARE(session.read(childKey), QStringLiteral("{\"first\": true}"));
        // Whatever the interrupted write left (Linux writes into an unnamed
        // file), no other file passes as the session.
        const QStringList files = QDir(session.folder()).entryList({ "validation-*.json" }, QDir::Files);
        // Exactly one file matches the session pattern: the first save's.
        QCOMPARE(files, QStringList{ QFileInfo(session.filePath(childKey)).fileName() });
        // Whatever it left is plainly a leftover of ours.
        const QStringList leftovers = QDir(session.folder()).entryList({ "validation-*.json.*" }, QDir::Files);
        // Any leftover must carry the ".countproof-unsaved-" marker that removeOlderThan
        // recognises.
        for (const QString &leftover : leftovers)
            QVERIFY2(leftover.contains(".countproof-unsaved-"), qPrintable(leftover));
    }

    void fullDiskKeepsThePreviousSession()
    {
        FullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        // Points the session folder at the full disk before the session is used; restored at the
        // end.
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
        ValidationSession session;
        const QString k = QString(64, QLatin1Char('d'));
        const QString earlier = QStringLiteral("{\"counts\": [1, 2, 3]}");
        QCOMPARE(session.save(k, earlier), QString());
        QFile file(session.filePath(k));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first save had room; its bytes are kept to check they survive the failed save.
        const QByteArray bytes = file.readAll();
        file.close();
        QVERIFY(disk.fill());

        const QString error = session.save(k, QStringLiteral("{\"counts\": [4, 5, 6]}"));
        // The error names the session file and carries the system's out-of-space message.
        QVERIFY2(error.contains(session.filePath(k)), qPrintable(error));
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // No temporary file, hidden ones included, is left beside the session file.
        QCOMPARE(QDir(session.folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ QFileInfo(file).fileName() });
        qputenv("XDG_DATA_HOME", home);
    }

    // A link planted in the session file's place: the save replaces the
    // link with a file of ours and never writes where it points.
    void linkInPlaceOfTheSessionIsReplaced_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("dangling link") << false;
    }

    void linkInPlaceOfTheSessionIsReplaced()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("precious.txt");
        if (targetExists)
            writeBytes(target, "precious");
        ValidationSession session;
        const QString k = QString(64, QLatin1Char('e'));
        QVERIFY(QDir().mkpath(session.folder()));
        // The link is planted before any save, at the exact path the save will use.
        QVERIFY(QFile::link(target, session.filePath(k)));

        QCOMPARE(session.save(k, "{}"), QString());
        QVERIFY(!QFileInfo(session.filePath(k)).isSymLink());
        QCOMPARE(session.read(k), QStringLiteral("{}"));
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("precious"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        // The new file must not be readable by other users.
        QVERIFY((QFileInfo(session.filePath(k)).permissions() & QFileDevice::ReadOther) == 0);
    }

    // Nothing to read there: a read must neither wait for a writer nor
    // take what one sends.
    void fifoInPlaceOfTheSessionIsIgnored()
    {
        ValidationSession session;
        const QString k = QString(64, QLatin1Char('f'));
        QVERIFY(QDir().mkpath(session.folder()));
        QCOMPARE(::mkfifo(QFile::encodeName(session.filePath(k)).constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Validation session ignored: .* is not a regular file$"));
        // Must return at once: with no writer on the FIFO, a blocking open would hang the test.
        QCOMPARE(session.read(k), QString());
        // And a save puts a file in its place.
        QCOMPARE(session.save(k, "{}"), QString());
        QCOMPARE(session.read(k), QStringLiteral("{}"));
    }

    void oldFilesAreRemoved()
    {
        ValidationSession session;
        const QString fresh = QString(64, QLatin1Char('1'));
        const QString old = QString(64, QLatin1Char('2'));
        QCOMPARE(session.save(fresh, "{}"), QString());
        QCOMPARE(session.save(old, "{}"), QString());
        // A leftover named after an old session file; it goes along with that file.
        const QString oldLeftover = session.filePath(old) + ".AbC123";
        const QString stranger = session.folder() + "/notes.json";
        writeBytes(oldLeftover, "{\"par");
        writeBytes(stranger, "{}");
        // For the 30-day limit below: "old" is 31 days old, "fresh" 29.
        const QDateTime monthAgo = QDateTime::currentDateTimeUtc().addDays(-31);
        touch(session.filePath(old), monthAgo);
        touch(oldLeftover, monthAgo);
        touch(stranger, monthAgo);
        touch(session.filePath(fresh), QDateTime::currentDateTimeUtc().addDays(-29));

        // Leftovers of our own interrupted writes go once no write can still
        // be running; one of this minute may be another copy's write.
        const QString staleWrite = session.filePath(fresh) + ".countproof-unsaved-Xy12Zw";
        const QString runningWrite = session.filePath(fresh) + ".countproof-unsaved-Ab34Cd";
        writeBytes(staleWrite, "{\"par");
        writeBytes(runningWrite, "{\"par");
        // staleWrite is 11 minutes old, while runningWrite was just written.
        touch(staleWrite, QDateTime::currentDateTimeUtc().addSecs(-11 * 60));

        // Three files go: the old session file, its leftover and the stale write.
        QCOMPARE(session.removeOlderThan(30), 3);
        QVERIFY(QFile::exists(session.filePath(fresh)));
        QVERIFY(!QFile::exists(session.filePath(old)));
        QVERIFY(!QFile::exists(oldLeftover));
        QVERIFY(!QFile::exists(staleWrite));
        QVERIFY(QFile::exists(runningWrite));
        QVERIFY(QFile::exists(stranger)); // not ours
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program's identity: the same data folder.
    QCoreApplication::setOrganizationName("Arvelo");
    QCoreApplication::setApplicationName("Countproof");
    // Checked before the tests run, so the child only saves and never runs them.
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0)
        return saveTwice();
    TestValidationSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_validationsession.moc"
