/*
 * Tests File's open and save dialogs by answering each one from a timer while the File call under
 * test sits in the dialog's modal loop. whenDialogShows polls every 10 ms for the active modal
 * QFileDialog and records its folder, title, filters and name field into the m_seen fields. It
 * then types a name and presses Return, or presses Escape. The checks cover the returned paths,
 * the remembered video folder and its change signal, and which folder a dialog opens in when the
 * given or standard folders are missing.
 */
#include "file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// The File dialogs are Qt's own widget dialogs (no platform theme offers a
// native one here), so the test drives them like a user while the File call
// runs their modal loop.
class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooseTwoFiles();
    void cancelKeepsTheFolder();
    void emptyDirStartsInMovies();
    void missingFoldersAreNotTypedIn_data();
    void missingFoldersAreNotTypedIn();
    void chooseOneFile();
    void saveDialogRecordsNothing();

private:
    // Runs `action` on the file dialog as soon as it is shown.
    void whenDialogShows(const std::function<void(QFileDialog *)> &action);
    static void typeAndAccept(QFileDialog *dialog, const QString &text);
    static void cancel(QFileDialog *dialog);

    QTemporaryDir m_temp;
    QString m_videos;
    QString m_seenFolder;
    QString m_seenFileName;
    QString m_seenTitle;
    QStringList m_seenFilters;
};

void TestFileDialogs::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Canonical, so that comparisons with the dialog's absolute paths match even when the
    // temporary folder lies behind a symbolic link.
    m_videos = QDir(m_temp.path()).canonicalPath() + "/videos";
    QVERIFY(QDir().mkpath(m_videos));
    // Empty files are enough because the dialog only lists names; notes.txt lies outside the video
    // filter.
    for (const char *name : {"a.mp4", "b.mp4", "c.3gp", "notes.txt"}) {
        QFile file(m_videos + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Tests that need the movies folder missing remove it themselves and make it again afterwards.
    QVERIFY(QDir().mkpath(QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).first()));
}

void TestFileDialogs::whenDialogShows(const std::function<void(QFileDialog *)> &action)
{
    // Parented to the test object and deleted with deleteLater once a dialog was seen; until then
    // it keeps polling.
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, action]() {
        // The timer fires inside the dialog's own modal loop, so the test can act while the File
        // call is blocked.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // A dialog can be the active modal widget before it is shown, and acting then would be too
        // early.
        if (!dialog || !dialog->isVisible())
            return;
        // Stops before acting, so one registration answers one dialog only.
        poll->stop();
        poll->deleteLater();
        m_seenFolder = dialog->directory().absolutePath();
        m_seenTitle = dialog->windowTitle();
        m_seenFilters = dialog->nameFilters();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // fileNameEdit is the object name of the name field in Qt's widget dialog; a marker string
        // records that the field is absent.
        m_seenFileName = edit ? edit->text() : QStringLiteral("<no name field>");
        action(dialog);
    });
    poll->start();
}

void TestFileDialogs::typeAndAccept(QFileDialog *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        // Close the dialog so that the failing test does not hang in it.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        QFAIL("the file dialog has no file name field");
    }
    edit->setText(text);
    // Return accepts the dialog as its Open or Save button would; several names go in quoted, as
    // in "\"a.mp4\" \"b.mp4\"".
    QTest::keyClick(edit, Qt::Key_Return);
}

void TestFileDialogs::cancel(QFileDialog *dialog)
{
    // Escape rejects the dialog, so the File call returns empty.
    QTest::keyClick(dialog, Qt::Key_Escape);
}

void TestFileDialogs::chooseTwoFiles()
{
    File file;
    QSignalSpy changed(&file, &File::lastOpenVideoFolderChanged);
    whenDialogShows([](QFileDialog *dialog) { typeAndAccept(dialog, "\"a.mp4\" \"b.mp4\""); });

    // Returns only after the timer has accepted the dialog with both names.
    const QStringList chosen = file.getOpenVideoFileNames("Video", m_videos, "Video (*.mp4 *.3gp)");

    QCOMPARE(chosen, QStringList({m_videos + "/a.mp4", m_videos + "/b.mp4"}));
    QCOMPARE(m_seenFolder, m_videos);
    QCOMPARE(m_seenTitle, QString("Video"));
    QCOMPARE(m_seenFilters, QStringList{"Video (*.mp4 *.3gp)"});
    // The multi-file dialog remembers the folder of the chosen files.
    QCOMPARE(file.lastOpenVideoFilder(), m_videos);
    // Exactly one change signal for one choice.
    QCOMPARE(changed.count(), 1);
}

void TestFileDialogs::cancelKeepsTheFolder()
{
    File file;
    whenDialogShows([](QFileDialog *dialog) { typeAndAccept(dialog, "\"c.3gp\""); });
    // This first choice sets the remembered folder to m_videos, which the cancels below must keep.
    QCOMPARE(file.getOpenVideoFileNames("Video", m_videos, "Video (*.mp4 *.3gp)").size(), 1);
    QCOMPARE(file.lastOpenVideoFilder(), m_videos);

    QSignalSpy changed(&file, &File::lastOpenVideoFolderChanged);
    whenDialogShows(&TestFileDialogs::cancel);
    // Canceling while in a different folder must not move the remembered folder to it.
    QCOMPARE(file.getOpenVideoFileNames("Video", m_temp.path(), "Video (*.mp4 *.3gp)"), QStringList());
    QCOMPARE(file.lastOpenVideoFilder(), m_videos);
    QCOMPARE(changed.count(), 0);

    whenDialogShows(&TestFileDialogs::cancel);
    QCOMPARE(file.getOpenVideoFileName("Video", m_temp.path(), "Video (*.mp4 *.3gp)"), QString());
    QCOMPARE(file.lastOpenVideoFilder(), m_videos);
    QCOMPARE(changed.count(), 0);
}

void TestFileDialogs::emptyDirStartsInMovies()
{
    File file;
    whenDialogShows(&TestFileDialogs::cancel);
    file.getOpenVideoFileNames("Video", QString(), "Video (*.mp4 *.3gp)");
    // With no folder given, the dialog starts in the first standard movies location.
    QCOMPARE(m_seenFolder, QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).first());

    whenDialogShows(&TestFileDialogs::cancel);
    file.getOpenVideoFileName("Video", QString(), "Video (*.mp4 *.3gp)");
    QCOMPARE(m_seenFolder, QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).first());
}

// A remembered folder that was deleted, or a movies folder that was never
// made: the dialog opens in the next folder that exists, its name field
// empty, instead of offering the missing folder's name as a file to open.
void TestFileDialogs::missingFoldersAreNotTypedIn_data()
{
    QTest::addColumn<bool>("moviesExists");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expectedFolder");

    const QString movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).first();
    const QString gone = m_temp.path() + "/deleted since";
    QTest::newRow("no movies folder") << false << QString() << QDir::homePath();
    QTest::newRow("remembered folder gone") << true << gone << movies;
    QTest::newRow("both gone") << false << gone << QDir::homePath();
}

void TestFileDialogs::missingFoldersAreNotTypedIn()
{
    QFETCH(bool, moviesExists);
    QFETCH(QString, dir);
    QFETCH(QString, expectedFolder);

    const QString movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).first();
    // removeRecursively also returns true when the folder does not exist, so the rows can run in
    // any order.
    if (!moviesExists)
        QVERIFY(QDir(movies).removeRecursively());
    File file;
    whenDialogShows(&TestFileDialogs::cancel);
    // Preset to a marker, so the check below fails if the dialog never showed.
    m_seenFileName = QStringLiteral("<not shown>");
    file.getOpenVideoFileNames("Video", dir, "Video (*.mp4 *.3gp)");
    // The movies folder is made again for the following tests, before any check can fail and
    // return.
    QVERIFY(QDir().mkpath(movies));

    // Both sides are made canonical, since the home and temporary paths may differ through links.
    QCOMPARE(QDir(m_seenFolder).canonicalPath(), QDir(expectedFolder).canonicalPath());
    QCOMPARE(m_seenFileName, QString());
}

void TestFileDialogs::chooseOneFile()
{
    File file;
    QSignalSpy changed(&file, &File::lastOpenVideoFolderChanged);
    whenDialogShows([](QFileDialog *dialog) { typeAndAccept(dialog, "b.mp4"); });
    QCOMPARE(file.getOpenVideoFileName("Video", m_videos, "Video (*.mp4 *.3gp)"), m_videos + "/b.mp4");
    // The single-file dialog records the file itself, not its folder.
    QCOMPARE(file.lastOpenVideoFilder(), m_videos + "/b.mp4");
    QCOMPARE(changed.count(), 1);
}

void TestFileDialogs::saveDialogRecordsNothing()
{
    File file;
    QSignalSpy changed(&file, &File::lastOpenVideoFolderChanged);
    QString proposed;
    whenDialogShows([&proposed](QFileDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            proposed = edit->text();
        typeAndAccept(dialog, "result.csv");
    });
    const QString chosen =
        file.getSaveFileName("Export File Name", m_videos + "/proposed.csv", "CSV(*.csv)");
    // The save dialog splits the proposed path: its file name goes into the name field and its
    // folder becomes the starting directory.
    QCOMPARE(proposed, QString("proposed.csv"));
    QCOMPARE(m_seenFolder, m_videos);
    QCOMPARE(chosen, m_videos + "/result.csv");
    // Saving leaves the remembered video folder and its signal alone.
    QCOMPARE(file.lastOpenVideoFilder(), QString());
    QCOMPARE(changed.count(), 0);
}

int main(int argc, char *argv[])
{
    // No platform theme: Qt's own widget dialogs, whatever the desktop.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QApplication app(argc, argv);
    TestFileDialogs test;
    // qExec runs the test slots inside this application, so the dialogs get its event loop.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialogs.moc"
