// Turns a finished recording's timed-text metadata track into a timed
// metadata track ('mett', "application/json"), whose samples are plain JSON
// of any size (timed text holds at most 65535 bytes per sample).
#pragma once

#include <string>

namespace samplegen {

// Rewrites the sample entry and handler of the track in place; its samples
// must already be plain JSON without the timed-text length prefix. False
// (with a reason) when the file does not have the muxer's layout.
bool toTimedMetadataTrack(const std::string &utf8Path, std::string *error);

}  // namespace samplegen
