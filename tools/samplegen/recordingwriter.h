// Writes a camera recording with libavformat's mp4/3gp muxer: an H.264 video
// track and a 3GPP timed-text track of JSON metadata samples. The camera's
// user data is added afterwards by clipscan::addUserData.
#pragma once

#include "framepainter.h"

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace samplegen {

struct WriterSettings
{
    std::string path;      // ".3gp" selects the 3GP brand, anything else MP4
    int width = 640;
    int height = 480;
    int fps = 10;
    std::string preset = "veryfast";
    int bitrateKbit = 0;       // 0: constant quality
    int metadataBytes = 0;     // pad each metadata sample to this size (0: no padding)
    bool timedMetadata = false;  // samples as plain JSON, for a 'mett' track made afterwards
    int64_t creationTime = 0;  // seconds since the Unix epoch, for the movie header
};

class RecordingWriter
{
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    bool open(const WriterSettings &settings, std::string *error);
    // A writable picture for the next video frame.
    bool picture(Yuv420 *picture, std::string *error);
    bool writeVideoFrame(int64_t ptsMs, std::string *error);
    bool writeMetadata(int64_t ptsMs, int64_t durationMs, const std::string &json,
                       std::string *error);
    bool finish(std::string *error);

private:
    bool drainEncoder(std::string *error);
    void cleanUp();

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_encoder = nullptr;
    AVStream *m_video = nullptr;
    AVStream *m_metadata = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    bool m_headerWritten = false;
    int m_metadataBytes = 0;
    bool m_timedMetadata = false;
};

}  // namespace samplegen
