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

    qint64 ms() const { return seconds * 1000 + milliSeconds; }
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

// A metadata text in the element form: XML, its first non-blank byte '<'.
bool isElementForm(const MetadataText &text)
{
    for (std::size_t i = 0; i < text.size; ++i) {
        const char c = text.data[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '<';
    }
    return false;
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

    // Only the earliest and the latest frame time are kept, and each metadata
    // packet is parsed at once: memory does not grow with the video's length.
    // Frames come in decode order: with B-frames neither the first nor the
    // last one read need be the first or last one shown.
    FrameTime first;
    FrameTime last;
    int videoFrames = 0;
    int frameCount = 0;
    int metadataCount = 0;
    int elementCount = 0;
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
            FrameTime frame;
            frame.seconds = qint64(packet->seconds);
            frame.milliSeconds = packet->milliSecond;
            if (videoFrames == 0) {
                reply.timeZoneOffset = packet->timeZoneOffset;
                reply.dayLightSaving = packet->dayLightSaving;
                first = last = frame;
            } else if (frame.ms() < first.ms()) {
                first = frame;
            } else if (frame.ms() > last.ms()) {
                last = frame;
            }
            ++videoFrames;
        } else if (packet->kind == ClipscanKindMetadata) {
            const qint64 time = qint64(packet->seconds) * 1000 + packet->milliSecond;
            const MetadataText text = metadataText(*packet);
            // Element-form (XML) samples are for players; counting samples
            // are JSON. Counted here and told once per file, not parsed.
            if (isElementForm(text))
                ++elementCount;
            else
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

    const bool cutFragment = status == ClipscanEndOfCompleteFragments;
    if (videoFrames == 0) {
        qWarning() << "No video packet in the video file";
        reply.error = true;
        if (reply.failure.isEmpty()) {
            reply.failure = QString::fromLatin1(ImportFailure::NoVideo);
            qWarning().noquote() << QStringLiteral("Damaged video: %1: %2").arg(localPath, reply.failure);
        }
        reader->release();
        return reply;
    }

    reply.startTimestamp = first.seconds;
    reply.startMilliSecond = first.milliSeconds;
    reply.endTimestamp = last.seconds;
    reply.endMilliSecond = last.milliSeconds;
    const qint64 startMs = reply.startTimestamp * 1000 + reply.startMilliSecond;
    const qint64 endMs = reply.endTimestamp * 1000 + reply.endMilliSecond;
    qDebug().noquote() << "Video Start Time" << localDateTime(startMs);
    qDebug().noquote() << "Video End Time" << localDateTime(endMs);
    if (cutFragment) {
        // A camera writes fragments so that a power cut keeps every whole
        // one; the cut one is left out. The time is the camera's own.
        const QString until = QDateTime::fromMSecsSinceEpoch(endMs, Qt::OffsetFromUTC,
                                                              reply.timeZoneOffset)
                                  .toString(Qt::ISODateWithMs);
        reply.warning = QStringLiteral("%1 ends in an incomplete fragment; imported up to %2")
                            .arg(reply.fileName, until);
        qWarning().noquote() << reply.warning;
    }

    // Half the average frame length: a metadata sample stored at its own
    // rounding (a text track at 1000 Hz beside video at 30000 Hz) may lie a
    // millisecond after the last frame it belongs to.
    const double halfFrameMs =
        videoFrames > 1 ? double(endMs - startMs) / (videoFrames - 1) / 2 : 0;
    const QList<CameraMetadata::CountingInfo> kept =
        CameraMetadata::filterCountingInfo(samples, startMs, endMs, halfFrameMs);
    reply.timelines = CameraMetadata::buildTimelines(rules, kept, startMs, endMs);

    qDebug().noquote() << QStringLiteral("%1 of frame read").arg(frameCount);
    qDebug().noquote() << QStringLiteral("%1 of meta package read").arg(metadataCount);
    qDebug().noquote() << QStringLiteral("%1 of counting info read").arg(kept.size());
    if (elementCount > 0)
        qDebug().noquote() << QStringLiteral("%1 of XML metadata read (no counting info in them)")
                                  .arg(elementCount);
    qDebug().noquote() << "Rules:" << reply.timelines.keys();
    qDebug() << "Finished";

    reader->release();
    return reply;
}
