// The per-frame metadata in the element form: an XML metadata stream with
// the people as 2D boxes under a scale, a crossing event on each counting
// rule that counts someone in this frame, and the camera model with the
// people in world coordinates. It carries no counting samples; those stay
// JSON (see countingSampleJson).
#pragma once

#include "analyticsjson.h"
#include "doorwayscene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

struct ElementOptions
{
    // Leave out the camera model and the world-coordinate objects, so that
    // a player draws the 2D boxes instead of tracking blocks.
    bool boxesOnly = false;
};

std::string frameMetadataXml(const DoorwayScene &scene, int frame, int64_t cameraMs,
                             const std::vector<CountingSample> &counting,
                             const ElementOptions &options);

// A JSON metadata sample with only the counting information.
std::string countingSampleJson(int64_t cameraMs, int32_t zoneOffsetSeconds,
                               const std::vector<CountingSample> &counting);

}  // namespace samplegen
