// Clipscan media reader: opens a camera recording (MP4/3GP) and hands out its
// packets and tagged user data. The only export is Clipscan_InitialW; the
// reader's operations are reached through its table of virtual functions,
// whose slot positions are part of the binary interface.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define CLIPSCAN_CALL __stdcall
#else
#define CLIPSCAN_CALL
#endif

#if defined(_WIN32)
#ifdef CLIPSCAN_BUILDING
#define CLIPSCAN_API __declspec(dllexport)
#else
#define CLIPSCAN_API __declspec(dllimport)
#endif
#else
#define CLIPSCAN_API __attribute__((visibility("default")))
#endif

// Packet kinds
enum : uint32_t {
    ClipscanKindKeyFrame = 1,
    ClipscanKindFrame = 2,
    ClipscanKindAudio = 0x100,
    ClipscanKindMetadata = 0x40000,
    ClipscanKindOther = 0x80000000u,
};

// readPacket's end of a fragmented recording cut inside its last fragment
// (a power cut): every complete fragment has been handed out, the rest of
// the file is left out.
constexpr int32_t ClipscanEndOfCompleteFragments = 2;

// Tag of the analytics rules user data: the bytes "jsRu" in memory order.
constexpr uint32_t ClipscanRulesTag = 0x7552736a;

// One packet; owned by the reader and valid until the next readPacket call.
// The reserved words keep the fields at their offsets (32-bit builds: 0, 4,
// 12, 28, 160, 164, 168; 64-bit builds lay the same fields out naturally).
struct MediaPacket
{
    const uint8_t *buffer;      // packet data
    uint32_t payloadOffset;     // payload start; metadata text at buffer + payloadOffset, NUL-terminated
    uint32_t size;              // bytes readable at buffer; metadata: its NUL and zero padding included
    uint32_t kind;              // 1 key frame, 2 other frame, 0x40000 metadata, else other media
    uint32_t reserved1[3];
    int32_t milliSecond;        // millisecond part of the camera time
    uint32_t reserved2[32];
    int32_t dayLightSaving;     // camera daylight-saving value
    int32_t timeZoneOffset;     // camera time-zone offset, seconds east of UTC
    uint32_t seconds;           // camera time, whole seconds since the Unix epoch (UTC)
};

class MediaReader
{
public:
    // Slot 0: closes the file and frees the reader.
    virtual int32_t CLIPSCAN_CALL release() = 0;
    // Slots 1 to 12: not offered; each returns a negative status.
    virtual int32_t CLIPSCAN_CALL reserved1() = 0;
    virtual int32_t CLIPSCAN_CALL reserved2() = 0;
    virtual int32_t CLIPSCAN_CALL reserved3() = 0;
    virtual int32_t CLIPSCAN_CALL reserved4() = 0;
    virtual int32_t CLIPSCAN_CALL reserved5() = 0;
    virtual int32_t CLIPSCAN_CALL reserved6() = 0;
    virtual int32_t CLIPSCAN_CALL reserved7() = 0;
    virtual int32_t CLIPSCAN_CALL reserved8() = 0;
    virtual int32_t CLIPSCAN_CALL reserved9() = 0;
    virtual int32_t CLIPSCAN_CALL reserved10() = 0;
    virtual int32_t CLIPSCAN_CALL reserved11() = 0;
    virtual int32_t CLIPSCAN_CALL reserved12() = 0;
    // Slot 13: user data under a tag; *data stays untouched when the tag is
    // absent. The bytes belong to the reader. Returns 0 when found, else -1.
    virtual int32_t CLIPSCAN_CALL getUserData(uint32_t tag, const uint8_t **data,
                                              uint32_t *size) = 0;
    // Slot 14: next packet in file order. 0 = success (*packet may be null:
    // nothing to process); anything else ends reading (1 at the end, 2 at
    // the end of the complete fragments of a cut fragmented file, negative
    // on errors).
    virtual int32_t CLIPSCAN_CALL readPacket(MediaPacket **packet) = 0;

protected:
    // Not virtual, so that the slots above keep their positions; callers
    // free the reader through release().
    ~MediaReader() = default;
};

// Opens the file at the NUL-terminated UTF-16 path. Negative: nothing was
// opened and *reader is left null; zero: *reader holds a reader.
extern "C" CLIPSCAN_API int32_t CLIPSCAN_CALL Clipscan_InitialW(MediaReader **reader,
                                                                const char16_t *path,
                                                                int32_t reserved);
