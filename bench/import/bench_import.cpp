// Imports a batch of four one-hour recordings through VideoImporter and sets
// it against the reader-only loop over the same files, round by round in one
// process, on a light and on a busy scene; then measures, in child processes
// of their own, how much memory the import adds to the reader's.
#include "clipscan.h"
#include "countinginforeader.h"
#include "metadatatext.h"
#include "videoimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QTextStream out(stdout);

// The job logs several lines per file; only warnings matter here.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of this process (all threads) so far, seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Opens `file`, reads its rules and every packet, releases it: what an import
// job does with the reader. With a parser, each metadata text also goes to
// it as a job hands it on, and nothing else of the job is done. False when
// the file cannot be read.
bool readFile(const QString &file, CameraMetadata::CountingInfoReader *parser,
              QVector<CameraMetadata::CountingInfo> *samples)
{
    MediaReader *reader = nullptr;
    if (Clipscan_InitialW(&reader, reinterpret_cast<const char16_t *>(file.utf16()), 0) < 0
        || !reader)
        return false;
    const uint8_t *rules = nullptr;
    uint32_t size = 0;
    reader->getUserData(ClipscanRulesTag, &rules, &size);
    long packets = 0;
    MediaPacket *packet = nullptr;
    while (reader->readPacket(&packet) == 0) {
        if (!packet)
            continue;
        ++packets;
        if (parser && packet->kind == ClipscanKindMetadata) {
            const MetadataText text = metadataText(*packet);
            parser->read(text.data, text.size, text.readable, 1, samples);
        }
    }
    reader->release();
    return packets > 0;
}

// The reader-only loop: the job's reading without the import.
bool readerOnly(const QString &file)
{
    return readFile(file, nullptr, nullptr);
}

// The reader and the metadata parse: the floor of any import built on this
// reader and this parser.
bool readerAndParse(const QString &file)
{
    CameraMetadata::CountingInfoReader parser;
    QVector<CameraMetadata::CountingInfo> samples;
    return readFile(file, &parser, &samples);
}

struct Run
{
    double wall = -1;  // seconds; -1 on failure
    double cpu = 0;
};

// The four files one after another on this thread, through `loop`.
Run readerPass(const QStringList &files, bool (*loop)(const QString &) = readerOnly)
{
    Run run;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        if (!loop(file))
            return run;
    }
    run.wall = timer.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds() - cpuBefore;
    return run;
}

// The whole batch as the program runs it: jobs on the importer's own pool
// (sized, when it is made, as the global pool, which this limits), then the
// recording store written on this thread before the future finishes.
Run importPass(const QStringList &files, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    VideoImporter importer;
    QEventLoop loop;
    QFutureWatcher<VideoImporter::Reply> watcher;
    QObject::connect(&watcher, &QFutureWatcher<VideoImporter::Reply>::finished, &loop,
                     &QEventLoop::quit);
    Run run;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    watcher.setFuture(importer.importVideoFiles(files));
    loop.exec();
    const double wall = timer.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds() - cpuBefore;
    for (const VideoImporter::Reply &reply : watcher.future().results()) {
        if (reply.error) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(reply.fileName));
            return run;
        }
    }
    run.wall = wall;
    return run;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    const int mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString figures(const QVector<double> &values, int decimals)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', decimals);
    return texts.join(' ');
}

// "median M (min A, max B)"
QString summary(const QVector<double> &values, int decimals)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("median %1 (min %2, max %3)")
        .arg(median(values), 0, 'f', decimals)
        .arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals);
}

// Rounds of the reader-only loop, the reader with the parse, and the import
// on one and on two pool threads, in one process; the first three take turns
// at running first, so that none always starts a round.
bool scene(const QString &name, const QStringList &files, int rounds)
{
    // Warm the page cache, the allocator and the pool.
    if (readerPass(files).wall < 0 || readerPass(files, readerAndParse).wall < 0
        || importPass(files, 1).wall < 0)
        return false;
    QVector<double> readers, parses, ones, twos, ratios, cpuRatios, floors, speedUps, coresBusy;
    for (int round = 0; round < rounds; ++round) {
        Run reader, parse, one;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                reader = readerPass(files);
                break;
            case 1:
                parse = readerPass(files, readerAndParse);
                break;
            default:
                one = importPass(files, 1);
                break;
            }
        }
        const Run two = importPass(files, 2);
        if (reader.wall < 0 || parse.wall < 0 || one.wall < 0 || two.wall < 0)
            return false;
        readers << reader.wall;
        parses << parse.wall;
        ones << one.wall;
        twos << two.wall;
        ratios << one.wall / reader.wall;
        cpuRatios << one.cpu / reader.cpu;
        floors << parse.wall / reader.wall;
        speedUps << one.wall / two.wall;
        coresBusy << two.cpu / two.wall;
    }
    out << name << " scene, " << rounds << " rounds:" << Qt::endl;
    out << "  reader-only, 4 files one after another (s): " << figures(readers, 3) << Qt::endl;
    out << "  reader and metadata parse only (s):         " << figures(parses, 3) << Qt::endl;
    out << "  import, 1 pool thread (s):                  " << figures(ones, 3) << Qt::endl;
    out << "  import, 2 pool threads (s):                 " << figures(twos, 3) << Qt::endl;
    out << "  import / reader-only, wall, per round: " << figures(ratios, 2) << Qt::endl;
    out << "    " << summary(ratios, 2) << "  (target 1.3 or less)" << Qt::endl;
    out << "  the same in CPU time: " << summary(cpuRatios, 2) << Qt::endl;
    out << "  floor, (reader and parse) / reader-only: " << summary(floors, 2) << Qt::endl;
    out << "  speed-up of 2 threads over 1, per round: " << figures(speedUps, 2) << Qt::endl;
    out << "    " << summary(speedUps, 2) << "  (target 1.7 or more)" << Qt::endl;
    out << "  CPU / wall of the 2-thread import: " << summary(coresBusy, 2) << " cores busy"
        << Qt::endl;
    return true;
}

// --memory reader|import FILE: one pass in this fresh process; prints "peak
// <KiB> growth <KiB>", the growth being the peak above the peak before.
int memoryChild(const QString &what, const QString &file)
{
    qInstallMessageHandler(quiet);
    const long before = peakKiB();
    bool ok;
    if (what == "reader")
        ok = readerOnly(file);
    else
        ok = !VideoImporter::processVideoFile(file).error;
    if (!ok)
        return 1;
    out << "peak " << peakKiB() << " growth " << peakKiB() - before << Qt::endl;
    return 0;
}

// Median peak growth (KiB) of `runs` children doing `what` on `file`.
long memoryGrowth(const QString &what, const QString &file, int runs)
{
    QVector<double> growths;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {"--memory", what, file});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return -1;
        const QRegularExpressionMatch match =
            QRegularExpression("growth (\\d+)").match(process.readAllStandardOutput());
        if (!match.hasMatch())
            return -1;
        growths << match.captured(1).toDouble();
    }
    return long(median(growths));
}

bool memory(const QStringList &files, int runs)
{
    out << "memory: peak growth of one file read in a fresh process (median of " << runs
        << "):" << Qt::endl;
    for (const QString &file : files) {
        const long reader = memoryGrowth("reader", file, runs);
        const long import = memoryGrowth("import", file, runs);
        if (reader < 0 || import < 0)
            return false;
        out << QStringLiteral("  %1  reader-only +%2 MiB, import job +%3 MiB, the import's own +%4 MiB")
                   .arg(QFileInfo(file).fileName(), -12)
                   .arg(reader / 1024.0, 0, 'f', 1)
                   .arg(import / 1024.0, 0, 'f', 1)
                   .arg((import - reader) / 1024.0, 0, 'f', 1)
            << Qt::endl;
    }
    return true;
}

struct Recording
{
    QString name;
    int seconds;
    int people;
    int seed;
};

bool generate(const QString &generator, const QString &folder, const Recording &r)
{
    const QString path = folder + '/' + r.name;
    if (QFileInfo::exists(path))
        return true;
    out << "generating " << path << Qt::endl;
    const QStringList arguments{"--out", path, "--duration", QString::number(r.seconds),
                                "--fps", "10", "--size", "320x240", "--people",
                                QString::number(r.people), "--preset", "ultrafast",
                                "--flow-path", "--seed", QString::number(r.seed)};
    return QProcess::execute(generator, arguments) == 0;
}

// The 1-minute load average, so that a run says how busy the machine was.
QString loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 0)
                                          : QStringLiteral("unknown");
}

int usage()
{
    std::fprintf(stderr,
                 "usage: countproof-bench-import [--rounds N] [--memory-runs N]\n"
                 "                               [--generate SAMPLEGEN] FOLDER\n"
                 "  FOLDER holds hour-1.mp4 .. hour-4.mp4 (one hour each, 10 fps, one\n"
                 "  person every 5 s), busy-1.mp4 .. busy-4.mp4 (the same with ten times\n"
                 "  the people), short-1.mp4 (6 minutes) and long-1.mp4 (2 hours);\n"
                 "  --generate writes the missing ones with the sample generator.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--memory" && args.size() == 3)
        return memoryChild(args.value(1), args.value(2));

    int rounds = 9;
    int memoryRuns = 3;
    QString generator, folder;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == "--rounds" && !args.isEmpty())
            rounds = std::max(1, args.takeFirst().toInt());
        else if (arg == "--memory-runs" && !args.isEmpty())
            memoryRuns = std::max(1, args.takeFirst().toInt());
        else if (arg == "--generate" && !args.isEmpty())
            generator = args.takeFirst();
        else if (!arg.startsWith('-') && folder.isEmpty())
            folder = QDir(arg).absolutePath();
        else
            return usage();
    }
    if (folder.isEmpty())
        return usage();
    QDir().mkpath(folder);

    QList<Recording> recordings;
    QStringList light, busy;
    for (int i = 1; i <= 4; ++i) {
        recordings << Recording{QStringLiteral("hour-%1.mp4").arg(i), 3600, 720, i};
        recordings << Recording{QStringLiteral("busy-%1.mp4").arg(i), 3600, 7200, i + 20};
        light << folder + QStringLiteral("/hour-%1.mp4").arg(i);
        busy << folder + QStringLiteral("/busy-%1.mp4").arg(i);
    }
    recordings << Recording{"short-1.mp4", 360, 72, 11};
    recordings << Recording{"long-1.mp4", 7200, 1440, 31};
    for (const Recording &r : recordings) {
        if (QFileInfo::exists(folder + '/' + r.name))
            continue;
        if (generator.isEmpty()) {
            std::fprintf(stderr, "recordings missing in %s; pass --generate SAMPLEGEN\n",
                         qPrintable(folder));
            return 2;
        }
        if (!generate(generator, folder, r))
            return 1;
    }

    // The recording store goes under <FOLDER>/tmp (in a private folder of
    // the run), not into the user's temporary folder.
    const QString temp = folder + "/tmp";
    QDir().mkpath(temp);
    qputenv("TMPDIR", QFile::encodeName(temp));
    // Quiets QStandardPaths, which looks for it when it finds TMPDIR.
    QDir().mkpath(temp + "/runtime");
    QFile::setPermissions(temp + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp + "/runtime"));
    qInstallMessageHandler(quiet);

    out << "cores seen: " << QThread::idealThreadCount() << ", load average " << loadAverage()
        << Qt::endl;
    if (!scene("light (1 person every 5 s)", light, rounds)
        || !scene("busy (ten times the people)", busy, rounds)
        || !memory({folder + "/short-1.mp4", light.first(), folder + "/long-1.mp4", busy.first()},
                   memoryRuns)) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    out << "load average at the end: " << loadAverage() << Qt::endl;
    return 0;
}
