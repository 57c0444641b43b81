#pragma once

#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string_view>

namespace ostrevane::orvenna::presets
{

/** A top-level number of the preset document and the parameter it carries. */
struct PresetFieldBinding
{
    std::string_view documentKey;
    parameters::ParameterIndex parameter;
};

/** How many parameters of the table carry a preset key. */
constexpr int countPresetFields()
{
    int count = 0;
    for (const auto& row : parameters::parameterRows)
        count += row.presetKey.empty() ? 0 : 1;
    return count;
}

inline constexpr int numPresetFields = countPresetFields();

/** The parameters of the table that carry a preset key, in table order. */
constexpr std::array<PresetFieldBinding, numPresetFields> makePresetFieldBindings()
{
    std::array<PresetFieldBinding, numPresetFields> bindings {};
    size_t next = 0;
    for (int index = 0; index < parameters::numParameters; ++index)
        if (const auto& row = parameters::parameterRows[static_cast<size_t> (index)]; ! row.presetKey.empty())
            bindings[next++] = { row.presetKey, static_cast<parameters::ParameterIndex> (index) };
    return bindings;
}

/** The 26 core parameters a document carries, in writing order. The engine-cycle parameters
    are deliberately absent: a preset describes a sound, the cycler is a performance setting. */
inline constexpr auto presetFieldBindings = makePresetFieldBindings();

/** A member of the document's "motion" object and the lane it describes. */
struct MotionLaneBinding
{
    std::string_view laneKey;
    int lane;
};

constexpr std::array<MotionLaneBinding, parameters::numMotionLanes> makeMotionLaneBindings()
{
    std::array<MotionLaneBinding, parameters::numMotionLanes> bindings {};
    for (size_t lane = 0; lane < bindings.size(); ++lane)
        bindings[lane] = { parameters::motionLanes[lane].presetKey, static_cast<int> (lane) };
    return bindings;
}

/** The nine lanes in lane order. */
inline constexpr auto motionLaneBindings = makeMotionLaneBindings();

struct PresetLoadResult
{
    bool success = false;
    juce::String name;
    juce::String errorMessage;
};

/** Checks the whole document first; only a valid one resets every parameter to its default and
    then applies the document's values. An invalid one leaves the tree untouched. */
PresetLoadResult applyPresetJson (juce::AudioProcessorValueTreeState& tree, const juce::String& json);

/** The tree's current values as a one-line document under the given name. */
juce::String presetToJson (juce::AudioProcessorValueTreeState& tree, const juce::String& name);

} // namespace ostrevane::orvenna::presets
