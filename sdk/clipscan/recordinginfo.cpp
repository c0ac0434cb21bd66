#include "recordinginfo.h"

#include "boxwalker.h"

#include <algorithm>
#include <limits>

namespace clipscan {
namespace {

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
                fits = sampleSize > 0 ? count * sampleSize <= fileEnd
                                      : count * 4 <= child.payloadSize() - 12;
            }
        } else if (isContainer(child) && depth < 16) {
            fits = sampleTablesFit(f, child, fileEnd, depth + 1);
        }
        return fits;
    });
    return fits;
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
                info->userDataByTag[tagFromType(type)] = std::move(payload);
                return true;
            });
        }
        return ok;
    });
    if (!ok)
        return fail(error, "cannot read the user data");
    if (!haveClock)
        info->clock = clockFromCreationTime(creationTime);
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
