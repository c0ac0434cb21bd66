// countproof-bench-overlay: the cost of one paint of the overlay canvas with
// the demo recording's rules and a real metadata sample of 50 tracked
// objects, for each canvas render target and strategy.
//
// A paint is the extra time of a frame after requestPaint() over a frame
// without one (see measure()); nothing else in the scene changes.
#include "clipscan.h"
#include "startup.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Input
{
    QVariantMap rules;
    QVariantMap metadata;
    int objects = 0;
};

// The rules and the metadata sample with the most tracked objects, cut to
// `objectCount` objects.
bool readRecording(const QString &path, int objectCount, Input *input)
{
    MediaReader *reader = nullptr;
    if (Clipscan_InitialW(&reader, reinterpret_cast<const char16_t *>(path.utf16()), 0) < 0)
        return false;
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    reader->getUserData(ClipscanRulesTag, &data, &size);
    if (data)
        input->rules = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)))
                           .object()
                           .toVariantMap();
    MediaPacket *packet = nullptr;
    QJsonObject best;
    int most = -1;
    while (reader->readPacket(&packet) == 0) {
        if (!packet || packet->kind != ClipscanKindMetadata)
            continue;
        const QJsonObject sample =
            QJsonDocument::fromJson(reinterpret_cast<const char *>(packet->buffer + packet->payloadOffset))
                .object();
        const int count = sample.value("Frame").toObject().value("Objects").toArray().size();
        if (count > most) {
            most = count;
            best = sample;
        }
    }
    reader->release();
    if (most < objectCount)
        return false;
    QJsonObject frame = best.value("Frame").toObject();
    QJsonArray objects = frame.value("Objects").toArray();
    while (objects.size() > objectCount)
        objects.removeLast();
    frame.insert("Objects", objects);
    best.insert("Frame", frame);
    input->metadata = best.toVariantMap();
    input->objects = objects.size();
    return true;
}

QString glRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return QStringLiteral("no OpenGL context");
    const QString text = QString::fromLatin1(
        reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    return text;
}

struct Result
{
    double median = 0;
    double worst = 0;
    double frame = 0;  // median frame without a paint
    int paints = 0;
};

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// grabWindow() polishes, synchronises and renders one frame on the spot.
// Frames after a requestPaint() minus frames without one give the paint: its
// handler and, with the Immediate and Cooperative strategies, the
// rasterising and the texture upload (the Threaded strategy paints on a
// thread of its own, outside the frame).
Result measure(QQuickView &view, QObject *canvas, int runs)
{
    QElapsedTimer clock;
    QVector<double> dirty, clean;
    for (int i = 0; i < runs + 5; ++i) {
        QMetaObject::invokeMethod(canvas, "requestPaint");
        clock.start();
        view.grabWindow();
        const double withPaint = clock.nsecsElapsed() / 1e6;
        clock.start();
        view.grabWindow();
        const double without = clock.nsecsElapsed() / 1e6;
        if (i >= 5) {  // the first frames warm the caches
            dirty.append(withPaint);
            clean.append(without);
        }
    }
    Result r;
    r.paints = dirty.size();
    r.frame = median(clean);
    r.median = median(dirty) - r.frame;
    r.worst = *std::max_element(dirty.begin(), dirty.end()) - r.frame;
    return r;
}

}  // namespace

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    QGuiApplication app(argc, argv);
    Startup::addLibraryPaths();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"generate", "Write the recording with this sample generator when it is missing.", "SAMPLEGEN"},
        {"runs", "Paints per configuration.", "N", "200"},
        {"objects", "Tracked objects in the painted frame.", "N", "50"},
        {"size", "Canvas size (the picture's size on screen).", "WxH", "960x720"},
        {"picture", "Save the painted overlay of the first configuration as PNG.", "FILE"},
    });
    parser.addPositionalArgument("recording", "A generated recording with enough people in view.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString recording = parser.positionalArguments().first();
    if (!QFile::exists(recording) && parser.isSet("generate")) {
        // A crowd: some 60 to 80 people in view in the middle of the clip.
        const int code = QProcess::execute(parser.value("generate"),
                                           {"--out", recording, "--duration", "12", "--people", "150",
                                            "--flow-path", "--exclusive-area", "--preset", "ultrafast",
                                            "--start", "2017-07-18T10:00:00.400+08:00"});
        if (code != 0)
            return 2;
    }
    Input input;
    if (!readRecording(recording, parser.value("objects").toInt(), &input)) {
        std::fprintf(stderr, "no rules or no sample with %s objects in %s\n",
                     qPrintable(parser.value("objects")), qPrintable(recording));
        return 2;
    }

    const int runs = parser.value("runs").toInt();
    std::printf("OpenGL renderer: %s\n", qPrintable(glRenderer()));
    const struct
    {
        const char *name;
        int target;    // Canvas.Image 0, Canvas.FramebufferObject 1
        int strategy;  // Canvas.Immediate 0, Threaded 1, Cooperative 2
    } configurations[] = {
        {"Image / Immediate", 0, 0},
        {"Image / Threaded", 0, 1},
        {"Image / Cooperative", 0, 2},
        {"FramebufferObject / Immediate", 1, 0},
        {"FramebufferObject / Cooperative", 1, 2},
    };
    bool first = true;
    for (const auto &c : configurations) {
        // A canvas of its own for each: the target and strategy are fixed
        // once its context exists.
        QQuickView view;
        Startup::configureEngine(view.engine(), view.engine());
        const QStringList size = parser.value("size").split('x');
        view.setInitialProperties({{"target", c.target}, {"strategy", c.strategy},
                                   {"width", size.value(0).toInt()},
                                   {"height", size.value(1).toInt()}});
        view.setSource(QUrl::fromLocalFile(QStringLiteral(BENCH_OVERLAY_QML)));
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &e : view.errors())
                std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
            return 2;
        }
        {
            // grabWindow() needs a scene graph: wait for the first frame.
            QEventLoop shown;
            QObject::connect(&view, &QQuickWindow::frameSwapped, &shown, &QEventLoop::quit);
            QTimer::singleShot(10000, &shown, &QEventLoop::quit);
            view.show();
            shown.exec();
        }
        QObject *canvas = view.rootObject()->property("canvas").value<QObject *>();
        canvas->setProperty("jsonRules", input.rules);
        canvas->setProperty("metj", input.metadata);
        if (first) {
            const QSGRendererInterface::GraphicsApi api = view.rendererInterface()->graphicsApi();
            std::printf("scene graph: %s\n", api == QSGRendererInterface::OpenGL ? "OpenGL"
                                           : api == QSGRendererInterface::Software ? "software"
                                                                                   : "other");
            std::printf("canvas %dx%d, %d rule shapes, %d exclusive areas, %d tracked objects, "
                        "every switch on\n",
                        view.width(), view.height(), canvas->property("ruleShapes").toList().size(),
                        canvas->property("exclusiveAreas").toList().size(), input.objects);
        }
        const Result r = measure(view, canvas, runs);
        if (first) {
            // Reading a frame's metadata: the map handed to QML and the
            // objects projected through the camera model.
            QVector<double> reads;
            QElapsedTimer clock;
            for (int i = 0; i < runs; ++i) {
                clock.start();
                canvas->setProperty("metj", input.metadata);
                reads.append(clock.nsecsElapsed() / 1e6);
            }
            std::printf("reading one metadata sample of %d objects: median %.2f ms, worst %.2f ms\n",
                        input.objects, median(reads), *std::max_element(reads.begin(), reads.end()));
            std::printf("%-32s %10s %10s %12s %8s\n", "render target / strategy", "median ms",
                        "worst ms", "frame ms", "paints");
            first = false;
        }
        if (parser.isSet("picture") && &c == &configurations[0])
            view.grabWindow().save(parser.value("picture"));
        std::printf("%-32s %10.2f %10.2f %12.2f %8d\n", c.name, r.median, r.worst, r.frame, r.paints);
        std::fflush(stdout);
    }
    return 0;
}
