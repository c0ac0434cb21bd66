// What a recording carries besides its samples: the tagged user data of
// the movie box and the camera clock, read without libavformat.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace clipscan {

// A user-data tag is the box type's four bytes read as a little-endian word,
// so the tag's bytes in memory spell the box type.
constexpr uint32_t tagFromType(const char (&type)[5])
{
    return uint32_t(uint8_t(type[0])) | uint32_t(uint8_t(type[1])) << 8
           | uint32_t(uint8_t(type[2])) << 16 | uint32_t(uint8_t(type[3])) << 24;
}

constexpr char RulesBoxType[5] = "jsRu";
constexpr char ClockBoxType[5] = "clck";
constexpr uint32_t RulesTag = tagFromType(RulesBoxType);   // 0x7552736a
constexpr uint32_t ClockTag = tagFromType(ClockBoxType);

// Seconds between 1904-01-01 (ISO file times) and 1970-01-01.
constexpr int64_t IsoEpochOffset = 2082844800;

struct CameraClock
{
    int64_t firstSampleMs = 0;   // UTC ms since the Unix epoch of presentation time 0
    int32_t timeZoneOffset = 0;  // seconds east of UTC
    int32_t dayLightSaving = 0;  // camera's daylight-saving value, opaque
    bool fromClockBox = false;   // false: taken from the movie's creation time
};

struct RecordingInfo
{
    CameraClock clock;
    std::map<uint32_t, std::string> userDataByTag;  // moov/udta children, payload bytes
    // A fragmented recording whose last fragment the file does not hold
    // whole (a power cut while the camera wrote it): the file offset where
    // that fragment starts, -1 otherwise. Samples from there on are left out.
    int64_t incompleteFragmentAt = -1;

    const std::string *userData(uint32_t tag) const
    {
        auto it = userDataByTag.find(tag);
        return it == userDataByTag.end() ? nullptr : &it->second;
    }
};

// Reads the movie box's user data and the camera clock without libavformat.
// Fails (false, with a reason) when the file is not an ISO base media file
// with a movie box.
bool readRecordingInfo(const std::string &utf8Path, RecordingInfo *info,
                       std::string *error = nullptr);
bool readRecordingInfo(std::FILE *file, RecordingInfo *info, std::string *error = nullptr);

}  // namespace clipscan
