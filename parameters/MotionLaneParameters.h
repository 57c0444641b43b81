#pragma once

#include "parameters/ParameterDefinitions.h"

#include <array>
#include <string>
#include <vector>

namespace ostrevane::orvenna::parameters
{

struct MotionLaneInfo
{
    const char* id;
    const char* name;
};

inline constexpr int numMotionLanes = 9;

/** The nine motion lanes in lane order; the index is the lane index everywhere. */
inline constexpr std::array<MotionLaneInfo, numMotionLanes> motionLanes {{
    { "mot_atk", "Attack" },
    { "mot_sus", "Sustain" },
    { "mot_bgain", "Body Gain" },
    { "mot_btilt", "Body Tilt" },
    { "mot_bdamp", "Body Damp" },
    { "mot_slevel", "Synth Level" },
    { "mot_sdecay", "Synth Decay" },
    { "mot_spa", "Synth Param A" },
    { "mot_spb", "Synth Param B" },
}};

inline constexpr const char* laneEnabledSuffix = "_en";
inline constexpr const char* laneRateSuffix = "_rate";
inline constexpr const char* laneDepthSuffix = "_depth";
inline constexpr const char* laneShapeSuffix = "_shape";

inline constexpr int defaultRateIndex = 5;
inline constexpr int numRateDivisions = 13;
inline constexpr int numLfoShapes = 5;

std::vector<std::string> rateDivisionLabels();
std::vector<std::string> lfoShapeLabels();

/** Appends a lane's four definitions (on/off, rate, depth, shape) to the table being built. */
void appendMotionLaneDefinitions (std::vector<ParameterDefinition>& table,
                                  const std::string& laneId,
                                  const std::string& laneName);

} // namespace ostrevane::orvenna::parameters
