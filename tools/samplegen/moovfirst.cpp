/*
 * Rewrites an ISO media file in place so that its top-level movie box sits just before the first
 * media data box. The whole file is read into a string and split into top-level boxes by children.
 * The movie box is then copied out, and shiftChunkOffsets walks that copy through trak, mdia, minf
 * and stbl. It adds the copy's own size to every stco or co64 entry, because every byte from the
 * first media data box onward moves forward by exactly that much.
 */
#include "moovfirst.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <limits>

namespace samplegen {

namespace {

// A box's byte range within the string it was parsed from: start is where its size field sits,
// header is 8, or 16 when a 64-bit size follows the type, and end is one past its last byte.
struct Box
{
    size_t start = 0;
    size_t header = 8;
    size_t end = 0;
    std::string type;
};

uint32_t be32(const std::string &s, size_t at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t be64(const std::string &s, size_t at)
{
    return uint64_t(be32(s, at)) << 32 | be32(s, at + 4);
}

void putBe32(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

void putBe64(std::string &s, size_t at, uint64_t v)
{
    putBe32(s, at, uint32_t(v >> 32));
    putBe32(s, at + 4, uint32_t(v));
}

// The boxes directly inside [begin, end); false when one does not fit.
bool children(const std::string &s, size_t begin, size_t end, std::vector<Box> *out)
{
    for (size_t at = begin; at < end;) {
        if (end - at < 8)
            return false;
        Box box;
        box.start = at;
        uint64_t size = be32(s, at);
        box.type = s.substr(at + 4, 4);
        // A size of 1 means a 64-bit size follows the type; a size of 0 means the box runs to the
        // end of the range.
        if (size == 1) {
            if (end - at < 16)
                return false;
            size = be64(s, at + 8);
            box.header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < box.header || size > end - at)
            return false;
        box.end = at + size_t(size);
        out->push_back(box);
        at = box.end;
    }
    return true;
}

bool shiftChunkOffsets(std::string &moov, size_t begin, size_t end, uint64_t shift)
{
    std::vector<Box> boxes;
    if (!children(moov, begin, end, &boxes))
        return false;
    for (const Box &box : boxes) {
        const size_t payload = box.start + box.header;
        if (box.type == "trak" || box.type == "mdia" || box.type == "minf" || box.type == "stbl") {
            if (!shiftChunkOffsets(moov, payload, box.end, shift))
                return false;
        } else if (box.type == "stco" || box.type == "co64") {
            const size_t width = box.type == "stco" ? 4 : 8;
            if (box.end - payload < 8)
                return false;
            // Both tables begin with four bytes of version and flags, then the entry count;
            // entries are 4 bytes wide in stco and 8 in co64.
            const uint32_t count = be32(moov, payload + 4);
            if (uint64_t(count) * width > box.end - payload - 8)
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                const size_t at = payload + 8 + i * width;
                if (width == 4) {
                    const uint64_t moved = uint64_t(be32(moov, at)) + shift;
                    // A 32-bit table cannot hold an offset past 4 GiB, so the move fails instead
                    // of wrapping.
                    if (moved > std::numeric_limits<uint32_t>::max())
                        return false;
                    putBe32(moov, at, uint32_t(moved));
                } else {
                    putBe64(moov, at, be64(moov, at) + shift);
                }
            }
        }
    }
    return true;
}

bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool moveMovieBoxToFront(const std::string &utf8Path, std::string *error)
{
    std::ifstream in(utf8Path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return fail(error, "cannot read " + utf8Path);
    std::vector<Box> top;
    if (!children(file, 0, file.size(), &top))
        return fail(error, "not an ISO media file: " + utf8Path);
    const Box *moov = nullptr;
    size_t firstMdat = file.size();
    // With several movie boxes the last one is used; firstMdat stays at the file size when there
    // is no media data box.
    for (const Box &box : top) {
        if (box.type == "moov")
            moov = &box;
        else if (box.type == "mdat" && box.start < firstMdat)
            firstMdat = box.start;
    }
    if (!moov || moov->start < firstMdat)
        return fail(error, "no movie box after the media data in " + utf8Path);

    std::string moved = file.substr(moov->start, moov->end - moov->start);
    // For example, with ftyp at 0..32, mdat at 32..1032 and a 500-byte moov after it, the moov
    // lands at 32 and a chunk at 40 moves to 540. The copy starts at 0, so moov->header is its
    // payload start.
    if (!shiftChunkOffsets(moved, moov->header, moved.size(), moved.size()))
        return fail(error, "cannot move the chunk offsets of " + utf8Path);
    // The new file is laid out as: bytes before the first mdat, then the moov, then the data that
    // preceded the moov, then whatever followed it.
    std::string out = file.substr(0, firstMdat) + moved;
    out += file.substr(firstMdat, moov->start - firstMdat);
    out += file.substr(moov->end);

    std::ofstream write(utf8Path, std::ios::binary | std::ios::trunc);
    write.write(out.data(), std::streamsize(out.size()));
    write.close();
    // Checked after close, so that a failure to flush the buffered bytes is reported too.
    if (!write)
        return fail(error, "cannot write " + utf8Path);
    return true;
}

}  // namespace samplegen
