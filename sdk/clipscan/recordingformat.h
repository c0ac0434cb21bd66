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

#include "recordingdemuxer.h"
#include "recordinginfo.h"
#include "userdatawriter.h"
