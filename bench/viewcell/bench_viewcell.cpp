// Plays recordings through the playback cell at speed levels 0 to 3, each
// from its start to its end, and reports per level: frames decoded and
// presented, camera seconds played per wall second, the largest gap between
// presented frames, the process's CPU use and peak memory, and whether the
// play reached the end as the video middleware expects it (playState
// stopped, cameraTime within 1000 ms of the video's end). Each recording is
// also decoded with `ffmpeg -f null` for comparison.
//
// Then it measures the step back by one frame (PreviousFrame, which decodes
// from the key frame before the wanted frame): from frames spread evenly over
// the recording, and in a run of steps back one after the other, the wall
// time from the call to the presented frame, median and worst.
//
//   countproof-bench-viewcell [--work DIR] [--only NAME] [--window] [--file REC.mp4]
//                             [--step-back-only]
//
// Without --file it plays a set of generated recordings (made once in the
// work folder and kept there): flat 720p30, camera-like 1080p30 at 8 Mbit/s
// and 4K30 at 20 Mbit/s (sensor grain, so they cost what a camera's files
// cost to decode), and two small recordings of different lengths whose
// metadata samples are 3 MB each, for the memory bound. --window shows the
// picture in a VideoOutput (needs a display), so the figures include drawing.
#include "recordingformat.h"
#include "storefixture.h"
#include "viewcell.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

extern "C" {
#include <libavformat/avformat.h>
}

using viewcell::ViewCell;

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec / 1e6;
}

// Peak resident size since the last reset, in MiB (Linux: VmHWM).
double peakMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

struct Sample
{
    QString name;
    QString size;
    int fps = 30;
    int seconds = 20;
    QStringList extra;
};

struct LevelResult
{
    quint64 decoded = 0;
    quint64 dropped = 0;
    int presented = 0;
    double cameraPerWall = 0;
    double largestGapMs = 0;
    double cpuPercent = 0;
    double wallSeconds = 0;
    double peak = 0;
    int endState = -1;
    qint64 endDistanceMs = 0;  // the video's end minus the last cameraTime
    bool endReached = false;
};

// Plays the recording from its start at one level until the cell stops (or
// a generous timeout passes).
LevelResult playLevel(ViewCell *cell, const Recording &rec, int level)
{
    cell->Stop();
    cell->setStartTimestamp(double(rec.startMs));
    cell->setEndTimestamp(double(rec.endMs() + 1000));  // as the program binds it
    cell->setPlayspeed(level);

    const double nominal = double(rec.endMs() - rec.startMs) / 1000.0 / std::pow(2.0, level);
    QEventLoop loop;
    QElapsedTimer wall;
    qint64 firstCamera = -1, lastCamera = -1;
    double firstWall = 0, lastWall = 0, largestGap = 0;
    int presented = 0;
    auto frame = QObject::connect(cell, &ViewCell::oneFramePresented, [&](double cameraTime) {
        const double now = wall.nsecsElapsed() / 1e6;
        if (firstCamera < 0) {
            firstCamera = qint64(cameraTime);
            firstWall = now;
        } else {
            largestGap = std::max(largestGap, now - lastWall);
        }
        lastCamera = qint64(cameraTime);
        lastWall = now;
        ++presented;
    });
    auto ended = QObject::connect(cell, &ViewCell::playStateChanged, [&] {
        if (cell->playState() == ViewCell::Stopped)
            loop.quit();
    });
    QTimer::singleShot(int((nominal * 4 + 30) * 1000), &loop, &QEventLoop::quit);

    resetPeak();
    const quint64 decodedBefore = cell->framesDecoded();
    const quint64 droppedBefore = cell->framesDropped();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    wall.start();
    cell->Play();
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;

    LevelResult r;
    r.wallSeconds = seconds;
    r.cpuPercent = 100.0 * (cpuSeconds(RUSAGE_SELF) - cpuBefore) / seconds;
    r.decoded = cell->framesDecoded() - decodedBefore;
    r.dropped = cell->framesDropped() - droppedBefore;
    r.presented = presented;
    r.largestGapMs = largestGap;
    r.peak = peakMiB();
    r.endState = cell->playState();
    r.endDistanceMs = rec.endMs() - qint64(cell->cameraTime());
    r.endReached = r.endState == ViewCell::Stopped && std::llabs(r.endDistanceMs) <= 1000;
    QObject::disconnect(frame);
    QObject::disconnect(ended);
    cell->Stop();
    if (presented > 1 && lastWall > firstWall)
        r.cameraPerWall = (lastCamera - firstCamera) / (lastWall - firstWall);
    return r;
}

// Shows the frame at `ms` paused, as the video middleware's seek does, and
// waits until the decoder has filled its queue behind it (an idle cell, as
// when the user looks at a frame before stepping).
bool showPaused(ViewCell *cell, qint64 ms)
{
    QEventLoop loop;
    auto shown = QObject::connect(cell, &ViewCell::oneFramePresented, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    cell->Stop();
    cell->setStartTimestamp(double(ms));
    cell->Play();
    cell->Pause();
    cell->NextFrame();
    loop.exec();
    QObject::disconnect(shown);
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    return qint64(cell->cameraTime()) >= ms;
}

// Wall ms from PreviousFrame() to the presented frame; -1 when none came or
// it was not the frame before the one shown (one frame interval back, give
// or take the rounding of frame times to ms).
double timeStepBack(ViewCell *cell, int fps)
{
    const qint64 from = qint64(cell->cameraTime());
    QEventLoop loop;
    QElapsedTimer wall;
    double ms = -1;
    auto shown = QObject::connect(cell, &ViewCell::oneFramePresented, [&] {
        ms = wall.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    wall.start();
    cell->PreviousFrame();
    if (ms < 0)
        loop.exec();
    QObject::disconnect(shown);
    const qint64 back = from - qint64(cell->cameraTime());
    return back > 0 && back < 1500 / fps ? ms : -1;
}

QString medianAndWorst(QVector<double> times)
{
    if (times.isEmpty())
        return "no steps";
    std::sort(times.begin(), times.end());
    return QString("median %1 ms, worst %2 ms over %3 steps")
        .arg(times[times.size() / 2], 0, 'f', 0)
        .arg(times.last(), 0, 'f', 0)
        .arg(times.size());
}

void stepBack(ViewCell *cell, const Recording &rec)
{
    cell->setPlayspeed(0);
    cell->setStartTimestamp(double(rec.startMs));
    cell->setEndTimestamp(double(rec.endMs() + 1000));
    // From frames spread over the whole recording, so every distance from a
    // key frame comes up about equally often.
    const int spread = std::min(45, rec.frames - 1);
    QVector<double> single;
    int wrong = 0;
    for (int k = 0; k < spread; ++k) {
        const int index = 1 + int(qint64(k) * (rec.frames - 2) / std::max(1, spread - 1));
        if (!showPaused(cell, rec.frameMs(index))) {
            ++wrong;
            continue;
        }
        const double ms = timeStepBack(cell, rec.fps);
        if (ms < 0)
            ++wrong;
        else
            single.append(ms);
    }
    std::printf("  step back from a paused frame: %s%s\n", qPrintable(medianAndWorst(single)),
                wrong ? qPrintable(QString(", %1 WRONG or missing").arg(wrong)) : "");

    // One step after the other, each once the frame before has shown: two
    // groups of pictures back from the middle.
    QVector<double> run;
    wrong = 0;
    const int middle = rec.frames / 2;
    if (showPaused(cell, rec.frameMs(middle))) {
        for (int i = middle; i > std::max(1, middle - 2 * 2 * rec.fps); --i) {
            const double ms = timeStepBack(cell, rec.fps);
            if (ms < 0)
                ++wrong;
            else
                run.append(ms);
        }
    }
    std::printf("  steps back one after the other: %s%s\n", qPrintable(medianAndWorst(run)),
                wrong ? qPrintable(QString(", %1 WRONG or missing").arg(wrong)) : "");
    cell->Stop();
    std::fflush(stdout);
}

void ffmpegNull(const QString &file, int frames, int fps)
{
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const int code = QProcess::execute("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-an",
                                                  "-f", "null", "-"});
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    if (code != 0) {
        std::printf("  ffmpeg -f null: failed (%d)\n", code);
        return;
    }
    std::printf("  ffmpeg -f null: %.1f fps decoded (%.1fx real time), %.0f %% of one core\n",
                frames / seconds, frames / double(fps) / seconds, 100.0 * cpu / seconds);
}

// The recording at `path` as the bench plays it.
bool describe(const QString &path, Recording *rec, QSize *size)
{
    clipscan::RecordingDemuxer demuxer;
    std::string why;
    if (!demuxer.open(path.toStdString(), &why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), why.c_str());
        return false;
    }
    const AVStream *video = demuxer.formatContext()->streams[demuxer.videoStream()];
    rec->path = path;
    rec->startMs = demuxer.info().clock.firstSampleMs;
    rec->fps = video->avg_frame_rate.num > 0 ? int(std::lround(av_q2d(video->avg_frame_rate)))
                                             : 30;
    rec->frames = int(video->nb_frames);
    *size = QSize(video->codecpar->width, video->codecpar->height);
    return rec->frames > 0;
}

bool play(ViewCell *cell, const QString &name, const Recording &rec, QSize size,
          const QString &store, bool stepBackOnly)
{
    QDir(store).removeRecursively();
    if (!addToStore(store, rec.path, 0, rec.startMs, rec.endMs()))
        return false;
    cell->setRelayPath(store);

    const double seconds = rec.frames / double(rec.fps);
    std::printf("\n%s: %s, %dx%d, %d frames at %d fps, %.0f s, %.1f Mbit/s, %.0f MB\n",
                qPrintable(name), qPrintable(QFileInfo(rec.path).fileName()), size.width(),
                size.height(), rec.frames,
                rec.fps, seconds, QFileInfo(rec.path).size() * 8 / seconds / 1e6,
                QFileInfo(rec.path).size() / 1e6);
    if (stepBackOnly) {
        stepBack(cell, rec);
        return true;
    }
    std::printf("  level speed  decoded presented dropped  camera s/wall s  largest gap  "
                "CPU %% of one core  peak MiB  end\n");
    for (int level = 0; level <= 3; ++level) {
        const LevelResult r = playLevel(cell, rec, level);
        const QString end = r.endReached
                                ? QString("reached (stopped, %1 ms before the end)")
                                      .arg(r.endDistanceMs)
                                : QString("MISSED (playState %1, %2 ms before the end)")
                                      .arg(r.endState)
                                      .arg(r.endDistanceMs);
        std::printf("  %5d %4.0fx %8llu %9d %7llu %16.2f %9.0f ms %18.0f %9.1f  %s\n", level,
                    std::pow(2.0, level), (unsigned long long)r.decoded, r.presented,
                    (unsigned long long)r.dropped, r.cameraPerWall, r.largestGapMs,
                    r.cpuPercent, r.peak, qPrintable(end));
        std::fflush(stdout);
    }
    stepBack(cell, rec);
    ffmpegNull(rec.path, rec.frames, rec.fps);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"file", "Play this recording instead of the generated set.", "FILE"},
        {"work", "Folder for the generated recordings (kept between runs).", "DIR",
         QDir::temp().filePath("countproof-bench-viewcell")},
        {"only", "Play only the generated recordings whose name contains this text.", "TEXT"},
        {"window", "Show the picture in a VideoOutput."},
        {"step-back-only", "Measure only the steps back by one frame."},
    });
    parser.process(app);

    const QString work = parser.value("work");
    const bool stepBackOnly = parser.isSet("step-back-only");
    QDir().mkpath(work);
    const QString store = QDir(work).filePath("recording");

    // In a window the cell is this program's own class, registered under a
    // name of its own, so that it can be driven directly.
    QQuickView view;
    ViewCell headless;
    ViewCell *cell = &headless;
    if (parser.isSet("window")) {
        qmlRegisterType<ViewCell>("BenchViewCell", 1, 0, "ViewCell");
        QQmlComponent component(view.engine());
        component.setData("import QtQuick 2.0\nimport QtMultimedia 5.15\nimport BenchViewCell 1.0\n"
                          "Rectangle { color: 'black'; property alias cell: cell\n"
                          "  ViewCell { id: cell }\n"
                          "  VideoOutput { anchors.fill: parent; source: cell } }",
                          QUrl());
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        view.setContent(QUrl(), &component, root);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1024, 576);
        view.show();
        cell = qobject_cast<ViewCell *>(root->property("cell").value<QObject *>());
    }

    std::printf("%d cores, load average %s at the start, %s\n", QThread::idealThreadCount(),
                qPrintable(loadAverage()),
                parser.isSet("window") ? "VideoOutput in a window" : "no surface");

    if (parser.isSet("file")) {
        Recording rec;
        QSize size;
        if (!describe(parser.value("file"), &rec, &size)
            || !play(cell, "recording", rec, size, store, stepBackOnly))
            return 1;
        std::printf("\nload average %s at the end\n", qPrintable(loadAverage()));
        return 0;
    }

    if (qEnvironmentVariableIsEmpty("COUNTPROOF_SAMPLEGEN"))
        qputenv("COUNTPROOF_SAMPLEGEN",
                (QCoreApplication::applicationDirPath() + "/countproof-samplegen").toUtf8());
    const QList<Sample> samples{
        {"720p30 flat", "1280x720", 30, 20, {"--preset", "veryfast"}},
        {"1080p30 8 Mbit/s grain", "1920x1080", 30, 20,
         {"--preset", "veryfast", "--grain", "8", "--bitrate", "8000"}},
        {"4K30 20 Mbit/s grain", "3840x2160", 30, 10,
         {"--preset", "veryfast", "--grain", "8", "--bitrate", "20000"}},
        {"3 MB metadata samples 10 s", "320x240", 5, 10, {"--metadata-size", "3000000"}},
        {"3 MB metadata samples 30 s", "320x240", 5, 30, {"--metadata-size", "3000000"}},
    };
    const qint64 start = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                             .toMSecsSinceEpoch();
    for (const Sample &sample : samples) {
        if (parser.isSet("only") && !sample.name.contains(parser.value("only")))
            continue;
        QString fileName = sample.name;
        fileName.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        const QString path = QDir(work).filePath(fileName + ".mp4");
        if (!QFileInfo::exists(path)) {
            std::printf("\ngenerating %s...\n", qPrintable(path));
            std::fflush(stdout);
            // The generator's encoder runs on one thread: 4K takes a while.
            QProcess generator;
            generator.setProcessChannelMode(QProcess::ForwardedChannels);
            generator.start(qEnvironmentVariable("COUNTPROOF_SAMPLEGEN"),
                            QStringList{"--out", path + ".part.mp4", "--start",
                                        QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)
                                            .toString(Qt::ISODateWithMs),
                                        "--duration", QString::number(sample.seconds), "--fps",
                                        QString::number(sample.fps), "--size", sample.size}
                                + sample.extra);
            if (!generator.waitForFinished(-1) || generator.exitCode() != 0
                || !QFile::rename(path + ".part.mp4", path)) {
                std::fprintf(stderr, "cannot generate %s\n", qPrintable(path));
                return 1;
            }
        }
        Recording rec;
        QSize size;
        if (!describe(path, &rec, &size) || !play(cell, sample.name, rec, size, store, stepBackOnly))
            return 1;
    }
    std::printf("\nload average %s at the end\n", qPrintable(loadAverage()));
    return 0;
}
