// Walking the box tree of an ISO base media file with every read checked
// against the enclosing box and the file size: the ground shared by the
// recording info reader and the user-data writer. Internal to the format
// library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace clipscan {

// Upper bound for a user-data box read into memory; real recordings stay far
// below it.
constexpr uint64_t MaxUserDataBox = 16u << 20;
// Children visited per container; real files have a few dozen.
constexpr int MaxBoxesPerContainer = 100000;

// Hands the reason to the caller, if it asked for one, and fails.
inline bool fail(std::string *error, const char *reason)
{
    if (error)
        *error = reason;
    return false;
}

bool seekTo(std::FILE *f, uint64_t pos);
bool fileSize(std::FILE *f, uint64_t *size);
bool readAt(std::FILE *f, uint64_t pos, void *out, size_t n);
uint32_t be32(const uint8_t *p);
uint64_t be64(const uint8_t *p);

// One box of the ISO base media box tree: [start, end) with the payload
// starting at start + headerSize.
struct Box
{
    char type[4];
    uint64_t start = 0;
    uint64_t headerSize = 0;
    uint64_t end = 0;

    bool is(const char *t) const { return std::memcmp(type, t, 4) == 0; }
    uint64_t payloadStart() const { return start + headerSize; }
    uint64_t payloadSize() const { return end - start - headerSize; }
};

// Parses the box header at pos of a container ending at limit. Fails on
// headers that run past the container; a size of 0 extends to the limit.
bool boxAt(const uint8_t *header, uint64_t available, uint64_t pos, uint64_t limit, Box *box);
bool readBoxHeader(std::FILE *f, uint64_t pos, uint64_t limit, Box *box);

// Walks the children of [from, to); stops quietly at the first malformed
// header (a truncated tail is not an error for the boxes before it).
template<typename Visit>
void forEachBox(std::FILE *f, uint64_t from, uint64_t to, Visit visit)
{
    Box box;
    int count = 0;
    for (uint64_t pos = from; count++ < MaxBoxesPerContainer && readBoxHeader(f, pos, to, &box);
         pos = box.end) {
        if (!visit(box))
            return;
    }
}

template<typename Visit>
void forEachBoxInMemory(const std::string &data, Visit visit)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    Box box;
    int count = 0;
    for (uint64_t pos = 0; count++ < MaxBoxesPerContainer
                           && boxAt(bytes + pos, data.size() - pos, pos, data.size(), &box);
         pos = box.end) {
        if (!visit(box))
            return;
    }
}

// The payload of a box, read whole.
bool readPayload(std::FILE *f, const Box &box, std::string *out);

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Only regular files are opened: a named pipe or a device would block the
// open, or the reads, for as long as nobody writes to it.
FilePtr openFile(const std::string &utf8Path, const char *mode);

// The top-level movie box, and whether it is the file's last box.
bool findMovieBox(std::FILE *f, uint64_t fileEnd, Box *moov, bool *moovIsLast);

}  // namespace clipscan
