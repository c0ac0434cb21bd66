/*
 * Checks CommandLine::recordings and CommandLine::error on full argument lists whose first entry
 * is the program name. Recordings keep their order. After "--" a name starting with a dash is
 * still a recording, and file URLs pass through unresolved. An unknown option yields an error that
 * quotes the option's name and points to "countproof --help". A list without one yields an empty
 * error.
 */
#include "commandline.h"

#include <QtTest>

// What the command line means besides the recordings: which arguments are
// recordings, and which are mistakes.
class TestCommandLineOptions : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("none") << QStringList{"countproof"} << QStringList() << QString();
        QTest::newRow("recordings in order")
            << QStringList{"countproof", "b.mp4", "/v/a b.3gp"} << QStringList{"b.mp4", "/v/a b.3gp"} << QString();
        QTest::newRow("a recording whose name starts with a dash, after --")
            << QStringList{"countproof", "--", "-night.mp4"} << QStringList{"-night.mp4"} << QString();
        QTest::newRow("file URL kept for the host to resolve")
            << QStringList{"countproof", "file:///v/a.mp4"} << QStringList{"file:///v/a.mp4"} << QString();
        // An unknown option still leaves the other arguments counted as recordings, and the error
        // names it without its dashes.
        QTest::newRow("unknown long option")
            << QStringList{"countproof", "a.mp4", "--fullscreen"} << QStringList{"a.mp4"} << QString("fullscreen");
        QTest::newRow("unknown short option")
            << QStringList{"countproof", "-x", "a.mp4"} << QStringList{"a.mp4"} << QString("x");
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, recordings);
        QFETCH(QString, unknown);
        QCOMPARE(CommandLine::recordings(arguments), recordings);
        const QString error = CommandLine::error(arguments);
        // A row with no unknown option requires an empty error string, not just one lacking a
        // quote.
        if (unknown.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            QVERIFY2(error.contains("'" + unknown + "'"), qPrintable(error));
            QVERIFY2(error.contains("countproof --help"), qPrintable(error));
        }
    }
};

QTEST_APPLESS_MAIN(TestCommandLineOptions)
#include "tst_commandlineoptions.moc"
