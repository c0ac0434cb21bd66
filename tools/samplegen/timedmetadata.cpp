/*
 * Converts a recording's timed-text track into a JSON timed-metadata track by patching its movie
 * box in place, without changing the file length. It walks the top-level boxes to find the last
 * 'moov', reads that box whole, edits the copy and writes it back at the same offset. Anonymous
 * helpers read and write big-endian 32-bit fields and store failure reasons for the caller.
 */
#include "timedmetadata.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace samplegen {

namespace {

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};

uint32_t be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putBe32(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool toTimedMetadataTrack(const std::string &utf8Path, std::string *error)
{
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(utf8Path.c_str(), "r+b"));
    if (!f)
        return fail(error, "cannot open " + utf8Path);
    // The muxer writes the movie box last, with 32-bit top-level sizes.
    long moovAt = -1;
    uint32_t moovSize = 0;
    // The walk stops when a header cannot be read or a size below 8 appears, since such a box
    // would never advance the offset.
    for (long at = 0;;) {
        unsigned char header[8];
        if (std::fseek(f.get(), at, SEEK_SET) != 0 || std::fread(header, 1, 8, f.get()) != 8)
            break;
        const uint32_t size = be32(header);
        if (std::string(reinterpret_cast<char *>(header + 4), 4) == "moov") {
            moovAt = at;
            moovSize = size;
        }
        if (size < 8)
            break;
        at += long(size);
    }
    if (moovAt < 0)
        return fail(error, "no movie box in " + utf8Path);
    std::string moov(moovSize, '\0');
    if (std::fseek(f.get(), moovAt, SEEK_SET) != 0
        || std::fread(&moov[0], 1, moovSize, f.get()) != moovSize)
        return fail(error, "cannot read the movie box of " + utf8Path);

    // Matches 'hdlr' followed by eight zero bytes, so handler + 12 is the four-byte handler type
    // that becomes 'meta'.
    const size_t handler = moov.find(std::string("hdlr") + std::string(8, '\0') + "sbtl");
    const size_t type = moov.find("tx3g");
    if (handler == std::string::npos || type == std::string::npos || type < 4)
        return fail(error, "no timed-text track in " + utf8Path);
    moov.replace(handler + 12, 4, "meta");
    // The new entry takes the old one's size, the rest filled by a 'free' box.
    const size_t entry = type - 4;
    const uint32_t size = be32(reinterpret_cast<const unsigned char *>(moov.data() + entry));
    std::string mett = std::string(4, '\0') + "mett" + std::string(6, '\0') + std::string("\0\1", 2)
                       + std::string(1, '\0') + "application/json" + std::string(1, '\0');
    // The 34-byte entry needs room for an 8-byte free header; a 50-byte old entry gives pad 16,
    // leaving eight zero payload bytes.
    if (size < mett.size() + 8)
        return fail(error, "timed-text sample entry too small in " + utf8Path);
    const uint32_t pad = uint32_t(size - mett.size());
    putBe32(mett, 0, size);
    std::string free = std::string(4, '\0') + "free" + std::string(pad - 8, '\0');
    putBe32(free, 0, pad);
    // The replacement has the same length, so the movie box and every box enclosing the entry keep
    // their sizes.
    moov.replace(entry, size, mett + free);

    if (std::fseek(f.get(), moovAt, SEEK_SET) != 0
        || std::fwrite(moov.data(), 1, moov.size(), f.get()) != moov.size())
        return fail(error, "cannot write the movie box of " + utf8Path);
    return true;
}

}  // namespace samplegen
