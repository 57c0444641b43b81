#pragma once

#include "parameters/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ostrevane::orvenna::parameters
{

/** The text a host or the editor shows for a value in the given format. */
juce::String formatParameterValue (float value, ValueFormat format);

/** The framework parameter for one definition; throws std::logic_error for an unknown kind. */
std::unique_ptr<juce::RangedAudioParameter> createJuceParameter (const ParameterDefinition& definition);

/** One framework parameter per definition, in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace ostrevane::orvenna::parameters
