/*
 * Implements the checked file reads behind the box walker. Seeks and size queries fail instead of
 * wrapping, and reads are positioned. Big-endian fields are decoded, and box headers are parsed so
 * that a box whose declared size runs past its container is rejected. readBoxHeader reads at most
 * 16 bytes without crossing the limit, then hands them to boxAt. openFile opens regular files
 * only, and findMovieBox walks the top level for the moov box.
 */
#include "boxwalker.h"

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace clipscan {

bool seekTo(std::FILE *f, uint64_t pos)
{
    // Positions above the largest signed 64-bit offset cannot be passed to the seek calls, so they
    // fail here instead of turning negative.
    if (pos > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
#if defined(_WIN32)
    return _fseeki64(f, int64_t(pos), SEEK_SET) == 0;
#else
    return fseeko(f, off_t(pos), SEEK_SET) == 0;
#endif
}

// Leaves the stream positioned at its end; readAt always seeks before reading, so this does no
// harm there.
bool fileSize(std::FILE *f, uint64_t *size)
{
#if defined(_WIN32)
    if (_fseeki64(f, 0, SEEK_END) != 0)
        return false;
    const int64_t end = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0)
        return false;
    const int64_t end = ftello(f);
#endif
    if (end < 0)
        return false;
    *size = uint64_t(end);
    return true;
}

bool readAt(std::FILE *f, uint64_t pos, void *out, size_t n)
{
    // A short read counts as failure, so a box claiming more bytes than the file holds is caught
    // here.
    return seekTo(f, pos) && std::fread(out, 1, n, f) == n;
}

uint32_t be32(const uint8_t *p)
{
    // Example: bytes 00 00 01 0C give 268.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t be64(const uint8_t *p)
{
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

bool boxAt(const uint8_t *header, uint64_t available, uint64_t pos, uint64_t limit, Box *box)
{
    // These checks come before any byte is read: the 8-byte basic header must fit both in the
    // container and in the bytes the caller supplied.
    if (pos > limit || limit - pos < 8 || available < 8)
        return false;
    uint64_t size = be32(header);
    std::memcpy(box->type, header + 4, 4);
    box->headerSize = 8;
    // A size of 1 means the real size is the 64-bit field after the type, which makes the header
    // 16 bytes.
    if (size == 1) {
        if (limit - pos < 16 || available < 16)
            return false;
        size = be64(header + 8);
        box->headerSize = 16;
    } else if (size == 0) {
        size = limit - pos;
    }
    // Rejects a size smaller than its own header, which would make payloadSize wrap, and a size
    // running past the limit. Comparing against limit - pos cannot overflow the way pos + size
    // could.
    if (size < box->headerSize || size > limit - pos)
        return false;
    box->start = pos;
    box->end = pos + size;
    return true;
}

bool readBoxHeader(std::FILE *f, uint64_t pos, uint64_t limit, Box *box)
{
    uint8_t header[16];
    // Reads 16 bytes when the container has room, and fewer near its end; e.g. pos 100 and limit
    // 110 give 10. A pos beyond the limit gives 0.
    const uint64_t available = std::min<uint64_t>(16, limit - std::min(pos, limit));
    if (available < 8 || !readAt(f, pos, header, size_t(available)))
        return false;
    return boxAt(header, available, pos, limit, box);
}

bool readPayload(std::FILE *f, const Box &box, std::string *out)
{
    out->assign(size_t(box.payloadSize()), '\0');
    return out->empty() || readAt(f, box.payloadStart(), &(*out)[0], out->size());
}

FilePtr openFile(const std::string &utf8Path, const char *mode)
{
#if defined(_WIN32)
    // Windows opens non-ASCII names only through the wide API.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return nullptr;
    // n counts the terminating NUL, so the wide string ends with an extra zero; c_str() still
    // stops at the first one.
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, &wide[0], n);
    struct _stat64 status;
    if (_wstat64(wide.c_str(), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return nullptr;
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(wide.c_str(), wideMode.c_str()));
#else
    // Paths are bytes here; UTF-8 is the native form.
    struct stat status;
    if (::stat(utf8Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    return FilePtr(std::fopen(utf8Path.c_str(), mode));
#endif
}

bool findMovieBox(std::FILE *f, uint64_t fileEnd, Box *moov, bool *moovIsLast)
{
    bool found = false;
    // Walks only the top level of [0, fileEnd) and stops at the first moov, so a later one is
    // ignored.
    forEachBox(f, 0, fileEnd, [&](const Box &box) {
        if (box.is("moov")) {
            *moov = box;
            found = true;
            *moovIsLast = box.end == fileEnd;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace clipscan
