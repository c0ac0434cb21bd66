#pragma once

#include "clipscan.h"

#include <cstddef>
#include <cstring>

// The metadata text of a reader packet: from the payload offset up to its
// NUL, never past the packet's bytes. Not copied: it is to be parsed before
// the next packet is read.
struct MetadataText
{
    const char *data = "";
    std::size_t size = 0;
    std::size_t readable = 0;  // bytes from data on that belong to the packet
};

inline MetadataText metadataText(const MediaPacket &packet)
{
    MetadataText text;
    if (!packet.buffer || packet.payloadOffset > packet.size)
        return text;
    text.data = reinterpret_cast<const char *>(packet.buffer) + packet.payloadOffset;
    text.readable = packet.size - packet.payloadOffset;
    const void *end = std::memchr(text.data, '\0', text.readable);
    text.size = end ? std::size_t(static_cast<const char *>(end) - text.data) : text.readable;
    return text;
}
