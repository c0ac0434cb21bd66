// Imports a batch of four one-hour recordings through VideoImporter and sets
// the wall time next to the reader-only loop of countproof-bench-reader over
// the same files; reports each run's peak memory.
//
// Every measured import runs in a child process of its own (this program
// with --child), so that its peak resident size is its own.
#include "videoimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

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

// User and system time of this process so far, seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// --child THREADS FILE...: one batch import; prints "wall <s> cpu <s> peak
// <KiB> growth <KiB>", the growth being the peak above the peak before the
// import.
// THREADS 0: the per-file jobs alone, one after another on this thread,
// without the recording store.
int child(int threads, const QStringList &files)
{
    qInstallMessageHandler(quiet);
    QElapsedTimer timer;
    const long before = peakKiB();
    const double cpuBefore = cpuSeconds();
    if (threads == 0) {
        timer.start();
        for (const QString &file : files) {
            if (VideoImporter::processVideoFile(file).error) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(file));
                return 1;
            }
        }
        out << "wall " << timer.nsecsElapsed() / 1e9 << " cpu " << cpuSeconds() - cpuBefore
            << " peak " << peakKiB() << " growth " << peakKiB() - before << Qt::endl;
        return 0;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    VideoImporter importer;
    timer.start();
    QFutureWatcher<VideoImporter::Reply> watcher;
    QObject::connect(&watcher, &QFutureWatcher<VideoImporter::Reply>::finished,
                     QCoreApplication::instance(), &QCoreApplication::quit);
    watcher.setFuture(importer.importVideoFiles(files));
    QCoreApplication::exec();
    const double wall = timer.nsecsElapsed() / 1e9;
    for (const VideoImporter::Reply &reply : watcher.future().results()) {
        if (reply.error) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(reply.fileName));
            return 1;
        }
    }
    out << "wall " << wall << " cpu " << cpuSeconds() - cpuBefore << " peak " << peakKiB()
        << " growth " << peakKiB() - before << Qt::endl;
    return 0;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Measure
{
    double wall = 0;     // median, seconds
    double cpu = 0;      // median, seconds
    long peakKiB = 0;    // largest of the runs
    long growthKiB = 0;  // largest of the runs
};

bool runChild(int threads, const QStringList &files, const QString &tempFolder, Measure *m,
              QVector<double> *walls, QVector<double> *cpus)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The store goes to <temp>/recording: keep it away from the user's.
    env.insert("TMPDIR", tempFolder);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{"--child", QString::number(threads)} + files);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return false;
    const QRegularExpressionMatch match =
        QRegularExpression("wall (\\S+) cpu (\\S+) peak (\\d+) growth (\\d+)").match(process.readAllStandardOutput());
    if (!match.hasMatch())
        return false;
    walls->append(match.captured(1).toDouble());
    cpus->append(match.captured(2).toDouble());
    m->peakKiB = std::max(m->peakKiB, match.captured(3).toLong());
    m->growthKiB = std::max(m->growthKiB, match.captured(4).toLong());
    return true;
}

bool measure(int threads, const QStringList &files, const QString &tempFolder, int runs,
             Measure *m)
{
    QVector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        if (!runChild(threads, files, tempFolder, m, &walls, &cpus))
            return false;
    }
    m->wall = median(walls);
    m->cpu = median(cpus);
    return true;
}

// The reader-only loop: countproof-bench-reader's median for one file.
double readerOnly(const QString &file, int runs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationDirPath() + "/countproof-bench-reader",
                  {"--runs", QString::number(runs), file});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch match = QRegularExpression("Clipscan reader:\\s+(\\S+) s")
                                              .match(process.readAllStandardOutput());
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

bool generate(const QString &generator, const QString &path, int seconds, int seed)
{
    if (QFileInfo::exists(path))
        return true;
    out << "generating " << path << Qt::endl;
    // As the reader benchmark's file: 320 x 240, one person every 5 s.
    const QStringList arguments{"--out", path, "--duration", QString::number(seconds),
                                "--fps", "10", "--size", "320x240", "--people",
                                QString::number(seconds / 5), "--preset", "ultrafast",
                                "--flow-path", "--seed", QString::number(seed)};
    return QProcess::execute(generator, arguments) == 0;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: countproof-bench-import [--runs N] [--generate SAMPLEGEN] FOLDER\n"
                 "  FOLDER holds hour-1.mp4 .. hour-4.mp4 (one hour each, 10 fps) and\n"
                 "  short-1.mp4 .. short-4.mp4 (6 minutes each); --generate writes the\n"
                 "  missing ones with the sample generator.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--child" && args.size() > 2)
        return child(args.value(1).toInt(), args.mid(2));

    int runs = 3;
    QString generator, folder;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == "--runs" && !args.isEmpty())
            runs = std::max(1, args.takeFirst().toInt());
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

    QStringList hours, shorts;
    for (int i = 1; i <= 4; ++i) {
        hours << folder + QStringLiteral("/hour-%1.mp4").arg(i);
        shorts << folder + QStringLiteral("/short-%1.mp4").arg(i);
    }
    for (int i = 0; i < 4; ++i) {
        if (!QFileInfo::exists(hours[i]) || !QFileInfo::exists(shorts[i])) {
            if (generator.isEmpty()) {
                std::fprintf(stderr, "recordings missing in %s; pass --generate SAMPLEGEN\n",
                             qPrintable(folder));
                return 2;
            }
            if (!generate(generator, hours[i], 3600, i + 1)
                || !generate(generator, shorts[i], 360, i + 11))
                return 1;
        }
    }

    out << "reader-only loop (countproof-bench-reader, median of " << runs << " per file):"
        << Qt::endl;
    double readerTotal = 0;
    for (const QString &file : hours) {
        const double seconds = readerOnly(file, runs);
        if (seconds < 0) {
            std::fprintf(stderr, "countproof-bench-reader failed on %s\n", qPrintable(file));
            return 1;
        }
        out << QStringLiteral("  %1  %2 s").arg(QFileInfo(file).fileName()).arg(seconds, 0, 'f', 3)
            << Qt::endl;
        readerTotal += seconds;
    }
    out << QStringLiteral("  sum of the four: %1 s (one core, one after another)")
               .arg(readerTotal, 0, 'f', 3)
        << Qt::endl;

    const QString temp = folder + "/tmp";
    QDir().mkpath(temp);
    Measure jobs, one, two, shortTwo;
    if (!measure(0, hours, temp, runs, &jobs) || !measure(1, hours, temp, runs, &one)
        || !measure(2, hours, temp, runs, &two) || !measure(2, shorts, temp, runs, &shortTwo)) {
        std::fprintf(stderr, "an import run failed\n");
        return 1;
    }
    const int cores = QThread::idealThreadCount();
    const auto line = [](const QString &label, const Measure &m, const QString &comparison) {
        out << QStringLiteral("  %1 %2 s wall (%3 s CPU), %4peak %5 MiB (+%6 during the import)")
                   .arg(label)
                   .arg(m.wall, 0, 'f', 3)
                   .arg(m.cpu, 0, 'f', 3)
                   .arg(comparison.isEmpty() ? QString() : comparison + ", ")
                   .arg(m.peakKiB / 1024.0, 0, 'f', 1)
                   .arg(m.growthKiB / 1024.0, 0, 'f', 1)
            << Qt::endl;
    };
    const auto toReader = [readerTotal](const Measure &m) {
        return QStringLiteral("%1 x the reader-only sum").arg(m.wall / readerTotal, 0, 'f', 2);
    };
    out << "import of the batch (median of " << runs << " runs, separate processes):" << Qt::endl;
    line("4 x 1 h, jobs alone, one after another (no store):", jobs, toReader(jobs));
    line("4 x 1 h, 1 pool thread: ", one, toReader(one) + " (target 1.5 or less)");
    line("4 x 1 h, 2 pool threads:", two,
         QStringLiteral("speed-up %1 over one thread (%2 cores seen)")
             .arg(one.wall / two.wall, 0, 'f', 2)
             .arg(cores));
    line("4 x 6 min, 2 pool threads:", shortTwo, QString());
    return 0;
}
