/*
 * Reads a recording's moov/udta user data and camera clock by walking ISO boxes directly, without
 * a demuxer. readRecordingInfo finds moov and rejects it when a sample-size table claims more than
 * the file can hold. It then stores every udta child's payload by tag and decodes a clock box if
 * one is there. Without a valid clock box, the clock falls back to the movie header's creation
 * time. Only a file with mvex is scanned for a last fragment that was cut short.
 */
#include "recordinginfo.h"

#include "boxwalker.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace clipscan {
namespace {

// The payload must be at least 20 bytes: version/flags with a zero first byte, then a big-endian
// 64-bit first-sample time and two 32-bit values, as encodeClockBox writes them; anything shorter
// leaves clock untouched.
bool decodeClock(const std::string &payload, CameraClock *clock)
{
    if (payload.size() < 20 || payload[0] != 0)
        return false;
    const auto *p = reinterpret_cast<const uint8_t *>(payload.data()) + 4;
    clock->firstSampleMs = int64_t(be64(p));
    clock->timeZoneOffset = int32_t(be32(p + 8));
    clock->dayLightSaving = int32_t(be32(p + 12));
    clock->fromClockBox = true;
    return true;
}

// Creation time of the movie header (seconds since 1904) as a clock.
CameraClock clockFromCreationTime(uint64_t isoSeconds)
{
    CameraClock clock;
    // Times at or before 1970 leave firstSampleMs at 0; later ones are clamped to 32-bit seconds,
    // so isoSeconds of IsoEpochOffset + 60 gives 60000 ms.
    if (isoSeconds > uint64_t(IsoEpochOffset)) {
        const uint64_t unixSeconds = std::min<uint64_t>(isoSeconds - uint64_t(IsoEpochOffset),
                                                        std::numeric_limits<uint32_t>::max());
        clock.firstSampleMs = int64_t(unixSeconds) * 1000;
    }
    return clock;
}

bool readMovieHeaderTime(std::FILE *f, const Box &mvhd, uint64_t *isoSeconds)
{
    uint8_t p[12];
    if (mvhd.payloadSize() < sizeof p || !readAt(f, mvhd.payloadStart(), p, sizeof p))
        return false;
    *isoSeconds = p[0] == 1 ? be64(p + 4) : be32(p + 4);
    return true;
}

// Box types whose payload is itself a list of boxes; these are the only ones sampleTablesFit
// descends into.
bool isContainer(const Box &box)
{
    static const char *const containers[] = {"trak", "mdia", "minf", "stbl", "edts", "dinf",
                                             "mvex", "moof", "traf", "tref", "udta", "wave"};
    for (const char *type : containers)
        if (box.is(type))
            return true;
    return false;
}

// A sample-size table must not describe more samples than the file can
// hold: libavformat sizes its index by the declared count, so a few bytes
// claiming millions of samples would cost gigabytes. libavformat takes
// tables wherever they sit in the tree, so every container is searched.
bool sampleTablesFit(std::FILE *f, const Box &parent, uint64_t fileEnd, int depth = 0)
{
    bool fits = true;
    forEachBox(f, parent.payloadStart(), parent.end, [&](const Box &child) {
        if (child.is("stsz")) {
            uint8_t p[12];
            if (child.payloadSize() >= sizeof p && readAt(f, child.payloadStart(), p, sizeof p)) {
                const uint64_t sampleSize = be32(p + 4);
                const uint64_t count = be32(p + 8);
                // With a fixed sample size, all samples together must fit in the file; with size 0
                // the table lists count four-byte entries after its 12 header bytes, so 1000
                // samples need 4000 more bytes in the box.
                fits = sampleSize > 0 ? count * sampleSize <= fileEnd
                                      : count * 4 <= child.payloadSize() - 12;
            }
        } else if (isContainer(child) && depth < 16) {
            fits = sampleTablesFit(f, child, fileEnd, depth + 1);
        }
        // Returning false ends the walk, so one oversized table decides the result even when later
        // siblings fit.
        return fits;
    });
    return fits;
}

// Where the last fragment starts when the file ends before that fragment's
// boxes do (or right after its moof, without its samples); -1 when every
// fragment is whole or the file has none.
int64_t incompleteFragmentStart(std::FILE *f, uint64_t fileEnd)
{
    int64_t lastMoof = -1;
    uint64_t pos = 0;
    // Walks top-level boxes only; a moof at offset 1000 followed by an mdat claiming 5000 bytes in
    // a 3000-byte file returns 1000.
    for (int count = 0; pos < fileEnd && count < MaxBoxesPerContainer; ++count) {
        uint8_t header[16];
        const uint64_t available = std::min<uint64_t>(sizeof header, fileEnd - pos);
        if (available < 8 || !readAt(f, pos, header, size_t(available)))
            return lastMoof;  // a header cut short
        uint64_t size = be32(header);
        if (size == 1) {
            if (available < 16)
                return lastMoof;
            size = be64(header + 8);
        } else if (size == 0) {
            size = fileEnd - pos;
        }
        if (size < 8)
            return -1;  // not a box: damage, not a cut
        const bool moof = std::memcmp(header + 4, "moof", 4) == 0;
        if (moof)
            lastMoof = int64_t(pos);
        if (size > fileEnd - pos)
            return lastMoof;
        pos += size;
        if (pos == fileEnd && moof)
            return lastMoof;  // the samples never came
    }
    return -1;
}

bool hasMovieExtends(std::FILE *f, const Box &moov)
{
    bool found = false;
    forEachBox(f, moov.payloadStart(), moov.end, [&](const Box &child) {
        found = child.is("mvex");
        return !found;
    });
    return found;
}

}  // namespace

bool readRecordingInfo(std::FILE *f, RecordingInfo *info, std::string *error)
{
    *info = RecordingInfo();
    uint64_t end = 0;
    if (!f || !fileSize(f, &end))
        return fail(error, "cannot read the file");
    Box moov;
    bool moovIsLast = false;
    if (!findMovieBox(f, end, &moov, &moovIsLast))
        return fail(error, "no movie box");
    if (!sampleTablesFit(f, moov, end))
        return fail(error, "sample table larger than the file");

    uint64_t creationTime = 0;
    bool haveClock = false;
    bool ok = true;
    forEachBox(f, moov.payloadStart(), moov.end, [&](const Box &child) {
        if (child.is("mvhd")) {
            readMovieHeaderTime(f, child, &creationTime);
        } else if (child.is("udta")) {
            forEachBox(f, child.payloadStart(), child.end, [&](const Box &entry) {
                // Oversized entries are skipped without failing and are not stored; a read error
                // stops both walks.
                if (entry.payloadSize() > MaxUserDataBox)
                    return true;
                std::string payload;
                if (!readPayload(f, entry, &payload)) {
                    ok = false;
                    return false;
                }
                if (entry.is(ClockBoxType))
                    haveClock = decodeClock(payload, &info->clock) || haveClock;
                char type[5] = {entry.type[0], entry.type[1], entry.type[2], entry.type[3], 0};
                // A later box of the same type replaces the earlier payload in the map.
                info->userDataByTag[tagFromType(type)] = std::move(payload);
                return true;
            });
        }
        return ok;
    });
    if (!ok)
        return fail(error, "cannot read the user data");
    // A missing or unreadable mvhd leaves creationTime at 0, so the fallback clock starts at 0.
    if (!haveClock)
        info->clock = clockFromCreationTime(creationTime);
    if (hasMovieExtends(f, moov))
        info->incompleteFragmentAt = incompleteFragmentStart(f, end);
    return true;
}

bool readRecordingInfo(const std::string &utf8Path, RecordingInfo *info, std::string *error)
{
    FilePtr f = openFile(utf8Path, "rb");
    if (!f)
        return fail(error, "cannot open the file");
    return readRecordingInfo(f.get(), info, error);
}

}  // namespace clipscan
