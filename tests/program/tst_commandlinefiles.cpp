/*
 * Tests how the program turns its startup arguments into recordings it can open.
 * Startup::commandLineFiles should give absolute, cleaned local paths in argument order: relative
 * ones resolve against the current folder, file URLs are unescaped and empty arguments are
 * dropped. RawNameLinks::openableArguments takes the arguments Qt decoded together with their raw
 * bytes, and must return one path per decoded argument that opens the same file under a readable
 * UTF-8 name. The second test writes raw-named files into a temporary folder with writeRaw and
 * makes it the current folder. It then checks each returned path's contents and name.
 */
#include "rawnamelinks.h"
#include "startup.h"

#include <QDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes `content` into a file named by raw bytes, inside `folder`.
bool writeRaw(const QString &folder, const QByteArray &name, const QByteArray &content)
{
    // The path stays a byte array so the name's bytes reach open() unchanged, without passing
    // through a QString.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    // O_TRUNC makes a rewrite replace any earlier content.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, and the descriptor is closed in either case.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unopenable path yields a marker that cannot equal any expected content, so the comparison
    // fails and shows why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

} // namespace

// The program's arguments as the recordings to import at start.
class TestCommandLineFiles : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        // Expected relative results are built from the folder that is current while the rows are
        // made.
        const QString here = QDir::currentPath();
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("absolute") << QStringList{"/videos/a.mp4"} << QStringList{"/videos/a.mp4"};
        QTest::newRow("relative, in order")
            << QStringList{"b.mp4", "sub/a b.3gp"}
            << QStringList{here + "/b.mp4", here + "/sub/a b.3gp"};
        QTest::newRow("file URL, escaped")
            << QStringList{"file:///videos/door%20one.mp4"} << QStringList{"/videos/door one.mp4"};
        QTest::newRow("empty arguments skipped") << QStringList{"", "/v/a.mp4", ""} << QStringList{"/v/a.mp4"};
        // The ".." segment is collapsed: "/v/x/../a.mp4" loses "x/.." and becomes "/v/a.mp4".
        QTest::newRow("dots resolved") << QStringList{"/v/x/../a.mp4"} << QStringList{"/v/a.mp4"};
    }

    void paths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(Startup::commandLineFiles(arguments), expected);
    }

    // Names whose bytes are no UTF-8 (Latin-1 from an old USB stick) open
    // through a link with a readable name; every other argument stays.
    void undecodableNamesOpen_data()
    {
        QTest::addColumn<QList<QByteArray>>("raw");     // "$DIR" is the folder of the files
        QTest::addColumn<QStringList>("decoded");       // what Qt hands the program
        QTest::addColumn<QList<QByteArray>>("contents"); // of the file each argument opens
        QTest::addColumn<QStringList>("names");          // of what each argument names

        const QByteArray cafe("caf\xe9.mp4");
        const QString shown = QString::fromUtf8("caf\xc3\xa9.mp4");
        QTest::newRow("absolute") << QList<QByteArray>{"$DIR/" + cafe} << QStringList{"$DIR/" + QFile::decodeName(cafe)}
                                  << QList<QByteArray>{"e9"} << QStringList{shown};
        QTest::newRow("relative") << QList<QByteArray>{cafe} << QStringList{QFile::decodeName(cafe)}
                                  << QList<QByteArray>{"e9"} << QStringList{shown};
        // Qt strips its own options from the decoded list, so here raw has four entries while
        // decoded has two. The result must still follow decoded.
        QTest::newRow("options Qt took out")
            << QList<QByteArray>{"-platform", "offscreen", cafe, "plain.mp4"}
            << QStringList{QFile::decodeName(cafe), "plain.mp4"} << QList<QByteArray>{"e9", "plain"}
            << QStringList{shown, "plain.mp4"};
        // Both read "caf\uFFFD.mp4" once decoded.
        QTest::newRow("two names that decode alike")
            << QList<QByteArray>{"caf\xe8.mp4", cafe}
            << QStringList{QFile::decodeName("caf\xe8.mp4"), QFile::decodeName(cafe)}
            << QList<QByteArray>{"e8", "e9"} << QStringList{QString::fromUtf8("caf\xc3\xa8.mp4"), shown};
    }

    void undecodableNamesOpen()
    {
        QFETCH(QList<QByteArray>, raw);
        QFETCH(QStringList, decoded);
        QFETCH(QList<QByteArray>, contents);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        // All three files are written for every row, so each row finds the names it refers to.
        QVERIFY(writeRaw(dir.path(), "caf\xe9.mp4", "e9"));
        QVERIFY(writeRaw(dir.path(), "caf\xe8.mp4", "e8"));
        QVERIFY(writeRaw(dir.path(), "plain.mp4", "plain"));
        const QString here = QDir::currentPath();
        // Relative rows resolve inside the temporary folder only while it is current.
        QVERIFY(QDir::setCurrent(dir.path()));
        // The placeholder becomes the encoded folder bytes in raw and the folder string in
        // decoded, so both lists name the same files.
        for (QByteArray &argument : raw)
            argument.replace("$DIR", QFile::encodeName(dir.path()));
        for (QString &argument : decoded)
            argument.replace("$DIR", dir.path());

        RawNameLinks links;
        const QStringList openable = links.openableArguments(decoded, raw);
        // Raw-only entries such as the Qt options must produce no extra paths.
        QCOMPARE(openable.size(), decoded.size());
        for (int i = 0; i < openable.size(); ++i) {
            QCOMPARE(readAll(openable[i]), contents[i]);
            // The name must be the readable one, not the undecodable original, while the contents
            // still show which file was reached.
            QCOMPARE(QFileInfo(openable[i]).fileName(), names[i]);
            // What the media reader and the player get: UTF-8 that names it.
            QCOMPARE(QString::fromUtf8(openable[i].toUtf8()), openable[i]);
        }
        // Restores the folder that was current before the test.
        QVERIFY(QDir::setCurrent(here));
    }
};

QTEST_APPLESS_MAIN(TestCommandLineFiles)
#include "tst_commandlinefiles.moc"
