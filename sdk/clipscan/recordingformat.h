// Camera recording container knowledge shared by the media reader, the
// playback cell and the sample generator (see docs/recording-format.md).
//
// A recording is an ISO base media file (MP4 or 3GP) with one video track,
// one metadata track of UTF-8 JSON samples (3GPP timed text 'tx3g' or timed
// metadata 'mett'/'metx') and tagged user data in moov/udta: the rules JSON
// ("jsRu") and the camera clock ("clck").
//
// Typical reading loop:
//
//     clipscan::RecordingDemuxer demuxer;
//     if (!demuxer.open(utf8Path, &error)) ...;
//     const std::string *rules = demuxer.info().userData(clipscan::RulesTag);
//     AVPacket *pkt = av_packet_alloc();
//     while (demuxer.readPacket(pkt) >= 0) {
//         int64_t ms = demuxer.cameraMs(*pkt);      // camera time, ms since epoch
//         switch (demuxer.kindOf(*pkt)) {
//         case clipscan::PacketKind::Video: ...     // decode with the stream's codecpar
//         case clipscan::PacketKind::Metadata: {
//             std::string_view json;
//             if (demuxer.metadataText(*pkt, &json)) ...
//         }
//         default: break;
//         }
//         av_packet_unref(pkt);
//     }
//
// Everything here is bounded against hostile files: sizes come from the file
// but every read is checked against the enclosing box and the file size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct AVFormatContext;
struct AVPacket;

namespace clipscan {

// A user-data tag is the box type's four bytes read as a little-endian word,
// so the tag's bytes in memory spell the box type.
constexpr uint32_t tagFromType(const char (&type)[5])
{
    return uint32_t(uint8_t(type[0])) | uint32_t(uint8_t(type[1])) << 8
           | uint32_t(uint8_t(type[2])) << 16 | uint32_t(uint8_t(type[3])) << 24;
}

constexpr char RulesBoxType[5] = "jsRu";
constexpr char ClockBoxType[5] = "clck";
constexpr uint32_t RulesTag = tagFromType(RulesBoxType);   // 0x7552736a
constexpr uint32_t ClockTag = tagFromType(ClockBoxType);

// Seconds between 1904-01-01 (ISO file times) and 1970-01-01.
constexpr int64_t IsoEpochOffset = 2082844800;

struct CameraClock
{
    int64_t firstSampleMs = 0;   // UTC ms since the Unix epoch of presentation time 0
    int32_t timeZoneOffset = 0;  // seconds east of UTC
    int32_t dayLightSaving = 0;  // camera's daylight-saving value, opaque
    bool fromClockBox = false;   // false: taken from the movie's creation time
};

struct RecordingInfo
{
    CameraClock clock;
    std::map<uint32_t, std::string> userDataByTag;  // moov/udta children, payload bytes

    const std::string *userData(uint32_t tag) const
    {
        auto it = userDataByTag.find(tag);
        return it == userDataByTag.end() ? nullptr : &it->second;
    }
};

// Reads the movie box's user data and the camera clock without libavformat.
// Fails (false, with a reason) when the file is not an ISO base media file
// with a movie box.
bool readRecordingInfo(const std::string &utf8Path, RecordingInfo *info,
                       std::string *error = nullptr);
bool readRecordingInfo(std::FILE *file, RecordingInfo *info, std::string *error = nullptr);

// Payload of a clock box for the given clock (writer side).
std::string encodeClockBox(const CameraClock &clock);

// Adds boxes (type -> payload) to moov/udta of a file whose movie box is the
// last top-level box, as libavformat's mp4/3gp muxer writes it without
// faststart. Boxes of the same type already present are replaced. Sample
// offsets stay valid because only the trailing movie box is rewritten.
bool addUserData(const std::string &utf8Path, const std::map<std::string, std::string> &boxes,
                 std::string *error = nullptr);

// Camera times are handed out with whole seconds as unsigned 32-bit numbers
// (MediaPacket), so every reader of a recording clamps them to this range.
constexpr int64_t MaxCameraMs = int64_t(0xffffffffLL) * 1000 + 999;
constexpr int64_t clampCameraMs(int64_t ms)
{
    return ms < 0 ? 0 : ms > MaxCameraMs ? MaxCameraMs : ms;
}

enum class PacketKind { Video, Metadata, Other };

// libavformat demuxing of a recording, with the camera clock applied.
class RecordingDemuxer
{
public:
    RecordingDemuxer();
    ~RecordingDemuxer();
    RecordingDemuxer(const RecordingDemuxer &) = delete;
    RecordingDemuxer &operator=(const RecordingDemuxer &) = delete;

    // Opens with the mov/mp4 demuxer only. False for anything that is not a
    // readable recording with a video track.
    bool open(const std::string &utf8Path, std::string *error = nullptr);
    void close();
    bool isOpen() const;

    const RecordingInfo &info() const;
    AVFormatContext *formatContext() const;
    int videoStream() const;     // stream index, -1 when none
    int metadataStream() const;  // stream index, -1 when none

    // av_read_frame(): 0 or a negative AVERROR (end of file included). The
    // end of a file whose sample tables reach beyond it (cut short) is
    // AVERROR_INVALIDDATA, not AVERROR_EOF.
    int readPacket(AVPacket *pkt);
    PacketKind kindOf(const AVPacket &pkt) const;

    // Camera time in ms since the epoch: clock + presentation time since the
    // earliest sample of the file, rounded down to whole ms, clamped to
    // 0 .. MaxCameraMs (what the import takes).
    int64_t cameraMs(const AVPacket &pkt) const;
    int64_t cameraMs(int streamIndex, int64_t pts) const;
    // Inverse of cameraMs for one stream (for seeking).
    int64_t streamTimestamp(int streamIndex, int64_t cameraMs) const;
    // Seeks the video stream to the key frame at or before cameraMs.
    bool seek(int64_t cameraMs);

    // JSON text of a metadata sample (the 2-byte length prefix of timed text
    // removed). False for empty samples (timed-text gaps) and malformed ones.
    bool metadataText(const AVPacket &pkt, std::string_view *text) const;
    // Where the text starts inside the packet data for this track type.
    size_t metadataPayloadOffset() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace clipscan
