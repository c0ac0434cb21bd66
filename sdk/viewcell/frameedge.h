// Repeats a picture's last column into the row padding beside it.
//
// A video output uploads each plane with its full line length as the texture
// width and scales the texture coordinates down to the picture. Filtering at
// the right edge then blends in the first padding byte: garbage, which for the
// chroma planes of a YUV picture shows as a green seam. Copying the last
// column there makes the edge blend with itself.
#pragma once

struct AVFrame;

namespace viewcell {

// decodedWidth: the width the decoder writes (its coded width), at least the
// picture's. Bytes in between are the decoder's own reference data and are left
// alone: they hold real picture content, so blending with them is harmless.
void extendRightEdge(AVFrame *frame, int decodedWidth);

}  // namespace viewcell
