/*
 * Reads and rewrites the box tree of an ISO base media recording and demuxes its packets through
 * libavformat with camera times. readRecordingInfo walks the top-level boxes of a stdio file and
 * finds the movie box. It rejects sample-size tables larger than the file, then collects user-data
 * entries by tag and the camera clock, taken from a clock box or else from the movie header
 * creation time. addUserData rewrites the movie box in place with replaced user-data entries, only
 * when that box ends the file. RecordingDemuxer::open runs readRecordingInfo before libavformat
 * opens the file, then picks the video and metadata streams whose earliest start is the zero from
 * which camera times count.
 */
#include "recordingformat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace clipscan {
namespace {

// Upper bounds for what is read into memory from a file; real recordings
// stay far below them.
constexpr uint64_t MaxUserDataBox = 16u << 20;
// Limits the movie box that addUserData reads whole into memory.
constexpr uint64_t MaxMovieBox = 256u << 20;
// Children visited per container; real files have a few dozen.
constexpr int MaxBoxesPerContainer = 100000;

// Stores the reason only when the caller asked for one, and returns false so callers can write
// return fail(...).
bool fail(std::string *error, const char *reason)
{
    if (error)
        *error = reason;
    return false;
}

// Offsets above the int64 range are refused before the cast to the signed seek offset.
bool seekTo(std::FILE *f, uint64_t pos)
{
    if (pos > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
#if defined(_WIN32)
    return _fseeki64(f, int64_t(pos), SEEK_SET) == 0;
#else
    return fseeko(f, off_t(pos), SEEK_SET) == 0;
#endif
}

// The size comes from seeking to the end, which leaves the position there, so every later read
// seeks first, as readAt does.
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

// Exactly n bytes must arrive; a short read, as at the end of the file, is a failure.
bool readAt(std::FILE *f, uint64_t pos, void *out, size_t n)
{
    return seekTo(f, pos) && std::fread(out, 1, n, f) == n;
}

// Box sizes and fields are big-endian.
uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t be64(const uint8_t *p)
{
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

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
    // Never underflows for boxes filled by boxAt, which ensures end - start is at least
    // headerSize.
    uint64_t payloadSize() const { return end - start - headerSize; }
};

// Parses the box header at pos of a container ending at limit. Fails on
// headers that run past the container; a size of 0 extends to the limit.
bool boxAt(const uint8_t *header, uint64_t available, uint64_t pos, uint64_t limit, Box *box)
{
    // pos may equal limit at the end of a container, and then the walk ends here. available counts
    // the header bytes the caller really holds, fewer than 16 near the end.
    if (pos > limit || limit - pos < 8 || available < 8)
        return false;
    uint64_t size = be32(header);
    std::memcpy(box->type, header + 4, 4);
    box->headerSize = 8;
    // Size 1 means a 64-bit size follows the type, giving a 16-byte header. Size 0 runs the box to
    // its container's end: pos 100 and limit 1000 give end 1000.
    if (size == 1) {
        if (limit - pos < 16 || available < 16)
            return false;
        size = be64(header + 8);
        box->headerSize = 16;
    } else if (size == 0) {
        size = limit - pos;
    }
    // Sizes below their own header or reaching past the container are refused; this keeps pos +
    // size from overflowing and makes each next position larger than the last.
    if (size < box->headerSize || size > limit - pos)
        return false;
    box->start = pos;
    box->end = pos + size;
    return true;
}

bool readBoxHeader(std::FILE *f, uint64_t pos, uint64_t limit, Box *box)
{
    uint8_t header[16];
    // Only bytes still inside the container are read. At pos 990 with limit 1000 that is 10 bytes:
    // enough for an 8-byte header, not for a 64-bit size.
    const uint64_t available = std::min<uint64_t>(16, limit - std::min(pos, limit));
    if (available < 8 || !readAt(f, pos, header, size_t(available)))
        return false;
    return boxAt(header, available, pos, limit, box);
}

// Walks the children of [from, to); stops quietly at the first malformed
// header (a truncated tail is not an error for the boxes before it).
template<typename Visit>
void forEachBox(std::FILE *f, uint64_t from, uint64_t to, Visit visit)
{
    Box box;
    int count = 0;
    // Each box ends after it starts, so pos grows on every step, and the count bounds a container
    // full of tiny boxes; visit returns false to stop early.
    for (uint64_t pos = from; count++ < MaxBoxesPerContainer && readBoxHeader(f, pos, to, &box);
         pos = box.end) {
        if (!visit(box))
            return;
    }
}

template<typename Visit>
void forEachBoxInMemory(const std::string &data, Visit visit)
{
    // Box offsets here are relative to the start of data.
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    Box box;
    int count = 0;
    // Once pos reaches the size, available is 0 and boxAt ends the walk.
    for (uint64_t pos = 0; count++ < MaxBoxesPerContainer
                           && boxAt(bytes + pos, data.size() - pos, pos, data.size(), &box);
         pos = box.end) {
        if (!visit(box))
            return;
    }
}

bool readPayload(std::FILE *f, const Box &box, std::string *out)
{
    // The string is sized to the payload and filled in place; an empty payload succeeds without a
    // read.
    out->assign(size_t(box.payloadSize()), '\0');
    return out->empty() || readAt(f, box.payloadStart(), &(*out)[0], out->size());
}

bool decodeClock(const std::string &payload, CameraClock *clock)
{
    // The layout of encodeClockBox, at least 20 bytes: 4 bytes of version (0 required) and flags,
    // a 64-bit first-sample time in ms, then 32-bit time-zone and daylight-saving values. The
    // clock is written only after these checks, so a short payload leaves it unchanged.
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
    // Times at or before the offset leave the default clock. Later ones become Unix seconds,
    // capped at the uint32 maximum to fit the camera-time range, then ms.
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
    // 12 bytes cover the version and flags plus either width of creation time: version 1 stores 64
    // bits after them, other versions 32.
    if (mvhd.payloadSize() < sizeof p || !readAt(f, mvhd.payloadStart(), p, sizeof p))
        return false;
    *isoSeconds = p[0] == 1 ? be64(p + 4) : be32(p + 4);
    return true;
}

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Only regular files are opened: a named pipe or a device would block the
// open, or the reads, for as long as nobody writes to it.
FilePtr openFile(const std::string &utf8Path, const char *mode)
{
#if defined(_WIN32)
    // Windows opens non-ASCII names only through the wide API.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, nullptr, 0);
    // The input length -1 makes the first call count the terminator too; the second call fills the
    // buffer of that size.
    if (n <= 0)
        return nullptr;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, &wide[0], n);
    struct _stat64 status;
    if (_wstat64(wide.c_str(), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return nullptr;
    // Mode letters are ASCII, so widening each char is enough.
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(wide.c_str(), wideMode.c_str()));
#else
    // Paths are bytes here; UTF-8 is the native form.
    struct stat status;
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(utf8Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    return FilePtr(std::fopen(utf8Path.c_str(), mode));
#endif
}

// Only the first movie box counts. moovIsLast tells addUserData whether the box can be rewritten
// in place at any size.
bool findMovieBox(std::FILE *f, uint64_t fileEnd, Box *moov, bool *moovIsLast)
{
    bool found = false;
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

std::string boxBytes(const char *type, const std::string &payload)
{
    // The 32-bit size includes the 8-byte header; callers keep payloads small enough for it to
    // fit.
    std::string out;
    putBe32(out, uint32_t(8 + payload.size()));
    out.append(type, 4);
    out += payload;
    return out;
}

// On overflow the result is pinned to the int64 limit on the side of b's sign, the only direction
// a sum can overflow in.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

int64_t saturatingSub(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

bool isContainer(const Box &box)
{
    // Boxes whose payload is a sequence of child boxes, which sampleTablesFit descends into.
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
            // The stsz payload holds 4 bytes of version and flags, then a sample size, then a
            // count. A nonzero size is shared by all samples, so count times size may not exceed
            // the file. With size 0 each sample has a 4-byte entry: 1,000,000 samples need
            // 4,000,000 bytes after the 12-byte head. Tables too short to read pass.
            uint8_t p[12];
            if (child.payloadSize() >= sizeof p && readAt(f, child.payloadStart(), p, sizeof p)) {
                const uint64_t sampleSize = be32(p + 4);
                const uint64_t count = be32(p + 8);
                fits = sampleSize > 0 ? count * sampleSize <= fileEnd
                                      : count * 4 <= child.payloadSize() - 12;
            }
        } else if (isContainer(child) && depth < 16) {
            // Recursion stops at 16 levels; deeper containers are not searched.
            fits = sampleTablesFit(f, child, fileEnd, depth + 1);
        }
        // Returning false ends this level's walk, and the false value travels up through every
        // enclosing level.
        return fits;
    });
    return fits;
}

}  // namespace

// The info is reset first, so a failure never leaves parts of an earlier recording in it.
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
    // Done before any user data is read, and before libavformat opens the file in
    // RecordingDemuxer::open.
    if (!sampleTablesFit(f, moov, end))
        return fail(error, "sample table larger than the file");

    uint64_t creationTime = 0;
    bool haveClock = false;
    bool ok = true;
    forEachBox(f, moov.payloadStart(), moov.end, [&](const Box &child) {
        if (child.is("mvhd")) {
            // An unreadable header leaves creationTime at 0, which clockFromCreationTime turns
            // into the default clock.
            readMovieHeaderTime(f, child, &creationTime);
        } else if (child.is("udta")) {
            forEachBox(f, child.payloadStart(), child.end, [&](const Box &entry) {
                // Oversized entries are skipped unread and do not fail the recording.
                if (entry.payloadSize() > MaxUserDataBox)
                    return true;
                std::string payload;
                // A read failure stops both walks through ok and fails the call.
                if (!readPayload(f, entry, &payload)) {
                    ok = false;
                    return false;
                }
                if (entry.is(ClockBoxType))
                    haveClock = decodeClock(payload, &info->clock) || haveClock;
                char type[5] = {entry.type[0], entry.type[1], entry.type[2], entry.type[3], 0};
                // The clock box is stored as well; with repeated types the later entry replaces
                // the earlier.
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

// The inverse of decodeClock: 20 bytes, with the signed values written as their two's-complement
// bit patterns.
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
    // Checked before the file is opened, so bad arguments leave it untouched.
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
    // The rewritten box may change length, so it is written over the old one and the file is cut
    // to its new end. That works only when nothing follows the box.
    if (!moovIsLast)
        return fail(error, "the movie box is not the last box of the file");
    if (moov.payloadSize() > MaxMovieBox)
        return fail(error, "movie box too large");
    std::string moovPayload;
    if (!readPayload(f.get(), moov, &moovPayload))
        return fail(error, "cannot read the movie box");

    // An entry is replaced when its four-character type is a key of boxes.
    auto isReplaced = [&](const Box &b) { return boxes.count(std::string(b.type, 4)) != 0; };
    std::string newUdtaPayload;
    std::string newMoovPayload;
    bool hadUdta = false;
    // Children are copied unchanged except the first udta, which is rebuilt and put last; any
    // further udta is copied as it is. Children mvhd, udta{A, B}, trak with boxes {B} become mvhd,
    // trak, udta{A, new B}.
    forEachBoxInMemory(moovPayload, [&](const Box &child) {
        const std::string bytes = moovPayload.substr(size_t(child.start),
                                                     size_t(child.end - child.start));
        if (!child.is("udta") || hadUdta) {
            newMoovPayload += bytes;
            return true;
        }
        hadUdta = true;
        // Entry offsets from forEachBoxInMemory are relative to udtaPayload.
        const std::string udtaPayload = bytes.substr(size_t(child.headerSize));
        forEachBoxInMemory(udtaPayload, [&](const Box &entry) {
            if (!isReplaced(entry))
                newUdtaPayload += udtaPayload.substr(size_t(entry.start),
                                                     size_t(entry.end - entry.start));
            return true;
        });
        return true;
    });
    // New entries follow the kept ones in the map's key order; a movie box without udta gains one.
    for (const auto &entry : boxes)
        newUdtaPayload += boxBytes(entry.first.c_str(), entry.second);
    newMoovPayload += boxBytes("udta", newUdtaPayload);
    // The moov size field is 32 bits, and the udta lies inside it, so the udta size fits too.
    if (newMoovPayload.size() + 8 > std::numeric_limits<uint32_t>::max())
        return fail(error, "movie box too large");
    const std::string newMoov = boxBytes("moov", newMoovPayload);

    // Flushed so the buffered bytes reach the file before its length changes.
    if (!seekTo(f.get(), moov.start) || std::fwrite(newMoov.data(), 1, newMoov.size(), f.get())
                                                != newMoov.size()
        || std::fflush(f.get()) != 0)
        return fail(error, "cannot write the movie box");
    // A shorter new box leaves old bytes past newEnd, which the truncation removes.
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

namespace {

// Whether the sample tables list samples beyond the end of the file, as in
// a recording cut short with its movie box first: libavformat then reports
// the end of the file where the data stops.
bool samplesPastEnd(AVFormatContext *ctx)
{
    // avio_size is negative when the size is unknown, and then no samples are reported past the
    // end.
    const int64_t fileSize = ctx->pb ? avio_size(ctx->pb) : -1;
    if (fileSize < 0)
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream *st = ctx->streams[i];
        // Asked once, at the end of reading.
        const int count = avformat_index_get_entries_count(st);
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry *entry = avformat_index_get_entry(st, k);
            // Index entries give each sample's file position and size; one reaching past the size
            // means the tables describe data that is not there.
            if (entry && entry->pos + entry->size > fileSize)
                return true;
        }
    }
    return false;
}

}  // namespace

// Per-open state, returned to these defaults by close.
struct RecordingDemuxer::Private
{
    AVFormatContext *ctx = nullptr;
    RecordingInfo info;
    // Stream indices, -1 while no stream was chosen.
    int video = -1;
    int metadata = -1;
    size_t metadataOffset = 0;  // 2 for timed text (length prefix), 0 for timed metadata
    int64_t baseMs = 0;         // presentation time of the earliest sample, ms
    int64_t startPts = 0;       // ... exactly, in the time base of its stream
    AVRational startTb{0, 1};   // num 0: no stream has a start time

    // Milliseconds from the earliest sample to `pts` of a stream with time
    // base `tb`, the difference rounded down as a whole: with a first sample
    // between two milliseconds, rounding both times first would put most
    // samples a millisecond late. Exact unless the products overflow, which
    // only hostile files reach.
    int64_t elapsedMs(int64_t pts, AVRational tb) const
    {
        const AVRational ms{1, 1000};
        // Without a start time, the stream's time since zero is used as it is.
        if (startTb.num == 0)
            return av_rescale_q_rnd(pts, tb, ms, AV_ROUND_DOWN);
        // pts * tb - startPts * startTb over the denominator tb.den * startTb.den
        int64_t a, b, difference;
        // With tb 1/90000, startPts 45 (0.5 ms) and pts 90 (1.0 ms), the exact difference is 0.5
        // ms, giving 0. Rounding each time first would give 1 - 0 = 1.
        if (!__builtin_mul_overflow(pts, int64_t(tb.num) * startTb.den, &a)
            && !__builtin_mul_overflow(startPts, int64_t(startTb.num) * tb.den, &b)
            && !__builtin_sub_overflow(a, b, &difference))
            return av_rescale_rnd(difference, 1000, int64_t(tb.den) * startTb.den, AV_ROUND_DOWN);
        // When a product overflows, each time is rounded on its own and baseMs is subtracted,
        // which can be one millisecond late.
        return saturatingSub(av_rescale_q_rnd(pts, tb, ms, AV_ROUND_DOWN), baseMs);
    }
};

RecordingDemuxer::RecordingDemuxer() : d(new Private) {}

RecordingDemuxer::~RecordingDemuxer()
{
    close();
}

void RecordingDemuxer::close()
{
    // avformat_close_input also nulls ctx. The reset then returns the indices to -1 and clears the
    // info and the start time.
    if (d->ctx)
        avformat_close_input(&d->ctx);
    *d = Private();
}

bool RecordingDemuxer::isOpen() const
{
    return d->ctx != nullptr;
}

bool RecordingDemuxer::open(const std::string &utf8Path, std::string *error)
{
    // Reopening first drops any earlier file and its state.
    close();
    // The box checks run before libavformat, so it never indexes a file whose sample tables exceed
    // the file.
    if (!readRecordingInfo(utf8Path, &d->info, error))
        return false;

    const AVInputFormat *mov = av_find_input_format("mov");
    AVDictionary *options = nullptr;
    // Only the file protocol may be used for this input.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps names with a colon from selecting a protocol.
    const std::string url = "file:" + utf8Path;
    const int status = avformat_open_input(&d->ctx, url.c_str(), mov, &options);
    av_dict_free(&options);
    if (status < 0) {
        // A failed avformat_open_input frees a context it allocated; ctx is cleared so close does
        // not touch it.
        d->ctx = nullptr;
        return fail(error, "libavformat cannot open the file");
    }

    for (unsigned i = 0; i < d->ctx->nb_streams; ++i) {
        const AVStream *st = d->ctx->streams[i];
        const AVCodecParameters *par = st->codecpar;
        const bool timedText = par->codec_id == AV_CODEC_ID_MOV_TEXT;
        const bool timedMetadata = par->codec_tag == MKTAG('m', 'e', 't', 't')
                                   || par->codec_tag == MKTAG('m', 'e', 't', 'x');
        // The first video stream that is not a cover picture becomes the video. The first
        // timed-text or timed-metadata stream (codec tag mett or metx) becomes the metadata. Other
        // streams do not count toward the start time.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && d->video < 0
            && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            d->video = int(i);
        } else if ((timedText || timedMetadata) && d->metadata < 0) {
            d->metadata = int(i);
            d->metadataOffset = timedText ? 2 : 0;
        } else {
            continue;
        }
        // The earliest valid start among the chosen streams is kept exactly, with its time base;
        // av_compare_ts compares across time bases.
        if (st->start_time != AV_NOPTS_VALUE && st->time_base.num > 0 && st->time_base.den > 0
            && (d->startTb.num == 0
                || av_compare_ts(st->start_time, st->time_base, d->startPts, d->startTb) < 0)) {
            d->startPts = st->start_time;
            d->startTb = st->time_base;
        }
    }
    if (d->video < 0) {
        close();
        return fail(error, "no video track");
    }
    // A start of 0.5 ms gives baseMs 0; elapsedMs's fallback and streamTimestamp use it.
    if (d->startTb.num != 0)
        d->baseMs = av_rescale_q_rnd(d->startPts, d->startTb, AVRational{1, 1000}, AV_ROUND_DOWN);
    return true;
}

const RecordingInfo &RecordingDemuxer::info() const
{
    return d->info;
}

AVFormatContext *RecordingDemuxer::formatContext() const
{
    return d->ctx;
}

int RecordingDemuxer::videoStream() const
{
    return d->video;
}

int RecordingDemuxer::metadataStream() const
{
    return d->metadata;
}

int RecordingDemuxer::readPacket(AVPacket *pkt)
{
    if (!d->ctx)
        return AVERROR(EINVAL);
    // At the end, EOF becomes AVERROR_INVALIDDATA when the index lists samples beyond the file
    // size.
    const int status = av_read_frame(d->ctx, pkt);
    if (status == AVERROR_EOF && samplesPastEnd(d->ctx))
        return AVERROR_INVALIDDATA;
    return status;
}

PacketKind RecordingDemuxer::kindOf(const AVPacket &pkt) const
{
    if (pkt.stream_index == d->video)
        return PacketKind::Video;
    if (pkt.stream_index == d->metadata)
        return PacketKind::Metadata;
    return PacketKind::Other;
}

int64_t RecordingDemuxer::cameraMs(const AVPacket &pkt) const
{
    // dts stands in when the packet has no pts.
    return cameraMs(pkt.stream_index, pkt.pts != AV_NOPTS_VALUE ? pkt.pts : pkt.dts);
}

int64_t RecordingDemuxer::cameraMs(int streamIndex, int64_t pts) const
{
    // Packets that cannot be placed in time get the clock's first-sample time.
    if (!d->ctx || streamIndex < 0 || unsigned(streamIndex) >= d->ctx->nb_streams
        || pts == AV_NOPTS_VALUE)
        return clampCameraMs(d->info.clock.firstSampleMs);
    const AVRational tb = d->ctx->streams[streamIndex]->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return clampCameraMs(d->info.clock.firstSampleMs);
    // firstSampleMs 1,000,000 plus 250 ms since the earliest sample gives 1,000,250, then clamped.
    return clampCameraMs(saturatingAdd(d->info.clock.firstSampleMs, d->elapsedMs(pts, tb)));
}

int64_t RecordingDemuxer::streamTimestamp(int streamIndex, int64_t cameraMs) const
{
    // Unknown streams and invalid time bases give 0.
    if (!d->ctx || streamIndex < 0 || unsigned(streamIndex) >= d->ctx->nb_streams)
        return 0;
    const AVRational tb = d->ctx->streams[streamIndex]->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return 0;
    // The first timestamp whose camera time is at or after cameraMs. The
    // earliest sample lies in [baseMs, baseMs + 1) ms, so the answer lies in
    // (low, high]; elapsedMs only grows with the timestamp.
    const AVRational ms{1, 1000};
    const int64_t elapsed = saturatingSub(cameraMs, d->info.clock.firstSampleMs);
    const int64_t sinceZero = saturatingAdd(elapsed, d->baseMs);
    // With time base 1/1000, baseMs 0 and cameraMs 40 ms after the clock, low is 39 and high 41.
    // Then mid 40 has elapsedMs 40, at least 40, so high becomes 40 and is returned.
    int64_t low = saturatingSub(av_rescale_q_rnd(sinceZero, ms, tb, AV_ROUND_DOWN), 1);
    int64_t high = av_rescale_q_rnd(saturatingAdd(sinceZero, 1), ms, tb, AV_ROUND_UP);
    // The span is computed unsigned so a range covering most of int64 does not overflow.
    while (low < high && uint64_t(high) - uint64_t(low) > 1) {
        const int64_t mid = low + int64_t((uint64_t(high) - uint64_t(low)) / 2);
        (d->elapsedMs(mid, tb) >= elapsed ? high : low) = mid;
    }
    return high;
}

bool RecordingDemuxer::seek(int64_t cameraMs)
{
    if (!d->ctx)
        return false;
    // streamTimestamp gives the first video timestamp at or after cameraMs; the backward flag then
    // picks the key frame at or before it.
    return av_seek_frame(d->ctx, d->video, streamTimestamp(d->video, cameraMs),
                         AVSEEK_FLAG_BACKWARD)
           >= 0;
}

size_t RecordingDemuxer::metadataPayloadOffset() const
{
    return d->metadataOffset;
}

bool RecordingDemuxer::metadataText(const AVPacket &pkt, std::string_view *text) const
{
    if (pkt.stream_index != d->metadata || !pkt.data || pkt.size <= 0)
        return false;
    const auto *data = reinterpret_cast<const char *>(pkt.data);
    size_t length = size_t(pkt.size);
    if (d->metadataOffset == 2) {
        // Timed text: 16-bit big-endian text length, then the text, then
        // optional modifier boxes that are not part of the text.
        if (length < 2)
            return false;
        // Bytes 00 05 h e l l o give a declared length of 5 and the text hello; a length beyond
        // the packet fails.
        const size_t declared = size_t(pkt.data[0]) << 8 | pkt.data[1];
        if (declared > length - 2)
            return false;
        data += 2;
        length = declared;
    }
    // Trailing NULs are trimmed, so a sample of only NULs, like a zero-length timed-text gap,
    // gives false.
    while (length > 0 && data[length - 1] == '\0')
        --length;
    if (length == 0)
        return false;
    *text = std::string_view(data, length);
    return true;
}

}  // namespace clipscan
