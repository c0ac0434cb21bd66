// The per-file import job: one recording read through the Clipscan media
// reader into an import record.
#include "videoimporter.h"

#include "camerametadata.h"
#include "clipscan.h"
#include "countinginforeader.h"
#include "importfailure.h"
#include "metadatatext.h"
#include "shell.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>


namespace {

struct FrameTime
{
    qint64 seconds = 0;
    qint32 milliSeconds = 0;
};

bool isVideoFrame(uint32_t kind)
{
    return kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 16;
}

QString rulesText(MediaReader *reader)
{
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    reader->getUserData(ClipscanRulesTag, &data, &size);
    if (!data)
        return QString();
    // Copied at once: the bytes belong to the reader. Text ends at the first NUL.
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    return QString::fromUtf8(bytes.constData());
}

QString localDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(Qt::ISODateWithMs);
}

} // namespace

VideoImporter::Reply VideoImporter::processVideoFile(const QString &path,
                                                     const std::function<bool()> &canceled)
{
    Reply reply;
    reply.fileName = Shell::basename(path);

    const QString localPath = QDir::toNativeSeparators(Shell::realpathStrip(path));
    qDebug().noquote() << "Processing video file..." << localPath;

    MediaReader *reader = nullptr;
    if (Clipscan_InitialW(&reader, reinterpret_cast<const char16_t *>(localPath.utf16()), 0) < 0
        || !reader) {
        qDebug() << "Open Video Error";
        reply.error = true;
        reply.failure = ImportFailure::whyUnopenable(localPath);
        qWarning().noquote() << QStringLiteral("Damaged video: %1: %2").arg(localPath, reply.failure);
        return reply;
    }

    qDebug() << "Reading JSON rules...";
    reply.jsonRules = rulesText(reader);
    const QList<CameraMetadata::AnalyticsRule> rules = CameraMetadata::parseRules(reply.jsonRules);
    qDebug().noquote() << QStringLiteral("Parsed JSON Rules. (%1) rules found").arg(rules.size());

    // Only the first and the latest frame time are kept, and each metadata
    // packet is parsed at once: memory does not grow with the video's length.
    FrameTime frames[2];
    int framesKept = 0;
    int frameCount = 0;
    int metadataCount = 0;
    QVector<CameraMetadata::CountingInfo> samples;
    CameraMetadata::CountingInfoReader countingReader;
    MediaPacket *packet = nullptr;
    int32_t status = 0;
    while ((status = reader->readPacket(&packet)) == 0) {
        // A canceled import drops the file at once; its record is discarded.
        if (canceled && canceled()) {
            reply.error = true;
            reply.failure = QStringLiteral("canceled");
            reader->release();
            return reply;
        }
        if (!packet)
            continue;
        ++frameCount;
        if (isVideoFrame(packet->kind)) {
            if (framesKept == 0) {
                reply.timeZoneOffset = packet->timeZoneOffset;
                reply.dayLightSaving = packet->dayLightSaving;
            }
            FrameTime &frame = frames[framesKept < 2 ? framesKept++ : 1];
            frame.seconds = qint64(packet->seconds);
            frame.milliSeconds = packet->milliSecond;
        } else if (packet->kind == ClipscanKindMetadata) {
            const qint64 time = qint64(packet->seconds) * 1000 + packet->milliSecond;
            const MetadataText text = metadataText(*packet);
            countingReader.read(text.data, text.size, text.readable, time, &samples);
            ++metadataCount;
        }
        packet = nullptr;
    }

    // A read error is not the end of the file: what was read is not the whole
    // recording, and its counts must not pass for the file's.
    if (status < 0) {
        reply.error = true;
        reply.failure = ImportFailure::whyReadingStopped(localPath);
        qWarning().noquote() << "Reading stopped before the end of the file, which is damaged or"
                                " cut short:"
                             << localPath;
        qWarning().noquote() << QStringLiteral("Damaged video: %1: %2").arg(localPath, reply.failure);
    }

    if (framesKept == 0) {
        qWarning() << "No video packet in the video file";
        reply.error = true;
        if (reply.failure.isEmpty()) {
            reply.failure = QString::fromLatin1(ImportFailure::NoVideo);
            qWarning().noquote() << QStringLiteral("Damaged video: %1: %2").arg(localPath, reply.failure);
        }
        reader->release();
        return reply;
    }

    const FrameTime &first = frames[0];
    const FrameTime &last = frames[framesKept - 1];
    reply.startTimestamp = first.seconds;
    reply.startMilliSecond = first.milliSeconds;
    reply.endTimestamp = last.seconds;
    reply.endMilliSecond = last.milliSeconds;
    const qint64 startMs = reply.startTimestamp * 1000 + reply.startMilliSecond;
    const qint64 endMs = reply.endTimestamp * 1000 + reply.endMilliSecond;
    qDebug().noquote() << "Video Start Time" << localDateTime(startMs);
    qDebug().noquote() << "Video End Time" << localDateTime(endMs);

    const QList<CameraMetadata::CountingInfo> kept =
        CameraMetadata::filterCountingInfo(samples, startMs, endMs);
    reply.timelines = CameraMetadata::buildTimelines(rules, kept, startMs, endMs);

    qDebug().noquote() << QStringLiteral("%1 of frame read").arg(frameCount);
    qDebug().noquote() << QStringLiteral("%1 of meta package read").arg(metadataCount);
    qDebug().noquote() << QStringLiteral("%1 of counting info read").arg(kept.size());
    qDebug().noquote() << "Rules:" << reply.timelines.keys();
    qDebug() << "Finished";

    reader->release();
    return reply;
}
