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
    const char* presetKey; // the lane's member of a preset document's "motion" object
};

inline constexpr int numMotionLanes = 9;

/** The nine motion lanes in lane order; the index is the lane index everywhere. Note the damping
    lane's key "body_damp" against the damping parameter's own "body_damping". */
inline constexpr std::array<MotionLaneInfo, numMotionLanes> motionLanes { {
    { "mot_atk", "Attack", "attack" },
    { "mot_sus", "Sustain", "sustain" },
    { "mot_bgain", "Body Gain", "body_gain" },
    { "mot_btilt", "Body Tilt", "body_tilt" },
    { "mot_bdamp", "Body Damp", "body_damp" },
    { "mot_slevel", "Synth Level", "synth_level" },
    { "mot_sdecay", "Synth Decay", "synth_decay" },
    { "mot_spa", "Synth Param A", "synth_param_a" },
    { "mot_spb", "Synth Param B", "synth_param_b" },
} };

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
void appendMotionLaneDefinitions (std::vector<ParameterDefinition>& table, const std::string& laneId,
                                  const std::string& laneName);

} // namespace ostrevane::orvenna::parameters
