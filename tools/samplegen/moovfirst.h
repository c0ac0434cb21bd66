// Moves a finished recording's movie box in front of its media data, the
// layout of cameras that write their sample tables first.
#pragma once

#include <string>

namespace samplegen {

// Rewrites the file at utf8Path with the movie box before the first media
// data box and every chunk offset moved along; false (with a reason) when
// the file does not have the muxer's layout.
bool moveMovieBoxToFront(const std::string &utf8Path, std::string *error);

}  // namespace samplegen
