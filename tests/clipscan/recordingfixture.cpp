/*
 * Provides the fixtures for the Clipscan tests. It runs the sample generator named by an
 * environment variable, and it reads a recording from open to end through the Clipscan reader,
 * copying each packet's fields into a ReadResult that tests compare. It also rewrites a
 * recording's timed-text track as a timed-metadata track.
 */
#include "recordingfixture.h"

#include "clipscan.h"

#include <QProcess>
#include <QTest>
#include <QtEndian>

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
    // Gives -1 when the generator cannot start, runs past 120 s, or crashes; a normal exit gives
    // its own code.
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
    // data starts null because an absent tag leaves the pointer untouched, so null here means no
    // rules.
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
        // Any nonzero status ends reading; the tests expect 1 at a normal end and a negative value
        // on a read error.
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
            // The text must end with its NUL within the packet's bytes, and
            // the 64 bytes of padding that the import's parser reads must
            // follow it there.
            const char *text = reinterpret_cast<const char *>(packet->buffer) + packet->payloadOffset;
            const char *end = reinterpret_cast<const char *>(packet->buffer) + packet->size;
            // No search when payloadOffset is at or past size. Example: size 100, offset 8, NUL at
            // byte 30 leaves 69 bytes after it, which is enough; a NUL at byte 40 leaves 59, an
            // overrun.
            const void *nul = packet->payloadOffset < packet->size
                                  ? std::memchr(text, 0, packet->size - packet->payloadOffset)
                                  : nullptr;
            if (nul)
                p.text = QByteArray(text, int(static_cast<const char *>(nul) - text));
            if (!nul || end - (static_cast<const char *>(nul) + 1) < 64)
                result.textOverrun = true;
        }
        result.packets.append(p);
    }
    reader->release();
    return result;
}

// Rewrites a recording's timed-text track as a timed-metadata track in place:
// handler 'meta', sample entry 'mett' ("application/json", padded to the
// old entry's size with a 'free' box) and each sample's 2-byte length prefix
// overwritten with spaces, which JSON allows before a document.
QByteArray toTimedMetadataTrack(QByteArray bytes)
{
    // Minus 4 steps back from the type to the box's size field; a miss gives -5, which the check
    // below catches.
    const int moov = bytes.lastIndexOf("moov") - 4;
    // The 8 zero bytes between 'hdlr' and the handler type are its version, flags and pre-defined
    // field, so the type sits 12 bytes past the match.
    const int handler = bytes.indexOf(QByteArray("hdlr") + QByteArray(8, 0) + "sbtl", moov);
    const int entry = bytes.indexOf("tx3g", moov) - 4;
    if (moov < 0 || handler < 0 || entry < 0)
        return QByteArray();
    bytes.replace(handler + 12, 4, "meta");
    const int size = qFromBigEndian<quint32>(bytes.constData() + entry);
    QByteArray mett = QByteArray("mett") + QByteArray(6, 0) + QByteArray::fromHex("0001")
                      + QByteArray(1, 0) + QByteArray("application/json") + QByteArray(1, 0);
    // The new body is 30 bytes ('mett', 6 reserved, index 1, an empty encoding, the MIME type). A
    // 64-byte old entry therefore leaves pad 30: 4 size bytes, the body and a 30-byte 'free' box.
    // Below 8 there is no room for the free box's header.
    const int pad = size - 4 - mett.size();
    if (pad < 8)
        return QByteArray();
    mett = QByteArray(4, 0) + mett + QByteArray(4, 0) + "free" + QByteArray(pad - 8, 0);
    qToBigEndian<quint32>(quint32(size), mett.data());
    qToBigEndian<quint32>(quint32(pad), mett.data() + size - pad);
    bytes.replace(entry, size, mett);
    // Only text openings before the movie box count; the loop stops at the first one past it.
    for (int at = bytes.indexOf("{\"Tag\":\"MetaData\""); at > 0 && at < moov;
         at = bytes.indexOf("{\"Tag\":\"MetaData\"", at + 1))
        bytes.replace(at - 2, 2, "  ");
    return bytes;
}
