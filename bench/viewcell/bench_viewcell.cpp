// Plays one recording through the playback cell at speed levels 0 to 3 and
// reports, per level, camera seconds played per wall second, frames
// presented per second and the process's CPU use; then decodes the same file
// with `ffmpeg -f null` for comparison.
//
//   countproof-bench-viewcell [--file REC.mp4] [--seconds N] [--window]
//
// Without --file a 60 s 1280x720 30 fps recording is generated first.
// --window shows the picture in a VideoOutput (needs a display), so the CPU
// figures include drawing.
#include "recordingformat.h"
#include "storefixture.h"
#include "viewcell.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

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

struct LevelResult
{
    double cameraPerWall = 0;
    double presentedPerSecond = 0;
    double cpuPercent = 0;
};

// Plays from the start at the given level for about `seconds` of wall time
// (less when the recording ends first).
LevelResult playLevel(ViewCell *cell, const Recording &rec, int level, double seconds)
{
    cell->Stop();
    cell->setStartTimestamp(double(rec.startMs));
    cell->setEndTimestamp(double(rec.endMs() + 1000));
    cell->setPlayspeed(level);

    QEventLoop loop;
    QElapsedTimer wall;
    qint64 firstCamera = -1, lastCamera = -1;
    double firstWall = 0, lastWall = 0, firstCpu = 0, lastCpu = 0;
    int presented = 0;
    auto frame = QObject::connect(cell, &ViewCell::oneFramePresented, [&](double cameraTime) {
        const double now = wall.nsecsElapsed() / 1e9;
        if (firstCamera < 0) {
            firstCamera = qint64(cameraTime);
            firstWall = now;
            firstCpu = cpuSeconds(RUSAGE_SELF);
        }
        lastCamera = qint64(cameraTime);
        lastWall = now;
        lastCpu = cpuSeconds(RUSAGE_SELF);
        ++presented;
    });
    auto ended = QObject::connect(cell, &ViewCell::playStateChanged, [&] {
        if (cell->playState() == ViewCell::Stopped)
            loop.quit();
    });
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    wall.start();
    cell->Play();
    loop.exec();
    QObject::disconnect(frame);
    QObject::disconnect(ended);
    cell->Stop();

    LevelResult r;
    const double span = lastWall - firstWall;
    if (presented > 1 && span > 0) {
        r.cameraPerWall = (lastCamera - firstCamera) / 1000.0 / span;
        r.presentedPerSecond = (presented - 1) / span;
        r.cpuPercent = 100.0 * (lastCpu - firstCpu) / span;
    }
    return r;
}

void ffmpegNull(const QString &file, int frames)
{
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const int code = QProcess::execute("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-an",
                                                  "-f", "null", "-"});
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    if (code != 0) {
        std::printf("ffmpeg -f null: failed (%d)\n", code);
        return;
    }
    std::printf("ffmpeg -f null   %6.1f fps decoded  %6.2f s wall  %6.2f s CPU  "
                "(%.0f %% of one core; %.1f s of 30 fps video per CPU second)\n",
                frames / seconds, seconds, cpu, 100.0 * cpu / seconds, frames / 30.0 / cpu);
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"file", "Recording to play (default: a generated 60 s 720p 30 fps one).", "FILE"},
        {"seconds", "Wall seconds per speed level.", "N", "6"},
        {"window", "Show the picture in a VideoOutput."},
    });
    parser.process(app);
    const double seconds = parser.value("seconds").toDouble();

    QTemporaryDir dir;
    const qint64 start = QDateTime::fromString("2017-07-18T05:58:38.400Z", Qt::ISODateWithMs)
                             .toMSecsSinceEpoch();
    Recording rec;
    QString error;
    if (parser.isSet("file")) {
        rec.path = parser.value("file");
        clipscan::RecordingDemuxer demuxer;
        std::string why;
        if (!demuxer.open(rec.path.toStdString(), &why)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(rec.path), why.c_str());
            return 1;
        }
        const AVStream *video = demuxer.formatContext()->streams[demuxer.videoStream()];
        rec.startMs = demuxer.info().clock.firstSampleMs;
        rec.fps = video->avg_frame_rate.num > 0
                      ? int(std::lround(av_q2d(video->avg_frame_rate)))
                      : 30;
        rec.frames = int(video->nb_frames);
    } else {
        if (qEnvironmentVariableIsEmpty("COUNTPROOF_SAMPLEGEN"))
            qputenv("COUNTPROOF_SAMPLEGEN",
                    (QCoreApplication::applicationDirPath() + "/countproof-samplegen").toUtf8());
        std::printf("generating a 60 s 1280x720 30 fps recording...\n");
        std::fflush(stdout);
        if (!makeRecording(dir.filePath("bench.mp4"), start, 60, 30, "1280x720",
                           {"--preset", "veryfast"}, &rec, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const QString store = dir.filePath("recording");
    if (!addToStore(store, rec.path, 0, rec.startMs, rec.endMs()))
        return 1;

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
    cell->setRelayPath(store);

    std::printf("%s, %.0f s per level, %s\n", qPrintable(rec.path), seconds,
                parser.isSet("window") ? "VideoOutput in a window" : "no surface");
    std::printf("level  speed  camera s / wall s  presented / s  CPU %% of one core\n");
    for (int level = 0; level <= 3; ++level) {
        const LevelResult r = playLevel(cell, rec, level, seconds);
        std::printf("%5d  %4.0fx  %17.2f  %13.1f  %17.1f\n", level, std::pow(2.0, level),
                    r.cameraPerWall, r.presentedPerSecond, r.cpuPercent);
        std::fflush(stdout);
    }
    ffmpegNull(rec.path, rec.frames);
    return 0;
}
