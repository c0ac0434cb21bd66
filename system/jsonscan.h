#pragma once

#include <cstddef>

// A quick check whether a UTF-8 text is, beyond doubt, one well-formed JSON
// object. It answers true only for texts without escapes, control or
// non-ASCII characters and with moderate nesting; anything else is false,
// which means "parse it to know", not "malformed".
bool isPlainJsonObject(const char *text, std::size_t size);
