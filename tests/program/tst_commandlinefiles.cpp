#include "startup.h"

#include <QDir>
#include <QtTest>

// The program's arguments as the recordings to import at start.
class TestCommandLineFiles : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString here = QDir::currentPath();
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("absolute") << QStringList{"/videos/a.mp4"} << QStringList{"/videos/a.mp4"};
        QTest::newRow("relative, in order")
            << QStringList{"b.mp4", "sub/a b.3gp"}
            << QStringList{here + "/b.mp4", here + "/sub/a b.3gp"};
        QTest::newRow("file URL, escaped")
            << QStringList{"file:///videos/door%20one.mp4"} << QStringList{"/videos/door one.mp4"};
        QTest::newRow("empty arguments skipped") << QStringList{"", "/v/a.mp4", ""} << QStringList{"/v/a.mp4"};
        QTest::newRow("dots resolved") << QStringList{"/v/x/../a.mp4"} << QStringList{"/v/a.mp4"};
    }

    void paths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(Startup::commandLineFiles(arguments), expected);
    }
};

QTEST_APPLESS_MAIN(TestCommandLineFiles)
#include "tst_commandlinefiles.moc"
