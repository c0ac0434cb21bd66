// libFuzzer target: any bytes as a recording file, read through the whole
// Clipscan interface. Every byte the reader hands out is touched, so that
// AddressSanitizer sees reads past a buffer.
#include "clipscan.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

int memoryFile()
{
    // One memory-backed file is made on the first call and reused for every input, so each run
    // only rewrites it.
    static const int fd = memfd_create("clipscan-fuzz", 0);
    return fd;
}

// The volatile store keeps the XOR loop in touch from being dropped, so every handed-out byte is
// really read.
volatile uint8_t sink;

void touch(const uint8_t *data, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum ^= data[i];
    sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // libavformat logging is silenced so that malformed inputs do not flood the output.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memoryFile();
    // The file is emptied and then filled with exactly this input; a short write skips the input.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // The path is ASCII, so widening each byte gives its UTF-16 form.
    const std::u16string path16(path.begin(), path.end());

    MediaReader *reader = nullptr;
    // A failed initialisation must leave reader null.
    if (Clipscan_InitialW(&reader, path16.c_str(), 0) < 0) {
        if (reader)
            __builtin_trap();
        return 0;
    }
    const uint8_t *rules = nullptr;
    uint32_t rulesSize = 0;
    reader->getUserData(ClipscanRulesTag, &rules, &rulesSize);
    if (rules)
        touch(rules, rulesSize);
    MediaPacket *packet = nullptr;
    // The 100000 cap ends a reader that never stops returning packets.
    for (int i = 0; i < 100000 && reader->readPacket(&packet) == 0; ++i) {
        if (!packet)
            continue;
        if (packet->buffer)
            touch(packet->buffer, packet->size);
        if (packet->kind == ClipscanKindMetadata) {
            if (packet->payloadOffset > packet->size)
                __builtin_trap();
            const char *text = reinterpret_cast<const char *>(packet->buffer) + packet->payloadOffset;
            // The text must be NUL-terminated within the packet; strlen reading further is left to
            // AddressSanitizer.
            if (std::strlen(text) > packet->size - packet->payloadOffset)
                __builtin_trap();
        }
        // milliSecond must be a 0 to 999 remainder.
        if (packet->milliSecond < 0 || packet->milliSecond > 999)
            __builtin_trap();
    }
    reader->release();
    return 0;
}
