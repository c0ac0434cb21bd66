// Reading a recording's packets through libavformat, with camera times.
#pragma once

#include "recordinginfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct AVFormatContext;
struct AVPacket;

namespace clipscan {

// Camera times are handed out with whole seconds as unsigned 32-bit numbers
// (MediaPacket), so every reader of a recording clamps them to this range.
constexpr int64_t MaxCameraMs = int64_t(0xffffffffLL) * 1000 + 999;
constexpr int64_t clampCameraMs(int64_t ms)
{
    return ms < 0 ? 0 : ms > MaxCameraMs ? MaxCameraMs : ms;
}

enum class PacketKind { Video, Metadata, Other };

// readPacket's end of a fragmented recording cut inside its last fragment:
// every complete fragment has been read.
constexpr int EndOfCompleteFragments = -0x43555446;  // -'CUTF'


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
    // AVERROR_INVALIDDATA, not AVERROR_EOF; that of a fragmented file cut
    // inside its last fragment is EndOfCompleteFragments, the samples of
    // that fragment left out.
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
