/*
 * Data-driven tests of Shell's path helpers (realpathStrip, realpathJoin, dirname, basename, pwd)
 * and of its find, mkdir and rm commands. initTestCase makes a "work" folder inside a
 * QTemporaryDir the current directory, and init empties and recreates it before every test. Each
 * test therefore builds its own files with touch, calls Shell, and compares the result, the
 * warnings and what is left on disk. Expected strings use placeholders such as "$CWD", "$PARENT"
 * and "@" that the test functions replace before comparing.
 */
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates any missing parent folders and an empty file; opening with WriteOnly truncates an
// existing one. A failed QVERIFY2 returns only from this helper, not from the calling test.
void touch(const QString &path)
{
    QDir().mkpath(Shell::dirname(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// Every entry below `root`, hidden ones included, as sorted relative paths.
QStringList tree(const QString &folder)
{
    // Made absolute so relativeFilePath yields paths below the root even when the folder is given
    // relatively.
    const QString root = QFileInfo(folder).absoluteFilePath();
    QStringList entries;
    // Symbolic links are not followed without QDirIterator::FollowSymlinks, so "link" is listed
    // but nothing behind it is.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    // Sorting makes the comparison independent of the order the file system returns entries in.
    entries.sort();
    return entries;
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void realpathStrip_data();
    void realpathStrip();
    void realpathJoin_data();
    void realpathJoin();
    void dirname_data();
    void dirname();
    void basename_data();
    void basename();
    void pwd();
    void find_data();
    void find();
    void mkdir_data();
    void mkdir();
    void rm_data();
    void rm();
    void rmPreserved_data();
    void rmPreserved();

private:
    QTemporaryDir m_temp;
    QString m_work; // the current directory during each test
};

void TestShell::initTestCase()
{
    // QStandardPaths warns on every lookup while the runtime folder is open
    // to others; rm looks up every standard location.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Left alone when the variable is unset or empty.
    if (!runtime.isEmpty())
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(m_temp.isValid());
    m_work = QDir(m_temp.path()).absoluteFilePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_work));
    QVERIFY(QDir::setCurrent(m_work));
    // Re-read from the process so m_work has the exact spelling that relative paths resolve
    // against, which can differ from the QTemporaryDir path.
    m_work = QDir::currentPath();
}

void TestShell::init()
{
    // Each test starts from an empty current directory.
    QVERIFY(QDir(m_work).removeRecursively());
    QVERIFY(QDir().mkpath(m_work));
    // The old current directory was just deleted, so the process is pointed at the recreated
    // folder.
    QVERIFY(QDir::setCurrent(m_work));
}

void TestShell::realpathStrip_data()
{
    // "$CWD" and "$PARENT" stand for the current directory and its parent.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << "/a/b" << "/a/b";
    QTest::newRow("doubled slashes, dots, trailing slash") << "/a//b/./c/" << "/a/b/c";
    QTest::newRow("dot-dot resolved") << "/a/b/../c" << "/a/c";
    // ".." never climbs above the root: "/.." stays "/", "a/.." cancels, the next ".." stays at
    // "/", leaving "/b".
    QTest::newRow("dot-dot above the root") << "/../a/../../b" << "/b";
    QTest::newRow("everything cancelled") << "/a/b/../.." << "/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("relative") << "x/y" << "$CWD/x/y";
    // "x/.." cancels, the second ".." climbs from the current directory to its parent, then
    // "y/./z/" adds "y/z".
    QTest::newRow("relative with dot-dot") << "x/../../y/./z/" << "$PARENT/y/z";
    QTest::newRow("dot") << "." << "$CWD";
    // An empty path resolves like "." to the current directory.
    QTest::newRow("empty") << "" << "$CWD";
    // Percent escapes are decoded: "%20" becomes a space and "%23" a '#'.
    QTest::newRow("file url") << "file:///tmp/a%20b/c%23d.csv" << "/tmp/a b/c#d.csv";
    QTest::newRow("file url, not normalised in the url") << "file:///tmp//a/./b/" << "/tmp/a/b";
    // The slash in front of a drive letter is dropped.
    QTest::newRow("file url, drive") << "file:///C:/Users/me/v.mp4" << "C:/Users/me/v.mp4";
    QTest::newRow("file url, drive with dot-dot") << "file:///C:/Users/me/../you/" << "C:/Users/you";
    QTest::newRow("drive path") << "C:/a/./b//c" << "C:/a/b/c";
    // With a host, the path becomes a "//server" network path and is left unnormalised: the ".."
    // stays.
    QTest::newRow("file url with host") << "file://server/share/a/../v.mp4"
                                        << "//server/share/a/../v.mp4";
    // Backslashes become slashes.
    QTest::newRow("backslash network path") << "\\\\server\\share\\v.mp4" << "//server/share/v.mp4";
    QTest::newRow("slash network path") << "//server/share/./v.mp4" << "//server/share/./v.mp4";
    // The qrc scheme maps to the ":" resource prefix, and the three-slash form is normalised.
    QTest::newRow("qrc url") << "qrc:/Tallyscope/main.qml" << ":/Tallyscope/main.qml";
    QTest::newRow("qrc url, three slashes") << "qrc:///Tallyscope/./x/../main.qml"
                                            << ":/Tallyscope/main.qml";
    QTest::newRow("resource path") << ":/Tallyscope/main.qml" << ":/Tallyscope/main.qml";
    // Outside a URL a '#' is an ordinary character, not a fragment.
    QTest::newRow("hash in a plain path") << "/tmp/a#b.csv" << "/tmp/a#b.csv";
}

void TestShell::realpathStrip()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // "$PARENT" is derived with Shell::dirname, so these rows also rely on dirname being right.
    const QString parent = Shell::dirname(m_work);
    expected.replace(QLatin1String("$CWD"), m_work).replace(QLatin1String("$PARENT"), parent);
    QCOMPARE(Shell::realpathStrip(input), expected);
}

void TestShell::realpathJoin_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty sub") << "/a//b/" << "" << "/a/b";
    QTest::newRow("plain sub") << "/a" << "x" << "/a/x";
    // A leading slash in the sub path does not make it absolute; it is still joined under the
    // base.
    QTest::newRow("sub with leading slash") << "/a" << "/x" << "/a/x";
    QTest::newRow("base with trailing slash") << "/a/" << "x/" << "/a/x";
    QTest::newRow("sub climbs") << "/a/b" << "../c" << "/a/c";
    QTest::newRow("file url base") << "file:///docs" << "Validation result" << "/docs/Validation result";
    QTest::newRow("relative base") << "x" << "y" << "$CWD/x/y";
}

void TestShell::realpathJoin()
{
    QFETCH(QString, base);
    QFETCH(QString, sub);
    QFETCH(QString, expected);
    expected.replace(QLatin1String("$CWD"), m_work);
    QCOMPARE(Shell::realpathJoin(base, sub), expected);
}

void TestShell::dirname_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bare name") << "v.mp4" << ".";
    QTest::newRow("below the root") << "/v.mp4" << "/";
    QTest::newRow("nested") << "/a/b/v.mp4" << "/a/b";
    // Trailing slashes are dropped before taking the parent: "/a/b//" is treated as "/a/b", giving
    // "/a".
    QTest::newRow("trailing slashes ignored") << "/a/b//" << "/a";
    QTest::newRow("relative") << "a/b" << "a";
    // The separator itself is not kept: "a//b" gives "a", not "a/".
    QTest::newRow("doubled separator") << "a//b" << "a";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("only slashes") << "///" << "/";
    QTest::newRow("drive") << "C:/videos/v.mp4" << "C:/videos";
}

void TestShell::dirname()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Shell::dirname(path), expected);
}

void TestShell::basename_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The root, however many slashes spell it, is its own basename.
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("only slashes") << "///" << "/";
    QTest::newRow("bare name") << "v.mp4" << "v.mp4";
    QTest::newRow("nested") << "/a/b/v.mp4" << "v.mp4";
    QTest::newRow("trailing slash") << "/a/b/" << "b";
    // Wildcards are returned as written, not expanded.
    QTest::newRow("pattern") << "/a/*.db" << "*.db";
}

void TestShell::basename()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Shell::basename(path), expected);
}

void TestShell::pwd()
{
    QCOMPARE(Shell::pwd(), m_work);
    QVERIFY(QDir::setCurrent(m_temp.path()));
    // pwd follows a change of directory made after the test started; init restores the working
    // folder before the next test.
    QCOMPARE(Shell::pwd(), QDir::currentPath());
}

void TestShell::find_data()
{
    // Results are relative to the root; "@" stands for the root as spelled.
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // Files of the root come before those of deeper folders, with names ordered regardless of
    // case; ".hidden.db" is never listed, and nothing appears twice despite the loop link.
    const QStringList dbFiles{"@/a.DB", "@/B.db", "@/Alpha/z.db", "@/sub/x.db", "@/sub/deeper/y.db"};
    QTest::newRow("wildcard, relative root") << "tree" << "*.db" << dbFiles;
    QTest::newRow("wildcard ignores case") << "tree" << "*.DB" << dbFiles;
    QTest::newRow("dotted root spelling") << "./tree/" << "*.db" << dbFiles;
    QTest::newRow("absolute root") << "$CWD/tree" << "*.db" << dbFiles;
    // m_work starts with '/', so this becomes a three-slash file URL.
    QTest::newRow("file url root") << "file://$CWD/tree" << "*.db" << dbFiles;
    QTest::newRow("exact name") << "tree" << "x.db" << QStringList{"@/sub/x.db"};
    // Only "deeper" matches; the root "tree" and ".hidden.db" also contain an 'e' but are not
    // listed.
    QTest::newRow("folders match too") << "tree" << "*e*" << QStringList{"@/sub/deeper"};
    QTest::newRow("no match") << "tree" << "*.mp4" << QStringList{};
    // The root is listed only when there is no filter, followed level by level by each folder's
    // entries in case-insensitive order, the link included.
    QTest::newRow("empty filter: root first, breadth first")
        << "tree" << ""
        << QStringList{"@",          "@/a.DB",        "@/Alpha",      "@/B.db",
                       "@/c.txt",    "@/sub",         "@/Alpha/z.db", "@/sub/deeper",
                       "@/sub/loop", "@/sub/x.db",    "@/sub/deeper/y.db"};
}

void TestShell::find()
{
    QFETCH(QString, root);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);

    for (const char *file : {"tree/B.db", "tree/a.DB", "tree/c.txt", "tree/.hidden.db",
                             "tree/sub/x.db", "tree/sub/deeper/y.db", "tree/Alpha/z.db"})
        touch(QString::fromLatin1(file));
    // A link back to the root must be listed but not walked into.
    QVERIFY(QFile::link(m_work + "/tree", "tree/sub/loop"));

    root.replace(QLatin1String("$CWD"), m_work);
    for (QString &path : expected)
        path.replace(0, 1, root);
    QCOMPARE(Shell::find(root, filter), expected);
}

void TestShell::mkdir_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("exists");

    QTest::newRow("-p creates parents") << "-p" << "n/a/b" << true << "" << true;
    QTest::newRow("-p on an existing folder") << "-p" << "existing" << true << "" << true;
    // "-p" fails on an existing file without any expected warning; the file itself stays.
    QTest::newRow("-p on an existing file") << "-p" << "file" << false << "" << true;
    QTest::newRow("plain") << "" << "new" << true << "" << true;
    // The warning names the absolute path that was passed in.
    QTest::newRow("plain on an existing folder")
        << "" << "existing" << false << "mkdir: $CWD/existing: File exists" << true;
    // An empty warning column means no warning is set to be ignored.
    QTest::newRow("plain without parent") << "" << "missing/new" << false << "" << false;
    // An unknown option fails before anything is created.
    QTest::newRow("bad option") << "-x" << "bad" << false << "mkdir: Unknown option 'x'." << false;
}

void TestShell::mkdir()
{
    QFETCH(QString, options);
    QFETCH(QString, path);
    QFETCH(bool, result);
    QFETCH(QString, warning);
    QFETCH(bool, exists);

    QVERIFY(QDir().mkdir("existing"));
    touch("file");
    // Passed as an absolute path so the "$CWD" in the expected warning matches what mkdir prints.
    const QString absolute = m_work + "/" + path;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.replace("$CWD", m_work)));
    QCOMPARE(Shell::mkdir(options, absolute), result);
    QCOMPARE(QFileInfo::exists(absolute), exists);
}

void TestShell::rm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("remaining");

    // The full listing before any removal; "other/.hidden" also exists but is checked apart from
    // this listing.
    const QStringList all{"a.db", "b.DB", "dir", "dir/inner.db", "keep.txt", "link", "other"};
    // The match ignores case, so "b.DB" goes too; "dir/inner.db" stays because the pattern does
    // not reach into subfolders.
    QTest::newRow("wildcard files") << "w/*.db" << false << false << true << QStringList{}
                                    << QStringList{"dir", "dir/inner.db", "keep.txt", "link", "other"};
    QTest::newRow("single file") << "w/keep.txt" << false << false << true << QStringList{}
                                 << QStringList{"a.db", "b.DB", "dir", "dir/inner.db", "link", "other"};
    // The warning names only the last path component; with force the same miss succeeds silently.
    QTest::newRow("no match") << "w/*.mp4" << false << false << false
                              << QStringList{"rm: *.mp4: No such file or directory"} << all;
    QTest::newRow("no match, forced") << "w/*.mp4" << false << true << true << QStringList{} << all;
    QTest::newRow("missing folder") << "w/none/x" << false << false << false
                                    << QStringList{"rm: x: No such file or directory"} << all;
    QTest::newRow("folder without recursion") << "w/dir" << false << false << false
                                              << QStringList{"rm: dir: is a directory"} << all;
    QTest::newRow("folder, recursive, trailing slash")
        << "w/dir/" << true << false << true << QStringList{}
        << QStringList{"a.db", "b.DB", "keep.txt", "link", "other"};
    // The link is removed as a file, while each real folder is refused with its own warning, so
    // the call as a whole fails.
    QTest::newRow("everything without recursion: files go, folder stays")
        << "w/*" << false << false << false
        << QStringList{"rm: dir: is a directory", "rm: other: is a directory"}
        << QStringList{"dir", "dir/inner.db", "other"};
    // The link is removed, never the folder behind it.
    QTest::newRow("linked folder, recursive") << "w/link" << true << false << true << QStringList{}
                                              << QStringList{"a.db", "b.DB", "dir", "dir/inner.db",
                                                             "keep.txt", "other"};
    // An empty path fails even with both recursion and force set.
    QTest::newRow("empty path") << "" << true << true << false
                                << QStringList{"rm: it do not accept empty argument"} << all;
}

void TestShell::rm()
{
    QFETCH(QString, path);
    QFETCH(bool, recursive);
    QFETCH(bool, force);
    QFETCH(bool, result);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, remaining);

    for (const char *file : {"w/a.db", "w/b.DB", "w/keep.txt", "w/dir/inner.db", "w/other/.hidden"})
        touch(QString::fromLatin1(file));
    // w/link points at the real folder w/other.
    QVERIFY(QFile::link(m_work + "/w/other", "w/link"));

    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(Shell::rm(path, recursive, false, force), result);
    // The hidden file behind the link proves a linked folder's contents
    // survive; it is never listed, so no pattern can remove it directly.
    QVERIFY(QFile::exists("w/other/.hidden"));
    QStringList left = tree("w");
    left.removeAll("other/.hidden");
    // Compared as single strings so a failure shows the whole listing at once.
    QCOMPARE(left.join(", "), remaining.join(", "));
}

void TestShell::rmPreserved_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("pattern");

    // Each row names a real standard location; rmPreserved runs these rows only under the private
    // test HOME.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QTest::newRow("home") << home << home;
    // Reaches the documents folder through a wildcard in its parent rather than by its full name.
    QTest::newRow("documents, by wildcard") << documents << Shell::dirname(documents) + "/Doc*";
    // A trailing slash on the desktop path must still be recognised as the same location.
    QTest::newRow("desktop, trailing slash") << desktop << desktop + "/";
    QTest::newRow("temporary") << temp << temp;
}

void TestShell::rmPreserved()
{
    QFETCH(QString, location);
    QFETCH(QString, pattern);

    // These rows aim a recursive rm at real standard locations: run them only
    // inside the private home that the test set-up provides.
    if (!qEnvironmentVariable("HOME").contains(QLatin1String("/test-home/")))
        QSKIP("needs the private test HOME");

    QVERIFY(QDir().mkpath(location));
    const QString marker = location + "/marker";
    touch(marker);
    // The warning names the location itself, even when the pattern was a wildcard or had a
    // trailing slash.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("rm: %1: is a preserved directory").arg(location)));
    // Refusing a preserved folder still counts as success, and the marker must survive the
    // recursive call.
    QVERIFY(Shell::rm(pattern, true, false, false));
    QVERIFY(QFile::exists(marker));
    // Removes the marker so the real location does not keep it; the folder made by mkpath stays.
    QVERIFY(QFile::remove(marker));
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
