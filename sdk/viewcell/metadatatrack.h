// The metadata samples of one recording, read alongside its video: a demuxer
// of its own reads only the metadata track, moving forward as the frames do,
// so a sample stored after the video frame of the same instant is still
// found, and only samples that frames need are parsed.
#pragma once

#include <QVariantMap>

#include <memory>
#include <string>

namespace viewcell {

struct MetadataSample
{
    qint64 cameraMs = 0;
    QVariantMap json;     // JSON form (the camera's own format)
    QVariantMap element;  // element form, only for samples written as XML
};
using MetadataPtr = std::shared_ptr<const MetadataSample>;

class MetadataTrack
{
public:
    MetadataTrack();
    ~MetadataTrack();
    MetadataTrack(const MetadataTrack &) = delete;
    MetadataTrack &operator=(const MetadataTrack &) = delete;

    // False when the file has no metadata track (at() then yields null).
    bool open(const std::string &utf8Path);
    // The sample of the frame at cameraMs: the first one less than half a
    // frame (halfFrameMs) from it, else the latest one before; null when
    // none. Tracks store their times rounded apart (video at 30000 Hz, text
    // at 1000 Hz), so a frame's sample may lie a millisecond after it. With
    // no frame length, the latest sample at or before cameraMs. Fastest when
    // the times of successive calls do not decrease; an earlier time, or a
    // first call far into the file, seeks through the track's index.
    MetadataPtr at(qint64 cameraMs, double halfFrameMs = 0);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace viewcell
