// The playback cell's frame steps on generator recordings (a key frame every
// 2 s), driven as the video middleware drives them: back steps land on the
// frame before, also across a key frame and across a gap between files, add
// up when made faster than frames show, and leave the cell where play and
// forward steps go on.
#include "storefixture.h"
#include "viewcell.h"

#include <QAbstractVideoSurface>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSurfaceFormat>
#include <QtTest>

using viewcell::ViewCell;

namespace {

constexpr int Patience = 30000;

const qint64 T0 = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                      .toMSecsSinceEpoch();

class Watcher : public QObject
{
public:
    explicit Watcher(ViewCell *cell)
    {
        connect(cell, &ViewCell::oneFramePresented, this,
                [this, cell] { times.append(qint64(cell->cameraTime())); });
    }
    QVector<qint64> times;
};

// Keeps a copy of the pixels of every picture it is given.
class CopyingSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle
                   ? QList<QVideoFrame::PixelFormat>{QVideoFrame::Format_RGB32}
                   : QList<QVideoFrame::PixelFormat>{};
    }
    bool present(const QVideoFrame &frame) override
    {
        QVideoFrame copy(frame);
        if (!copy.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        QByteArray pixels;
        for (int y = 0; y < copy.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(copy.bits() + y * copy.bytesPerLine()),
                          copy.width() * 4);
        copy.unmap();
        pictures.append(pixels);
        return true;
    }
    QVector<QByteArray> pictures;
};

}  // namespace

class TestViewCellFrameStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsBackOneFrame_data();
    void stepsBackOneFrame();
    void backStepsAddUpAndPlayGoesOn();
    void stepBackShowsThatFramesPicture();
    void aRunOfStepsBack();

private:
    void load(ViewCell &cell, const QList<Recording> &files, qint64 start, qint64 end);
    bool showFrameAtStart(ViewCell &cell, Watcher &watcher);

    QTemporaryDir m_dir;
    Recording m_long;   // 30 s at 10 fps: key frames at frames 0, 20, 40, ...
    Recording m_later;  // 2 s, an hour after m_long
    Recording m_people; // 3 s with people walking, 160x120
    int m_stores = 0;
};

void TestViewCellFrameStep::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(makeRecording(m_dir.filePath("long.mp4"), T0, 30, 10, "64x48", {}, &m_long, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("later.mp4"), T0 + 3600 * 1000, 2, 10, "64x48", {},
                           &m_later, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("people.mp4"), T0, 3, 10, "160x120", {"--people", "4"},
                           &m_people, &error),
             qPrintable(error));
}

void TestViewCellFrameStep::load(ViewCell &cell, const QList<Recording> &files, qint64 start,
                                 qint64 end)
{
    const QString folder = m_dir.filePath(QString("store%1/recording").arg(++m_stores));
    int serial = 0;
    for (const Recording &r : files)
        QVERIFY(addToStore(folder, r.path, serial++, r.startMs, r.endMs()));
    cell.setRelayPath(folder);
    cell.setStartTimestamp(double(start));
    cell.setEndTimestamp(double(end));
}

// The middleware's sequence for showing the frame at the start, paused.
bool TestViewCellFrameStep::showFrameAtStart(ViewCell &cell, Watcher &watcher)
{
    cell.Stop();
    cell.Play();
    cell.Pause();
    cell.NextFrame();
    return QTest::qWaitFor([&] { return watcher.times.size() == 1; }, Patience);
}

void TestViewCellFrameStep::stepsBackOneFrame_data()
{
    QTest::addColumn<bool>("twoFiles");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("inside a group of pictures") << false << m_long.frameMs(35) << m_long.frameMs(34);
    QTest::newRow("from the frame after a key frame") << false << m_long.frameMs(21)
                                                      << m_long.frameMs(20);
    QTest::newRow("from a key frame, into the group before") << false << m_long.frameMs(40)
                                                            << m_long.frameMs(39);
    QTest::newRow("from the last frame") << false << m_long.endMs() << m_long.frameMs(298);
    QTest::newRow("at the first frame: stays") << false << m_long.frameMs(0) << m_long.frameMs(0);
    QTest::newRow("from a file's first frame, across the gap") << true << m_later.frameMs(0)
                                                               << m_long.endMs();
}

void TestViewCellFrameStep::stepsBackOneFrame()
{
    QFETCH(bool, twoFiles);
    QFETCH(qint64, shown);
    QFETCH(qint64, expected);
    ViewCell cell;
    Watcher watcher(&cell);
    const Recording &last = twoFiles ? m_later : m_long;
    load(cell, twoFiles ? QList<Recording>{m_long, m_later} : QList<Recording>{m_long}, shown,
         last.endMs() + 1000);
    QVERIFY(showFrameAtStart(cell, watcher));
    QCOMPARE(watcher.times.last(), shown);

    cell.PreviousFrame();
    QCOMPARE(cell.playState(), int(ViewCell::Paused));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 2, Patience);
    QCOMPARE(watcher.times.last(), expected);
    QCOMPARE(qint64(cell.cameraTime()), expected);
    // Paused there: nothing more arrives on its own.
    QTest::qWait(200);
    QCOMPARE(watcher.times.size(), 2);

    // A step forward comes back to the frame stepped from.
    if (expected != shown) {
        cell.NextFrame();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 3, Patience);
        QCOMPARE(watcher.times.last(), shown);
    }
}

void TestViewCellFrameStep::backStepsAddUpAndPlayGoesOn()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_long}, m_long.frameMs(42), m_long.endMs() + 1000);
    QVERIFY(showFrameAtStart(cell, watcher));

    // Faster than a frame decodes from its key frame: one picture, three
    // frames back (across the key frame at 40).
    cell.PreviousFrame();
    cell.PreviousFrame();
    cell.PreviousFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 2, Patience);
    QCOMPARE(watcher.times.last(), m_long.frameMs(39));
    QTest::qWait(200);
    QCOMPARE(watcher.times.size(), 2);

    // Each further step waits for its frame: one frame each.
    cell.PreviousFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 3, Patience);
    QCOMPARE(watcher.times.last(), m_long.frameMs(38));

    // Play resumes from there, frame by frame.
    cell.setPlayspeed(2);
    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.times.size() >= 8, Patience);
    cell.Pause();
    for (int i = 3; i < 8; ++i)
        QCOMPARE(watcher.times[i], m_long.frameMs(39 + (i - 3)));
}

// The first step back decodes from the key frame; the second shows a frame
// kept from that decoding. Both must be the very pictures of their frames.
void TestViewCellFrameStep::stepBackShowsThatFramesPicture()
{
    ViewCell cell;
    Watcher watcher(&cell);
    CopyingSurface surface;
    cell.setVideoSurface(&surface);
    load(cell, {m_people}, m_people.frameMs(11), m_people.endMs() + 1000);
    QVERIFY(showFrameAtStart(cell, watcher));
    for (int frame = 12; frame <= 13; ++frame) {
        cell.NextFrame();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), frame - 10, Patience);
        QCOMPARE(watcher.times.last(), m_people.frameMs(frame));
    }

    cell.PreviousFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 4, Patience);
    QCOMPARE(watcher.times.last(), m_people.frameMs(12));
    cell.PreviousFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 5, Patience);
    QCOMPARE(watcher.times.last(), m_people.frameMs(11));
    QCOMPARE(surface.pictures.size(), 5);
    QVERIFY2(surface.pictures[0] != surface.pictures[1], "people move between the frames");
    QVERIFY2(surface.pictures[3] == surface.pictures[1], "the picture of frame 12, decoded again");
    QVERIFY2(surface.pictures[4] == surface.pictures[0], "the picture of frame 11, kept");
    cell.setVideoSurface(nullptr);
}

// Held comma: thirty steps back, each once the one before has shown, across
// two key frames, then forward again and play.
void TestViewCellFrameStep::aRunOfStepsBack()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_long}, m_long.frameMs(45), m_long.endMs() + 1000);
    QVERIFY(showFrameAtStart(cell, watcher));
    for (int frame = 44; frame >= 15; --frame) {
        const int shown = watcher.times.size();
        cell.PreviousFrame();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), shown + 1, Patience);
        QCOMPARE(watcher.times.last(), m_long.frameMs(frame));
        QCOMPARE(cell.playState(), int(ViewCell::Paused));
    }
    QTest::qWait(200);
    QCOMPARE(watcher.times.size(), 31);

    cell.NextFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 32, Patience);
    QCOMPARE(watcher.times.last(), m_long.frameMs(16));
    cell.PreviousFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.times.size(), 33, Patience);
    QCOMPARE(watcher.times.last(), m_long.frameMs(15));
    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.times.size() >= 37, Patience);
    cell.Pause();
    for (int i = 33; i < 37; ++i)
        QCOMPARE(watcher.times[i], m_long.frameMs(16 + (i - 33)));
}

QTEST_MAIN(TestViewCellFrameStep)
#include "tst_viewcellframestep.moc"
