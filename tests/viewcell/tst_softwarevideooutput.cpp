// The software video output: the playback cell's picture drawn by Qt Quick's
// software renderer (this test runs with the software backend on a private X
// display: the offscreen platform cannot read a software-rendered window
// back), fitted with its aspect kept.
#include "softwarevideooutput.h"
#include "storefixture.h"

#include <QAbstractVideoSurface>
#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
           && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

const qint64 kStart = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                          .toMSecsSinceEpoch();

}  // namespace

class TestSoftwareVideoOutput : public QObject
{
    Q_OBJECT

private slots:
    void showsTheRecording_data();
    void showsTheRecording();
    void onlyTheLatestOutputHoldsTheCell();

private:
    QTemporaryDir m_dir;
};

void TestSoftwareVideoOutput::showsTheRecording_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("viewWidth");
    QTest::newRow("the picture's own size") << "640x480" << 640;
    // The picture fitted into a wider item: bars left and right.
    QTest::newRow("a wider item") << "640x480" << 800;
    // 164 pixels: each converted line is padded (656 bytes to 672), so the
    // frame's stride is not four times its width.
    QTest::newRow("padded lines, scaled up") << "164x124" << 640;
}

void TestSoftwareVideoOutput::showsTheRecording()
{
    QFETCH(QString, size);
    QFETCH(int, viewWidth);
    QVERIFY(m_dir.isValid());
    const QString name = size + QStringLiteral(".mp4");
    Recording room;
    QString error;
    QVERIFY2(makeRecording(m_dir.filePath(name), kStart, 1, 10, size, {"--people", "0"}, &room,
                           &error),
             qPrintable(error));
    const QString store = m_dir.filePath(QStringLiteral("store-") + size);
    QVERIFY(addToStore(store, room.path, 0, room.startMs, room.endMs()));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(COUNTPROOF_PLUGIN_DIR));
    view.setSource(QUrl::fromLocalFile(QStringLiteral(SOFTWARE_OVER_CELL_QML)));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.rootObject()->setWidth(viewWidth);
    view.resize(viewWidth, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    QObject *cell = view.rootObject()->property("cell").value<QObject *>();
    auto *output = qobject_cast<SoftwareVideoOutput *>(
        view.rootObject()->property("output").value<QObject *>());
    QVERIFY(cell);
    QVERIFY(output);
    // Before the first frame the picture's size is unknown: the whole item.
    QCOMPARE(output->contentRect(), QRectF(0, 0, viewWidth, 480));

    cell->setProperty("relayPath", store);
    cell->setProperty("startTimestamp", double(kStart));
    cell->setProperty("endTimestamp", double(room.endMs() + 1000));
    QSignalSpy presented(cell, SIGNAL(oneFramePresented(double, double, double)));
    for (const char *call : {"Stop", "Play", "Pause", "NextFrame"})
        QVERIFY(QMetaObject::invokeMethod(cell, call));
    QTRY_COMPARE_WITH_TIMEOUT(presented.count(), 1, 30000);

    const QSize frame = QSize(size.section('x', 0, 0).toInt(), size.section('x', 1, 1).toInt());
    QCOMPARE(output->sourceRect(), QRectF(QPointF(0, 0), QSizeF(frame)));
    // The aspect kept, centred.
    const QRectF content = output->contentRect();
    QRectF fitted(QPointF(0, 0), QSizeF(frame).scaled(viewWidth, 480, Qt::KeepAspectRatio));
    fitted.moveCenter(QPointF(viewWidth / 2.0, 240));
    QCOMPARE(content, fitted);
    const int bar = int(content.x());
    // A point given in a 640x480 picture, in the window.
    auto at = [&](QPoint p) {
        return QPoint(int(content.x() + p.x() * content.width() / 640),
                      int(content.y() + p.y() * content.height() / 480));
    };

    // The empty room of the generator.
    const QVector<RoomPoint> expected = emptyRoomPoints();
    QImage shot;
    QString mismatch;
    auto matches = [&] {
        shot = view.grabWindow().convertToFormat(QImage::Format_RGB32);
        for (const auto &e : expected) {
            const QPoint p = at(e.at);
            if (!near(shot.pixel(p), e.colour, e.tolerance)) {
                mismatch = QStringLiteral("(%1, %2) is %3, not %4")
                               .arg(p.x()).arg(p.y())
                               .arg(hex(shot.pixel(p)), hex(e.colour));
                return false;
            }
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(matches(), qPrintable(mismatch), 10000);


    // The bars show the background; the picture's edges carry no seam.
    if (bar > 0) {
        for (int y : {10, 240, 470}) {
            QCOMPARE(hex(shot.pixel(bar / 2, y)), hex(0xff00ff));
            QCOMPARE(hex(shot.pixel(viewWidth - bar / 2, y)), hex(0xff00ff));
        }
    }
    for (int y : {20, 48, 120, 236, 300, 420}) {
        const QRgb inside = shot.pixel(at({620, y}));
        const QRgb edge = shot.pixel(int(content.right()) - 1, y);
        QVERIFY2(near(edge, inside, 24),
                 qPrintable(QStringLiteral("right edge at y %1 is %2 beside %3")
                                .arg(y).arg(hex(edge), hex(inside))));
    }

    // Resizing refits the picture.
    QSignalSpy refitted(output, &SoftwareVideoOutput::contentRectChanged);
    view.rootObject()->setHeight(240);
    QCOMPARE(refitted.count(), 1);
    fitted.setSize(QSizeF(frame).scaled(viewWidth, 240, Qt::KeepAspectRatio));
    fitted.moveCenter(QPointF(viewWidth / 2.0, 120));
    QCOMPARE(output->contentRect(), fitted);
}

// Handing the cell to another output, then letting go of it in the first,
// must leave the cell drawing into the second.
void TestSoftwareVideoOutput::onlyTheLatestOutputHoldsTheCell()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(COUNTPROOF_PLUGIN_DIR));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.0\n"
                      "import Optrix.ViewCell 1.0\n"
                      "import Tallyscope.system 1.0\n"
                      "Item {\n"
                      "  property alias cell: cell\n"
                      "  property alias first: first\n"
                      "  property alias second: second\n"
                      "  ViewCell { id: cell }\n"
                      "  SoftwareVideoOutput { id: first }\n"
                      "  SoftwareVideoOutput { id: second }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject *cell = root->property("cell").value<QObject *>();
    QObject *first = root->property("first").value<QObject *>();
    QObject *second = root->property("second").value<QObject *>();
    auto surface = [&] { return cell->property("videoSurface").value<QAbstractVideoSurface *>(); };

    QSignalSpy changed(first, SIGNAL(sourceChanged()));
    first->setProperty("source", QVariant::fromValue(cell));
    QCOMPARE(changed.count(), 1);
    QAbstractVideoSurface *firstSurface = surface();
    QVERIFY(firstSurface);
    // The cell converts to RGB: the output takes no YUV.
    QVERIFY(!firstSurface->supportedPixelFormats().contains(QVideoFrame::Format_YUV420P));
    QVERIFY(firstSurface->supportedPixelFormats().contains(QVideoFrame::Format_RGB32));

    second->setProperty("source", QVariant::fromValue(cell));
    QAbstractVideoSurface *secondSurface = surface();
    QVERIFY(secondSurface && secondSurface != firstSurface);
    first->setProperty("source", QVariant());
    QCOMPARE(surface(), secondSurface);

    second->setProperty("source", QVariant());
    QCOMPARE(surface(), nullptr);
    // A deleted output lets go of its source too.
    first->setProperty("source", QVariant::fromValue(cell));
    delete first;
    QCOMPARE(surface(), nullptr);
}

QTEST_MAIN(TestSoftwareVideoOutput)
#include "tst_softwarevideooutput.moc"
