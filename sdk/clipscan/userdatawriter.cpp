/*
 * Rewrites a recording's trailing movie box with new or replaced moov/udta children, then
 * truncates the file to the new box's end. addUserData checks the boxes and reads moov into
 * memory. It copies every moov child except the first udta, then rebuilds that udta without the
 * entries being replaced and appends it, holding the new boxes, as moov's last child.
 * encodeClockBox produces the payload that the reader's clock decoding accepts.
 */
#include "userdatawriter.h"

#include "boxwalker.h"

#include <limits>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace clipscan {
namespace {

// Upper bound for the movie box read into memory; real recordings stay far
// below it.
constexpr uint64_t MaxMovieBox = 256u << 20;

void putBe32(std::string &out, uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void putBe64(std::string &out, uint64_t v)
{
    putBe32(out, uint32_t(v >> 32));
    putBe32(out, uint32_t(v));
}

// The 32-bit size field counts the header and payload together, so a 12-byte payload gives a
// 20-byte box.
std::string boxBytes(const char *type, const std::string &payload)
{
    std::string out;
    putBe32(out, uint32_t(8 + payload.size()));
    out.append(type, 4);
    out += payload;
    return out;
}

}  // namespace

// Twenty bytes: four zero version/flag bytes, the first-sample time as 64-bit big-endian, then the
// offset and daylight value as 32-bit words; negative values are stored as their two's complement.
std::string encodeClockBox(const CameraClock &clock)
{
    std::string out;
    putBe32(out, 0);  // version 0, no flags
    putBe64(out, uint64_t(clock.firstSampleMs));
    putBe32(out, uint32_t(clock.timeZoneOffset));
    putBe32(out, uint32_t(clock.dayLightSaving));
    return out;
}

bool addUserData(const std::string &utf8Path, const std::map<std::string, std::string> &boxes,
                 std::string *error)
{
    for (const auto &entry : boxes) {
        if (entry.first.size() != 4)
            return fail(error, "box types have four characters");
        if (entry.second.size() > MaxUserDataBox)
            return fail(error, "user data too large");
    }
    FilePtr f = openFile(utf8Path, "r+b");
    if (!f)
        return fail(error, "cannot open the file for writing");
    uint64_t end = 0;
    Box moov;
    bool moovIsLast = false;
    if (!fileSize(f.get(), &end) || !findMovieBox(f.get(), end, &moov, &moovIsLast))
        return fail(error, "no movie box");
    // Only a last movie box can grow or shrink in place without moving the sample data that chunk
    // offsets point at.
    if (!moovIsLast)
        return fail(error, "the movie box is not the last box of the file");
    if (moov.payloadSize() > MaxMovieBox)
        return fail(error, "movie box too large");
    std::string moovPayload;
    if (!readPayload(f.get(), moov, &moovPayload))
        return fail(error, "cannot read the movie box");

    auto isReplaced = [&](const Box &b) { return boxes.count(std::string(b.type, 4)) != 0; };
    std::string newUdtaPayload;
    std::string newMoovPayload;
    bool hadUdta = false;
    forEachBoxInMemory(moovPayload, [&](const Box &child) {
        const std::string bytes = moovPayload.substr(size_t(child.start),
                                                     size_t(child.end - child.start));
        // Any udta after the first is copied unchanged, like every other child.
        if (!child.is("udta") || hadUdta) {
            newMoovPayload += bytes;
            return true;
        }
        hadUdta = true;
        const std::string udtaPayload = bytes.substr(size_t(child.headerSize));
        forEachBoxInMemory(udtaPayload, [&](const Box &entry) {
            if (!isReplaced(entry))
                newUdtaPayload += udtaPayload.substr(size_t(entry.start),
                                                     size_t(entry.end - entry.start));
            return true;
        });
        return true;
    });
    // std::map iterates in type order, so the new boxes follow the kept entries, sorted by type.
    for (const auto &entry : boxes)
        newUdtaPayload += boxBytes(entry.first.c_str(), entry.second);
    // udta becomes moov's last child; when moov had no udta, one holding only the new boxes is
    // added.
    newMoovPayload += boxBytes("udta", newUdtaPayload);
    if (newMoovPayload.size() + 8 > std::numeric_limits<uint32_t>::max())
        return fail(error, "movie box too large");
    const std::string newMoov = boxBytes("moov", newMoovPayload);

    if (!seekTo(f.get(), moov.start) || std::fwrite(newMoov.data(), 1, newMoov.size(), f.get())
                                                != newMoov.size()
        || std::fflush(f.get()) != 0)
        return fail(error, "cannot write the movie box");
    // Truncation drops stale bytes when the new box is shorter: a 1000-byte moov at offset 5000,
    // rewritten as 980 bytes, leaves the file ending at 5980.
    const uint64_t newEnd = moov.start + newMoov.size();
#if defined(_WIN32)
    const bool truncated = _chsize_s(_fileno(f.get()), int64_t(newEnd)) == 0;
#else
    const bool truncated = ftruncate(fileno(f.get()), off_t(newEnd)) == 0;
#endif
    if (!truncated)
        return fail(error, "cannot truncate the file");
    return true;
}

}  // namespace clipscan
