#include "recordingfixture.h"

#include "clipscan.h"

#include <QProcess>
#include <QTest>

#include <cstring>

QString samplegenPath()
{
    return qEnvironmentVariable("COUNTPROOF_SAMPLEGEN");
}

int runSamplegen(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(samplegenPath(), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

ReadResult readRecording(const QString &path)
{
    ReadResult result;
    MediaReader *reader = nullptr;
    result.openStatus = Clipscan_InitialW(&reader,
                                          reinterpret_cast<const char16_t *>(path.utf16()), 0);
    if (result.openStatus < 0) {
        if (reader)
            result.openStatus = 1000;  // a reader despite failure: flagged by the tests
        return result;
    }
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    reader->getUserData(ClipscanRulesTag, &data, &size);
    if (data) {
        result.hasRules = true;
        result.rules = QByteArray(reinterpret_cast<const char *>(data), int(size));
    }
    for (;;) {
        MediaPacket *packet = nullptr;
        const int32_t status = reader->readPacket(&packet);
        if (status != 0) {
            result.endStatus = status;
            break;
        }
        if (!packet) {
            ++result.nullPackets;
            continue;
        }
        ReadPacket p;
        p.kind = packet->kind;
        p.seconds = packet->seconds;
        p.milliSecond = packet->milliSecond;
        p.timeZoneOffset = packet->timeZoneOffset;
        p.dayLightSaving = packet->dayLightSaving;
        p.size = packet->size;
        if (packet->kind == ClipscanKindMetadata) {
            // The text must end with its NUL within the packet's bytes.
            const char *text = reinterpret_cast<const char *>(packet->buffer) + packet->payloadOffset;
            const void *nul = packet->payloadOffset <= packet->size
                                  ? std::memchr(text, 0, packet->size - packet->payloadOffset + 1)
                                  : nullptr;
            if (nul)
                p.text = QByteArray(text, int(static_cast<const char *>(nul) - text));
            else
                result.textOverrun = true;
        }
        result.packets.append(p);
    }
    reader->release();
    return result;
}
