// The camera's analytics as JSON text: the rules stored once in the file and
// the per-frame metadata samples (tracked objects with the camera model, and
// counting information when someone crossed a counting rule).
#pragma once

#include "doorwayscene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

constexpr const char *DoorRuleName = "Door";        // the Counting rule
constexpr const char *PassageRuleName = "Passage";  // the optional FlowPathCounting rule

struct RuleOptions
{
    bool flowPath = false;
    bool exclusiveArea = false;
};

struct CountingSample
{
    std::string ruleName;
    std::string ruleType;
    int in = 0;
    int out = 0;
};

// "2017-07-18T10:00:00.400+08:00": the instant in the camera's local time.
std::string isoTime(int64_t utcMs, int32_t zoneOffsetSeconds);

std::string rulesJson(const DoorwayScene &scene, const RuleOptions &options);

std::string frameMetadataJson(const DoorwayScene &scene, int frame, int64_t cameraMs,
                              int32_t zoneOffsetSeconds,
                              const std::vector<CountingSample> &counting);

}  // namespace samplegen
