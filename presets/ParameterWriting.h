#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrevane::orvenna::presets
{

/** Sets one parameter to a value in its own units, through the host notification; the
    parameter's range clamps it and snaps choices. False when the tree has no such parameter. */
bool setParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float value);

/** Returns every parameter of the definition table to its default, in table order.
    False at the first parameter the tree lacks; those before it are already reset. */
bool resetParametersToDefaults (juce::AudioProcessorValueTreeState& tree);

} // namespace ostrevane::orvenna::presets
