/*
 * Registers FrameProbe as a QML singleton when the application starts. On request it runs ffprobe
 * on the first video stream of a recording and collects each frame's best-effort timestamp. It
 * then sorts those times and returns them as whole-millisecond offsets from the earliest one.
 */
#include "frameprobe.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

void registerFrameProbe()
{
    qmlRegisterSingletonType<FrameProbe>(
        "Countproof.Testing", 1, 0, "FrameProbe",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FrameProbe(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerFrameProbe)

QVariantList FrameProbe::frameOffsets(const QString &path) const
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
    // A run past 60 s or a nonzero exit gives an empty list.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        qWarning() << "FrameProbe: ffprobe failed for" << path << probe.readAllStandardError();
        return {};
    }
    QVector<double> seconds;
    // Lines that do not parse as a number are skipped, such as the empty piece after the final
    // newline.
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double value = line.trimmed().toDouble(&ok);
        if (ok)
            seconds.append(value);
    }
    std::sort(seconds.begin(), seconds.end());
    QVariantList offsets;
    for (double s : seconds)
        offsets.append(double(std::llround((s - seconds.first()) * 1000.0)));
    return offsets;
}
