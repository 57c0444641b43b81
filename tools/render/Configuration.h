#pragma once

#include "parameters/ParameterValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ostrevane::orvenna::render
{
using parameters::ParameterAssignment;
using parameters::describeRange;
using parameters::parseAssignment;

/** The factory preset whose name matches, ignoring case, or -1. */
int findFactoryPreset (const juce::String& name);

/** The factory preset names in program order. */
juce::StringArray getFactoryPresetNames();

/** Applies a factory preset by name or a ".orvenna" file, through the same code as the plug-in's
    preset bar. Returns an empty string on success, else a one-line message. */
juce::String applyPresetByNameOrFile (juce::AudioProcessorValueTreeState& tree, const juce::String& nameOrFile);

/** Reads every "ID=VALUE" text; the first unreadable one ends the reading with its message. */
struct AssignmentsParseResult
{
    std::vector<ParameterAssignment> assignments;
    juce::String error;
};

AssignmentsParseResult parseAssignments (const juce::StringArray& texts);

/** Sets each value through the host notification, in order. */
void applyAssignments (juce::AudioProcessorValueTreeState& tree, const std::vector<ParameterAssignment>& assignments);

} // namespace ostrevane::orvenna::render
