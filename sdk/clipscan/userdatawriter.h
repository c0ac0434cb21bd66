// Writing a recording's user data (the sample generator's side).
#pragma once

#include "recordinginfo.h"

#include <map>
#include <string>

namespace clipscan {

// Payload of a clock box for the given clock (writer side).
std::string encodeClockBox(const CameraClock &clock);

// Adds boxes (type -> payload) to moov/udta of a file whose movie box is the
// last top-level box, as libavformat's mp4/3gp muxer writes it without
// faststart. Boxes of the same type already present are replaced. Sample
// offsets stay valid because only the trailing movie box is rewritten.
bool addUserData(const std::string &utf8Path, const std::map<std::string, std::string> &boxes,
                 std::string *error = nullptr);

}  // namespace clipscan
