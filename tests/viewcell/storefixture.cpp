/*
 * Runs the sample generator named by COUNTPROOF_SAMPLEGEN to write a recording, then records its
 * path and frame timing in a Recording. It writes one file's rows into a store folder through the
 * import's index writer, and supplies the probe points that picture tests compare against.
 */
#include "storefixture.h"

#include "recordingindex.h"

#include <QDateTime>
#include <QProcess>

bool makeRecording(const QString &path, qint64 startMs, int seconds, int fps, const QString &size,
                   const QStringList &extra, Recording *out, QString *error)
{
    const QString samplegen = qEnvironmentVariable("COUNTPROOF_SAMPLEGEN");
    QProcess process;
    // Merged channels, so the error text carries both standard output and standard error of a
    // failed run.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString start =
        QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs);
    process.start(samplegen, QStringList{"--out", path, "--start", start, "--duration",
                                         QString::number(seconds), "--fps", QString::number(fps),
                                         "--size", size, "--preset", "ultrafast"}
                                 + extra);
    // The wait is two minutes; a timeout, crash or non-zero exit all count as failure and leave
    // *out untouched.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = samplegen + ": " + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    out->path = path;
    out->startMs = startMs;
    out->fps = fps;
    // The frame count is computed, not read from the file: 3 s at 10 fps gives 30 frames.
    out->frames = seconds * fps;
    return true;
}

bool addToStore(const QString &folder, const QString &mediaPath, int serial, qint64 startMs,
                qint64 endMs)
{
    // Times are split into seconds and milliseconds by truncating division, e.g. 1500 gives 1 s
    // and 500 ms.
    return RecordingIndex::writeRecordingIndex(folder, mediaPath, serial, startMs / 1000,
                                               int(startMs % 1000), endMs / 1000,
                                               int(endMs % 1000), 0, 0, serial);
}

QVector<RoomPoint> emptyRoomPoints()
{
    return {
        {{64, 240}, 0x4a4d55, 12},
        {{576, 236}, 0x4a4d55, 12},
        {{69, 50}, 0x8a6a48, 12},
        {{352, 48}, 0xcecac7, 22},
    };
}
