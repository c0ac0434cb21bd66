// The playback cell's picture in a real window: a VideoOutput over the cell
// shows the generator's room.
#include "storefixture.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compares only the red, green and blue channels and ignores alpha; each channel may differ by up
// to tolerance. For example, 0x102030 against 0x182030 with tolerance 8 passes, because red
// differs by exactly 8.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
           && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

}  // namespace

class TestViewCellWindow : public QObject
{
    Q_OBJECT

private slots:
    void videoOutputShowsTheRecording_data();
    void videoOutputShowsTheRecording();
};

// Each row makes a recording of the given size for the same window check.
void TestViewCellWindow::videoOutputShowsTheRecording_data()
{
    QTest::addColumn<QString>("size");
    // 640 pixels per line need no padding from the decoder, so this row is the baseline for the
    // edge check.
    QTest::newRow("lines without padding") << "640x480";
    // 160 pixels: the decoder pads each line, and the output filters across
    // the picture's right edge into that padding.
    QTest::newRow("padded lines") << "160x120";
}

void TestViewCellWindow::videoOutputShowsTheRecording()
{
    QFETCH(QString, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qint64 start = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                             .toMSecsSinceEpoch();
    Recording room;
    QString error;
    // "--people 0" keeps the room empty, so the grabbed window can be checked against
    // emptyRoomPoints() without people covering the sample points.
    QVERIFY2(makeRecording(dir.filePath("room.mp4"), start, 1, 10, size, {"--people", "0"},
                           &room, &error),
             qPrintable(error));
    const QString store = dir.filePath("recording");
    QVERIFY(addToStore(store, room.path, 0, room.startMs, room.endMs()));

    QQuickView view;
    // The import path is added before setSource, because the QML's imports are resolved while the
    // source loads.
    view.engine()->addImportPath(QStringLiteral(COUNTPROOF_PLUGIN_DIR));
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VIDEO_OVER_CELL_QML)));
    // value(0) returns a default error when the list is empty, so the message is built even when
    // loading succeeded.
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The QML root exposes the cell as its "cell" property. Everything after this goes through the
    // meta-object by name, because this test does not include the cell's header.
    QObject *cell = view.rootObject()->property("cell").value<QObject *>();
    QVERIFY(cell);
    cell->setProperty("relayPath", store);
    cell->setProperty("startTimestamp", double(start));
    cell->setProperty("endTimestamp", double(room.endMs() + 1000));
    // The old-style signature must match the signal's three double parameters exactly, or the spy
    // cannot connect.
    QSignalSpy presented(cell, SIGNAL(oneFramePresented(double, double, double)));
    // This is the middleware's order for showing the start frame paused. Exactly one presentation
    // is then expected.
    for (const char *call : {"Stop", "Play", "Pause", "NextFrame"})
        QVERIFY(QMetaObject::invokeMethod(cell, call));
    QTRY_COMPARE_WITH_TIMEOUT(presented.count(), 1, 30000);

    // The empty room of the generator.
    const QVector<RoomPoint> expected = emptyRoomPoints();
    QImage shot;
    // Each call grabs the window again, so QTRY can retry until the painted window shows the
    // frame. The grab may come before the frame is drawn even after the presented signal.
    auto matches = [&] {
        shot = view.grabWindow().convertToFormat(QImage::Format_RGB32);
        for (const auto &e : expected) {
            if (!near(shot.pixel(e.at), e.colour, e.tolerance))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(matches(), 10000);
    QCOMPARE(cell->property("playState").toInt(), 2);

    // The right edge is the floor, wall and cabinet beside it, with no seam
    // of another colour.
    for (int y : {20, 48, 120, 236, 300, 420}) {
        // Column 620 on each sampled row is the reference colour. Columns 632 to 639 must stay
        // within 24 of it, so any seam at the right edge would fail here.
        const QRgb inside = shot.pixel(620, y);
        for (int x = 632; x < 640; ++x) {
            // Alpha is masked off with 0xffffff, so the message shows both colours as six hex
            // digits.
            QVERIFY2(near(shot.pixel(x, y), inside, 24),
                     qPrintable(QStringLiteral("(%1, %2) is #%3 beside #%4")
                                    .arg(x).arg(y)
                                    .arg(shot.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                                    .arg(inside & 0xffffff, 6, 16, QLatin1Char('0'))));
        }
    }
}

QTEST_MAIN(TestViewCellWindow)
#include "tst_viewcellwindow.moc"
