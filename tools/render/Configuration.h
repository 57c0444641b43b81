#pragma once

#include "parameters/ParameterValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ostrevane::orvenna::render
{
using parameters::describeRange;
using parameters::ParameterAssignment;
using parameters::parseAssignment;

/** The factory preset names in program order. */
juce::StringArray getFactoryPresetNames();

/** Where a preset's values come from: a factory preset, or a document file (a user preset or a
    file named on the command line). */
struct PresetSource
{
    juce::String name; // as the user gave it
    int factoryIndex = -1;
    juce::File file;
};

struct PresetLookup
{
    PresetSource source;
    /** What the plug-in passes over without a word: unknown keys and clamped values. */
    juce::StringArray warnings;
    juce::String error;
};

/** Finds a preset as the plug-in's chooser lists them (the user presets in the folder, then the
    factory presets, by name in any case), else takes the text as a path to a .orvenna file. A
    file is checked whole: one that cannot be read gives the reason as the error. */
PresetLookup lookUpPreset (const juce::String& nameOrFile, const juce::File& userPresetFolder);

/** Applies the preset through the same code as the plug-in's preset bar. Returns an empty string
    on success, else a one-line message. */
juce::String applyPreset (juce::AudioProcessorValueTreeState& tree, const PresetSource& preset);

/** The --list-presets text: one line per preset in the chooser's order, user presets marked
    with their file, factory presets marked as such. */
juce::String describePresetList (const juce::File& userPresetFolder);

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
