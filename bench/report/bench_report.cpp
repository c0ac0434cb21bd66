// Writes the verification report of a 24-hour day (24 one-hour recordings)
// with 200 disagreements, each with a picture decoded from the recordings,
// and times it: the digests, the decoding and the PDF, as the Report button
// makes it (ReportWriter::writeNow, the work the background task does).
#include "reportwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

QTextStream out(stdout);

constexpr int Hours = 24;
constexpr int Disagreements = 200;
// These disagreements are reported only as a count, in moreDisagreements, beside the 200 that are
// listed.
constexpr int NotListed = 37;
// Midnight at UTC+8, matching the +08:00 start times given to the generator and the zoneOffset of
// 28800 seconds.
const qint64 DayStartMs = QDateTime(QDate(2017, 7, 18), QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600)
                                  .toMSecsSinceEpoch();

QString hourFile(const QString &work, int hour)
{
    return QStringLiteral("%1/door-%2.mp4").arg(work).arg(hour, 2, 10, QLatin1Char('0'));
}

// The day's recordings, made once and kept in the work folder: 320 x 240 at
// 5 fps, 60 people an hour.
bool generate(const QString &generator, const QString &work)
{
    QDir().mkpath(work);
    for (int hour = 0; hour < Hours; ++hour) {
        const QString file = hourFile(work, hour);
        // Existing hours are skipped, so an interrupted generation resumes at the first missing
        // hour.
        if (QFileInfo::exists(file))
            continue;
        out << "generating " << file << Qt::endl;
        // Each hour is written here and renamed only after a zero exit, so a stopped generator
        // leaves no part-written file under an hour's name.
        const QString partial = work + QStringLiteral("/partial.mp4");
        const int status = QProcess::execute(generator, {
                QStringLiteral("--out"), partial,
                QStringLiteral("--start"), QStringLiteral("2017-07-18T%1:00:00.000+08:00").arg(hour, 2, 10, QLatin1Char('0')),
                QStringLiteral("--duration"), QStringLiteral("3600"), QStringLiteral("--fps"), QStringLiteral("5"),
                QStringLiteral("--size"), QStringLiteral("320x240"), QStringLiteral("--people"), QStringLiteral("60"),
                QStringLiteral("--seed"), QString::number(hour + 1) });
        if (status != 0 || !QFile::rename(partial, file))
            return false;
    }
    return true;
}

// Formats in the machine's local time zone, with no zone suffix.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The report as the report middleware hands it over: one rule, every hour
// in the table, 200 disagreements spread over the day and 37 more.
QVariantMap dayReport(const QString &work)
{
    QVariantList recordings;
    QVariantList hours;
    for (int hour = 0; hour < Hours; ++hour) {
        // The hour runs to 3599800 ms, one 200 ms frame interval at 5 fps before the next hour's
        // start.
        const qint64 start = DayStartMs + hour * 3600000LL;
        recordings << QVariantMap{ { "path", hourFile(work, hour) },
                                   { "name", QFileInfo(hourFile(work, hour)).fileName() },
                                   { "startText", timeText(start) }, { "endText", timeText(start + 3599800) },
                                   { "zoneOffset", 28800 }, { "daylightSaving", 0 } };
        // The label is the first 13 characters, the date and hour, plus ":00"; 31 in and 29 out
        // per hour sum to the rule's 744 and 696, and 30 sums to 720.
        hours << QVariantMap{ { "hour", timeText(start).left(13) + ":00" }, { "cameraIn", 31 },
                              { "cameraOut", 29 }, { "manualIn", 30 }, { "manualOut", 30 } };
    }
    const QVariantList line = { QVariantList{ 0.2857, 0.5, 0.5, 0.5, 0.7143, 0.5 } };
    QVariantList disagreements;
    for (int i = 0; i < Disagreements; ++i) {
        // Disagreements fall every 86400000 / 200 = 432000 ms, plus one second; i = 10 gives
        // 4321000 ms, in hour 1, and i = 199 lands in hour 23. The qint64 cast keeps i * 86400000
        // from overflowing int.
        const qint64 second = DayStartMs + qint64(i) * 86400000LL / Disagreements + 1000;
        const int hour = int((second - DayStartMs) / 3600000);
        disagreements << QVariantMap{ { "timeText", timeText(second) }, { "path", hourFile(work, hour) },
                                      { "cameraMs", second }, { "cameraIn", 1 }, { "cameraOut", 0 },
                                      { "manualIn", 0 }, { "manualOut", 0 }, { "lines", line } };
    }
    // The accuracies agree with the totals: 744 against 720 and 696 against 720 both differ by 24,
    // which is 3.33% of 720, leaving 96.67%.
    const QVariantMap rule{ { "rule", "Door@Counting" }, { "spanText", timeText(DayStartMs) + " to " + timeText(DayStartMs + 86399000) },
                            { "coversWholeVideo", true }, { "cameraIn", 744 }, { "cameraOut", 696 },
                            { "manualIn", 720 }, { "manualOut", 720 }, { "accuracy", "96.67%" },
                            { "accuracyIn", "96.67%" }, { "accuracyOut", "96.67%" }, { "hours", hours },
                            { "disagreements", disagreements }, { "moreDisagreements", NotListed } };
    // The map handed to writeNow; createdText, the current time, is the only field that changes
    // between runs.
    return { { "title", "Countproof verification report" }, { "operatorName", "Bench" },
             { "createdText", timeText(QDateTime::currentMSecsSinceEpoch()) }, { "version", "bench" },
             { "ruleColour", "#20f4d4" }, { "recordings", recordings }, { "rules", QVariantList{ rule } } };
}

// Drops debug and info messages and prints every other type to stderr, keeping the timing output
// readable.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts for the PDF need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "generate", "Sample generator that makes missing recordings.", "samplegen" });
    // By default the work folder is under the temporary directory, so recordings generated once
    // are reused by later runs.
    parser.addOption({ "work", "Folder of the recordings and the report.", "folder",
                       QDir::tempPath() + "/countproof-bench-report" });
    parser.addOption({ "runs", "Timed runs.", "n", "3" });
    parser.process(app);
    const QString work = parser.value("work");
    // Without --generate nothing is made; the loop below then requires all 24 files and sums their
    // size for the summary.
    if (parser.isSet("generate") && !generate(parser.value("generate"), work)) {
        out << "cannot generate the recordings" << Qt::endl;
        return 1;
    }
    qint64 bytes = 0;
    for (int hour = 0; hour < Hours; ++hour) {
        if (!QFileInfo::exists(hourFile(work, hour))) {
            out << "missing " << hourFile(work, hour) << " (run with --generate)" << Qt::endl;
            return 1;
        }
        bytes += QFileInfo(hourFile(work, hour)).size();
    }
    const QVariantMap report = dayReport(work);
    const QString pdf = work + "/report.pdf";
    out << Hours << " recordings, " << bytes / (1024 * 1024) << " MiB; " << Disagreements
        << " disagreements with pictures, " << NotListed << " more" << Qt::endl;

    QVector<double> seconds;
    // Each run writes the same report.pdf again, so the size printed afterwards is that of the
    // last run.
    for (int run = 0; run < parser.value("runs").toInt(); ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString error = ReportWriter::writeNow(pdf, report);
        seconds << timer.nsecsElapsed() / 1e9;
        // writeNow returns an empty string on success; any text is an error and ends the bench
        // with exit code 1.
        if (!error.isEmpty()) {
            out << "failed: " << error << Qt::endl;
            return 1;
        }
        out << "run " << run + 1 << ": " << QString::number(seconds.last(), 'f', 2) << " s" << Qt::endl;
    }
    // Sorting and then taking index size / 2 gives the median, the upper middle for an even count:
    // three runs report the second fastest.
    std::sort(seconds.begin(), seconds.end());
    out << "report: " << QFileInfo(pdf).size() / 1024 << " KiB, " << pdf << Qt::endl;
    out << "median " << QString::number(seconds[seconds.size() / 2], 'f', 2)
        << " s (target under 10 s)" << Qt::endl;
    return 0;
}
