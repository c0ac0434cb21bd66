// The playback cell on generator recordings and a recording store, driven
// without a window, the way the video middleware drives it.
#include "recordingformat.h"
#include "storefixture.h"
#include "videoimporter.h"
#include "viewcell.h"

#include <QAbstractVideoSurface>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include <algorithm>
#include <atomic>

using viewcell::ViewCell;

namespace {

// Generous: only a broken cell ever waits this long.
constexpr int Patience = 30000;

const qint64 T0 = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                      .toMSecsSinceEpoch();

// Everything a cell presents, as the middleware sees it in its handler.
struct Presented
{
    qint64 cameraTime = 0;
    qint64 signalledTime = 0;
    QVariantMap metj;
};

class Watcher : public QObject
{
public:
    explicit Watcher(ViewCell *cell) : m_cell(cell)
    {
        connect(cell, &ViewCell::oneFramePresented, this, [this](double cameraTime) {
            frames.append({qint64(m_cell->cameraTime()), qint64(cameraTime), m_cell->metj()});
        });
        connect(cell, &ViewCell::playStateChanged, this,
                [this] { states.append(m_cell->playState()); });
    }
    QVector<qint64> times() const
    {
        QVector<qint64> t;
        for (const Presented &p : frames)
            t.append(p.cameraTime);
        return t;
    }

    QVector<Presented> frames;
    QVector<int> states;

private:
    ViewCell *m_cell;
};

// A surface that keeps what it is given, offering one pixel format.
class FakeSurface : public QAbstractVideoSurface
{
public:
    explicit FakeSurface(QVideoFrame::PixelFormat format) : m_format(format) {}
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle ? QList<QVideoFrame::PixelFormat>{m_format}
                                                       : QList<QVideoFrame::PixelFormat>{};
    }
    bool present(const QVideoFrame &frame) override
    {
        last = frame;
        ++presented;
        return true;
    }

    QVideoFrame last;
    int presented = 0;

private:
    QVideoFrame::PixelFormat m_format;
};

// Colour of the frame at (x, y) as 0xRRGGBB; Y only (grey) for planar frames.
QRgb pixelOf(QVideoFrame frame, int x, int y)
{
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return 0;
    QRgb rgb = 0;
    if (frame.pixelFormat() == QVideoFrame::Format_RGB32) {
        rgb = reinterpret_cast<const QRgb *>(frame.bits() + y * frame.bytesPerLine())[x] & 0xffffff;
    } else if (frame.pixelFormat() == QVideoFrame::Format_YUV420P) {
        const int luma = frame.bits(0)[y * frame.bytesPerLine(0) + x];
        rgb = qRgb(luma, luma, luma) & 0xffffff;
    }
    frame.unmap();
    return rgb;
}

bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
           && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// BT.601 limited-range luma of a colour, as the generator encodes it.
int lumaOf(QRgb rgb)
{
    return qRound(16 + 0.257 * qRed(rgb) + 0.504 * qGreen(rgb) + 0.098 * qBlue(rgb));
}

}  // namespace

class TestViewCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheFrameAtTheStart_data();
    void showsTheFrameAtTheStart();
    void slowPlayStateHandlerStillShowsTheStart();
    void playsFromTheStartToTheEnd_data();
    void playsFromTheStartToTheEnd();
    void pauseHoldsAndNextFrameSteps();
    void playsAcrossAGapBetweenFiles();
    void newStartTakesEffectAtStopAndPlay();
    void metadataFollowsThePresentedFrame();
    void metadataAfterAStartInsideAFile_data();
    void metadataAfterAStartInsideAFile();
    void skipsMissingAndDamagedFiles();
    void emptyStoreStopsAtOnce();
    void presentsToTheSurface_data();
    void presentsToTheSurface();
    void speedChangeKeepsThePosition();
    void slowDecodingStillReachesTheEnd();
    void firstFrameAfterAGapWhileDecodingIsBehind();
    void lateFramesKeepTheFirstOfEachStretch();
    void playsTheImportsClampedCameraTimes_data();
    void playsTheImportsClampedCameraTimes();

private:
    // False, with a warning, when the cell does not get there in time: the
    // calling test stops (QVERIFY) instead of waiting on a broken cell.
    bool showFirstFrame(ViewCell &cell, Watcher &watcher);
    bool playToEnd(ViewCell &cell, Watcher &watcher);
    // A store of these files, and the cell's play range over it.
    void load(ViewCell &cell, const QList<Recording> &files, qint64 start, qint64 end);
    // A copy of a recording whose camera clock starts at startMs.
    bool restamped(const Recording &source, const QString &name, qint64 startMs, Recording *out);

    QTemporaryDir m_dir;
    Recording m_a;      // 3 s with people walking
    Recording m_b;      // 2 s, an hour after a
    Recording m_empty;  // 1 s, 640x480, nobody in the room
    Recording m_long;   // 60 s, several key frames
    Recording m_heavy;  // 2 s of grainy 720p at 120 fps: slower to decode than 8x needs
    int m_stores = 0;
};

void TestViewCell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(makeRecording(m_dir.filePath("a.mp4"), T0, 3, 10, "160x120", {"--people", "4"},
                           &m_a, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("b.mp4"), T0 + 3600 * 1000, 2, 10, "160x120", {},
                           &m_b, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("empty.mp4"), T0, 1, 10, "640x480", {"--people", "0"},
                           &m_empty, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("long.mp4"), T0, 60, 10, "64x48", {}, &m_long, &error),
             qPrintable(error));
    QVERIFY2(makeRecording(m_dir.filePath("heavy.mp4"), T0, 2, 120, "1280x720",
                           {"--grain", "12", "--bitrate", "40000"}, &m_heavy, &error),
             qPrintable(error));
}

void TestViewCell::load(ViewCell &cell, const QList<Recording> &files, qint64 start, qint64 end)
{
    const QString folder = m_dir.filePath(QString("store%1/recording").arg(++m_stores));
    int serial = 0;
    for (const Recording &r : files) {
        if (!addToStore(folder, r.path, serial++, r.startMs, r.endMs()))
            qWarning() << "cannot write the store for" << r.path;
    }
    cell.setRelayPath(folder);
    cell.setStartTimestamp(double(start));
    cell.setEndTimestamp(double(end));
}

bool TestViewCell::restamped(const Recording &source, const QString &name, qint64 startMs,
                             Recording *out)
{
    *out = source;
    out->path = m_dir.filePath(name);
    out->startMs = startMs;
    QFile::remove(out->path);
    clipscan::CameraClock clock;
    clock.firstSampleMs = startMs;
    std::string error;
    if (QFile::copy(source.path, out->path)
        && clipscan::addUserData(out->path.toStdString(),
                                 {{clipscan::ClockBoxType, clipscan::encodeClockBox(clock)}},
                                 &error))
        return true;
    qWarning() << "cannot restamp" << source.path << error.c_str();
    return false;
}

// The middleware's sequence for showing the frame at the start, paused.
bool TestViewCell::showFirstFrame(ViewCell &cell, Watcher &watcher)
{
    cell.Stop();
    cell.Play();
    cell.Pause();
    cell.NextFrame();
    const bool shown = QTest::qWaitFor([&] { return !watcher.frames.isEmpty(); }, Patience);
    if (shown && watcher.frames.size() == 1)
        return true;
    qWarning() << "not one first frame but" << watcher.frames.size();
    return false;
}

bool TestViewCell::playToEnd(ViewCell &cell, Watcher &watcher)
{
    cell.Play();
    if (QTest::qWaitFor([&] { return !watcher.states.isEmpty() && watcher.states.last() == 1; },
                        Patience))
        return true;
    qWarning() << "play did not reach the end; states" << watcher.states;
    return false;
}

void TestViewCell::showsTheFrameAtTheStart_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("on a frame") << m_a.frameMs(12) << m_a.frameMs(12);
    QTest::newRow("between frames") << m_a.frameMs(12) + 40 << m_a.frameMs(13);
    QTest::newRow("before every file") << T0 - 60000 << m_a.frameMs(0);
    QTest::newRow("in the gap") << m_a.endMs() + 600000 << m_b.frameMs(0);
    QTest::newRow("in the second file") << m_b.frameMs(7) << m_b.frameMs(7);
    QTest::newRow("past the end: the last frame") << m_b.endMs() + 5000 << m_b.endMs();
}

void TestViewCell::showsTheFrameAtTheStart()
{
    QFETCH(qint64, start);
    QFETCH(qint64, expected);
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a, m_b}, start, m_b.endMs() + 1000);

    QVERIFY(showFirstFrame(cell, watcher));
    QCOMPARE(watcher.frames[0].cameraTime, expected);
    QCOMPARE(watcher.frames[0].signalledTime, expected);
    QCOMPARE(cell.playState(), 2);
    // Paused: nothing more arrives on its own.
    QTest::qWait(300);
    QCOMPARE(watcher.frames.size(), 1);
    QCOMPARE(cell.playState(), 2);
}

// The video middleware's handler of the play state runs inside Play() and
// takes its time (it dispatches, the views follow); the decoder has queued
// frames by the time Play() goes on. Pause() and NextFrame() right after it
// still show the frame at the start, and only that one.
void TestViewCell::slowPlayStateHandlerStillShowsTheStart()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a, m_b}, m_a.endMs() + 600000, m_b.endMs() + 1000);
    connect(&cell, &ViewCell::playStateChanged, &cell, [&cell] {
        if (cell.playState() != ViewCell::Playing)
            return;
        // Busy without an event loop, until a second frame is decoded (the
        // first is queued then).
        QDeadlineTimer deadline(Patience);
        while (cell.framesDecoded() < 2 && !deadline.hasExpired())
            QThread::msleep(1);
    });

    QVERIFY(showFirstFrame(cell, watcher));
    QCOMPARE(watcher.frames[0].cameraTime, m_b.frameMs(0));
    QTest::qWait(300);
    QCOMPARE(watcher.frames.size(), 1);
    QCOMPARE(cell.playState(), 2);
}

void TestViewCell::playsFromTheStartToTheEnd_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("first");
    QTest::newRow("1x from a frame") << m_a.frameMs(20) << 0.0 << m_a.frameMs(20);
    QTest::newRow("4x between frames") << m_a.frameMs(5) + 1 << 2.0 << m_a.frameMs(6);
    QTest::newRow("8x from before the file") << T0 - 3000 << 3.0 << m_a.frameMs(0);
}

void TestViewCell::playsFromTheStartToTheEnd()
{
    QFETCH(qint64, start);
    QFETCH(double, speed);
    QFETCH(qint64, first);
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a}, start, m_a.endMs() + 1000);
    cell.setPlayspeed(speed);

    QVERIFY(playToEnd(cell, watcher));
    QCOMPARE(watcher.states, (QVector<int>{0, 1}));
    const QVector<qint64> times = watcher.times();
    QVERIFY(!times.isEmpty());
    QCOMPARE(times.first(), first);
    for (int i = 0; i < times.size(); ++i) {
        QVERIFY2((times[i] - T0) % 100 == 0, "every camera time is a frame's own");
        if (i > 0)
            QVERIFY2(times[i] > times[i - 1], "camera time only moves forward");
    }
    // The end: stopped on the last frame.
    QCOMPARE(times.last(), m_a.endMs());
    QCOMPARE(qint64(cell.cameraTime()), m_a.endMs());
    QCOMPARE(cell.playState(), 1);
}

void TestViewCell::pauseHoldsAndNextFrameSteps()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a}, T0, m_a.endMs() + 1000);

    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() >= 3, Patience);
    cell.Pause();
    QCOMPARE(cell.playState(), 2);
    const int held = watcher.frames.size();
    const qint64 at = qint64(cell.cameraTime());
    QTest::qWait(400);
    QCOMPARE(watcher.frames.size(), held);

    cell.NextFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.frames.size(), held + 1, Patience);
    QCOMPARE(qint64(cell.cameraTime()), at + 100);
    cell.NextFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.frames.size(), held + 2, Patience);
    QCOMPARE(qint64(cell.cameraTime()), at + 200);
    QCOMPARE(cell.playState(), 2);

    // Resume: frames follow on from where the steps left off.
    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() > held + 2, Patience);
    QVERIFY(watcher.frames[held + 2].cameraTime > at + 200);
}

void TestViewCell::playsAcrossAGapBetweenFiles()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_b, m_a}, m_a.frameMs(25), m_b.endMs() + 1000);  // rows out of time order

    // An hour-long gap: finishing at all means the gap was skipped.
    QVERIFY(playToEnd(cell, watcher));
    QVector<qint64> expected;
    for (int i = 25; i < m_a.frames; ++i)
        expected.append(m_a.frameMs(i));
    for (int i = 0; i < m_b.frames; ++i)
        expected.append(m_b.frameMs(i));
    QCOMPARE(watcher.times(), expected);
    QCOMPARE(cell.playState(), 1);
}

void TestViewCell::newStartTakesEffectAtStopAndPlay()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a}, m_a.frameMs(0), m_a.endMs() + 1000);

    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() >= 2, Patience);
    cell.setStartTimestamp(double(m_a.frameMs(25)));
    const int before = watcher.frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() > before, Patience);
    QVERIFY2(watcher.frames[before].cameraTime < m_a.frameMs(25),
             "a new start alone does not move a running play");

    cell.Stop();
    QCOMPARE(cell.playState(), 1);
    const int stopped = watcher.frames.size();
    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() > stopped, Patience);
    QCOMPARE(watcher.frames[stopped].cameraTime, m_a.frameMs(25));
}

void TestViewCell::metadataFollowsThePresentedFrame()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a}, T0, m_a.endMs() + 1000);
    cell.setPlayspeed(1);

    QVERIFY(playToEnd(cell, watcher));
    QVERIFY(watcher.frames.size() > 5);
    int withPeople = 0;
    for (const Presented &p : watcher.frames) {
        // The generator writes one sample per frame, stamped with the frame's
        // camera time.
        QCOMPARE(p.metj.value("Tag").toString(), QString("MetaData"));
        const QDateTime stamp =
            QDateTime::fromString(p.metj.value("Time").toString(), Qt::ISODateWithMs);
        QCOMPARE(stamp.toMSecsSinceEpoch(), p.cameraTime);
        const QVariantList objects =
            p.metj.value("Frame").toMap().value("Objects").toList();
        withPeople += !objects.isEmpty();
        for (const QVariant &object : objects)
            QVERIFY(object.toMap().value("Height").toDouble() > 1000);
    }
    QVERIFY2(withPeople > 0, "someone walks through in the recording");
}

void TestViewCell::metadataAfterAStartInsideAFile_data()
{
    QTest::addColumn<qint64>("start");
    QTest::newRow("near the top") << m_long.frameMs(20);
    QTest::newRow("mid-way") << m_long.frameMs(300) + 50;
    QTest::newRow("near the end") << m_long.frameMs(570);
}

void TestViewCell::metadataAfterAStartInsideAFile()
{
    QFETCH(qint64, start);
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_long}, start, m_long.endMs() + 1000);

    QVERIFY(showFirstFrame(cell, watcher));
    cell.NextFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.frames.size(), 2, Patience);
    cell.NextFrame();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.frames.size(), 3, Patience);
    QVERIFY(watcher.frames[0].cameraTime >= start);
    for (const Presented &p : watcher.frames) {
        const QDateTime stamp =
            QDateTime::fromString(p.metj.value("Time").toString(), Qt::ISODateWithMs);
        QCOMPARE(stamp.toMSecsSinceEpoch(), p.cameraTime);
    }
}

void TestViewCell::skipsMissingAndDamagedFiles()
{
    Recording missing = m_a;
    missing.path = m_dir.filePath("deleted.mp4");
    missing.startMs = m_a.endMs() + 60000;
    QFile::copy(m_a.path, missing.path);
    Recording damaged = missing;
    damaged.path = m_dir.filePath("damaged.mp4");
    damaged.startMs = missing.startMs + 60000;
    QFile garbage(damaged.path);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();

    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_a, missing, damaged, m_b}, m_a.frameMs(28), m_b.endMs() + 1000);
    QVERIFY(QFile::remove(missing.path));

    QVERIFY(playToEnd(cell, watcher));
    const QVector<qint64> times = watcher.times();
    QVERIFY(times.size() >= 2);
    QCOMPARE(times.first(), m_a.frameMs(28));
    QCOMPARE(times.last(), m_b.endMs());
    for (qint64 t : times)
        QVERIFY(t <= m_a.endMs() || t >= m_b.startMs);
}

void TestViewCell::emptyStoreStopsAtOnce()
{
    ViewCell cell;
    Watcher watcher(&cell);
    cell.setRelayPath(m_dir.filePath("no-store-here"));
    cell.setStartTimestamp(double(T0));
    cell.setEndTimestamp(double(T0 + 10000));

    QVERIFY(playToEnd(cell, watcher));
    QCOMPARE(watcher.frames.size(), 0);
    QVERIFY2(!QFileInfo::exists(m_dir.filePath("no-store-here")), "reading creates nothing");
}

void TestViewCell::presentsToTheSurface_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("planar YUV") << int(QVideoFrame::Format_YUV420P);
    QTest::newRow("32-bit RGB") << int(QVideoFrame::Format_RGB32);
}

void TestViewCell::presentsToTheSurface()
{
    QFETCH(int, format);
    ViewCell cell;
    Watcher watcher(&cell);
    FakeSurface surface{QVideoFrame::PixelFormat(format)};
    cell.setVideoSurface(&surface);
    load(cell, {m_empty}, T0, T0 + 2000);

    QVERIFY(showFirstFrame(cell, watcher));
    QCOMPARE(surface.presented, 1);
    QVERIFY(surface.isActive());
    QCOMPARE(surface.surfaceFormat().frameSize(), QSize(640, 480));
    QCOMPARE(int(surface.surfaceFormat().pixelFormat()), format);
    QCOMPARE(cell.resolution(), QSizeF(640, 480));

    // The generator's empty room: the wall across the middle, the cabinet in
    // the top-left corner and the light floor tiles.
    const QRgb wall = 0x4a4d55, cabinetTop = 0x8a6a48;
    const QRgb wallSeen = pixelOf(surface.last, 64, 240);
    const QRgb cabinetSeen = pixelOf(surface.last, 69, 50);
    const QRgb floorSeen = pixelOf(surface.last, 352, 48);
    if (format == QVideoFrame::Format_RGB32) {
        QVERIFY2(near(wallSeen, wall, 10), qPrintable(QString::number(wallSeen, 16)));
        QVERIFY2(near(cabinetSeen, cabinetTop, 10), qPrintable(QString::number(cabinetSeen, 16)));
        QVERIFY2(near(floorSeen, 0xcecac7, 20), qPrintable(QString::number(floorSeen, 16)));
    } else {
        QVERIFY(qAbs(qRed(wallSeen) - lumaOf(wall)) <= 4);
        QVERIFY(qAbs(qRed(cabinetSeen) - lumaOf(cabinetTop)) <= 4);
        QVERIFY(qAbs(qRed(floorSeen) - 191) <= 10);
    }

    // A surface attached later gets the current picture at once.
    FakeSurface late{QVideoFrame::PixelFormat(format)};
    cell.setVideoSurface(&late);
    QCOMPARE(late.presented, 1);
    QVERIFY(!surface.isActive());
    cell.setVideoSurface(nullptr);
}

void TestViewCell::speedChangeKeepsThePosition()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_long}, T0, m_long.endMs() + 1000);

    cell.Play();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() >= 10, Patience);
    const int before = watcher.frames.size();
    const qint64 at = qint64(cell.cameraTime());
    cell.setPlayspeed(3);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.frames.size() >= before + 8, Patience);
    cell.Stop();
    // Timed from the start of the play, 8x would jump about 7 s ahead.
    qint64 previous = at;
    for (int i = before; i < before + 8; ++i) {
        const qint64 t = watcher.frames[i].cameraTime;
        QVERIFY2(t > previous && t - previous < 2000, "no jump when the speed changes");
        previous = t;
    }
}

// 8x needs 960 frames a second here, several times what decoding manages:
// the picture follows the decoder, and the play still ends on its last frame.
void TestViewCell::slowDecodingStillReachesTheEnd()
{
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_heavy}, T0, m_heavy.endMs() + 1000);
    cell.setPlayspeed(3);

    QVERIFY(playToEnd(cell, watcher));
    QCOMPARE(watcher.states, (QVector<int>{0, 1}));
    const QVector<qint64> times = watcher.times();
    QVERIFY2(times.size() >= 10, qPrintable(QString::number(times.size())));
    for (int i = 1; i < times.size(); ++i)
        QVERIFY(times[i] > times[i - 1]);
    QCOMPARE(times.last(), m_heavy.endMs());
    QCOMPARE(qint64(cell.cameraTime()), m_heavy.endMs());
}

// 8x over a recording that decodes slower than that, then a second one
// 1.2 s after its end. The GUI thread is held on the first frame until the
// decoder is past the gap, so that frames reach the queue late, one after
// another, as when decoding is behind: the first frame shown after the gap
// is still the second recording's first.
void TestViewCell::firstFrameAfterAGapWhileDecodingIsBehind()
{
    Recording next;
    QVERIFY(restamped(m_a, "after-heavy.mp4", m_heavy.endMs() + 1200, &next));
    ViewCell cell;
    Watcher watcher(&cell);
    load(cell, {m_heavy, next}, T0, next.endMs() + 1000);
    cell.setPlayspeed(3);
    bool held = false;
    connect(&cell, &ViewCell::oneFramePresented, &cell, [&] {
        if (held)
            return;
        held = true;
        // A decoder faster than 8x never gets behind; it fills the queue
        // and waits, and the hold ends at the deadline.
        QDeadlineTimer deadline(10000);
        while (cell.framesDecoded() < quint64(m_heavy.frames + 3) && !deadline.hasExpired())
            QThread::msleep(1);
    });

    QVERIFY(playToEnd(cell, watcher));
    const QVector<qint64> times = watcher.times();
    QCOMPARE(times.first(), m_heavy.frameMs(0));
    const auto afterGap = std::find_if(times.begin(), times.end(),
                                       [&](qint64 t) { return t >= next.startMs; });
    QVERIFY(afterGap != times.end());
    QCOMPARE(*afterGap, next.frameMs(0));
    QCOMPARE(times.last(), next.endMs());
}

// The decoder far behind the play clock: each frame it queues is late and
// supersedes the late frames still queued, except the first of each stretch
// (of the play, and after the gap), which are kept to be shown; the newest
// is always kept.
void TestViewCell::lateFramesKeepTheFirstOfEachStretch()
{
    viewcell::PlayClock lateClock;
    lateClock.running = true;
    lateClock.anchorCameraMs = m_b.endMs() + 3600000;
    lateClock.anchorWallMs = viewcell::monotonicMs();
    std::atomic<bool> clockSet{false};
    // The clock is set from the decoding thread once the first frame is
    // queued: before the second can be, whatever the scheduling.
    viewcell::DecodeWorker worker([&] {
        if (!clockSet.exchange(true))
            worker.setClock(lateClock);
    });
    viewcell::PlaybackPlan plan;
    plan.entries = {{m_a.path, m_a.startMs, m_a.endMs(), 0}, {m_b.path, m_b.startMs, m_b.endMs(), 1}};
    plan.startMs = m_a.startMs;
    plan.endMs = m_b.endMs() + 1000;
    worker.start(plan);

    qint64 newest = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return worker.framesDecoded() == quint64(m_a.frames + m_b.frames)
                   && worker.peekNewest(&newest) && newest == m_b.endMs();
        },
        Patience));
    QVector<qint64> queued;
    viewcell::DecodedFrame frame;
    while (worker.take(&frame))
        queued.append(frame.cameraMs);
    QCOMPARE(queued, (QVector<qint64>{m_a.frameMs(0), m_b.frameMs(0), m_b.endMs()}));
    QVERIFY(worker.framesDropped() > 0);
}

void TestViewCell::playsTheImportsClampedCameraTimes_data()
{
    // The import clamps camera times to what whole seconds as unsigned
    // 32-bit numbers hold; the cell must play the times the import took.
    const qint64 maxMs = qint64(0xffffffffLL) * 1000 + 999;
    QTest::addColumn<qint64>("clock");
    QTest::newRow("minimum clock") << std::numeric_limits<qint64>::min();
    QTest::newRow("before 1970") << qint64(-1500);
    QTest::newRow("near the top") << maxMs - 1500;
    QTest::newRow("maximum clock") << std::numeric_limits<qint64>::max();
}

void TestViewCell::playsTheImportsClampedCameraTimes()
{
    QFETCH(qint64, clock);
    const QString path = m_dir.filePath(QString("clock%1.mp4").arg(QTest::currentDataTag()));
    QFile::remove(path);
    QVERIFY(QFile::copy(m_a.path, path));
    clipscan::CameraClock cameraClock;
    cameraClock.firstSampleMs = clock;
    std::string error;
    QVERIFY2(clipscan::addUserData(path.toStdString(),
                                   {{clipscan::ClockBoxType, clipscan::encodeClockBox(cameraClock)}},
                                   &error),
             error.c_str());

    VideoImporter importer;
    const QFuture<VideoImporter::Reply> future = importer.importVideoFiles({path});
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), Patience);
    const VideoImporter::Reply reply = future.result();
    QVERIFY(!reply.error);
    const qint64 startMs = reply.startTimestamp * 1000 + reply.startMilliSecond;
    const qint64 endMs = reply.endTimestamp * 1000 + reply.endMilliSecond;

    ViewCell cell;
    Watcher watcher(&cell);
    cell.setRelayPath(reply.relayPath);
    cell.setStartTimestamp(double(startMs));
    cell.setEndTimestamp(double(endMs + 1000));
    cell.setPlayspeed(3);
    playToEnd(cell, watcher);
    const QVector<qint64> times = watcher.times();
    QVERIFY(!times.isEmpty());
    QCOMPARE(times.first(), startMs);
    QCOMPARE(times.last(), endMs);
    QCOMPARE(qint64(cell.cameraTime()), endMs);
}

QTEST_MAIN(TestViewCell)
#include "tst_viewcell.moc"
