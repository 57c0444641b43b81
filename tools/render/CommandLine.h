#pragma once

#include "tools/render/Rendering.h"

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::render
{

/** What the program was asked to do, read from its arguments. */
struct CommandLine
{
    enum class Action
    {
        render,
        listPresets,
        listParameters,
        listPresetKeys,
        savePreset, // only write the preset file: no input or output given
        help
    };

    Action action = Action::render;
    juce::File input; // a file, or a folder for the folder form
    juce::File output;
    juce::String preset;           // user or factory preset name, or a .orvenna file; empty for the defaults
    juce::StringArray assignments; // "ID=VALUE" texts, in order
    double bpm = 120.0;
    double songPosition = 0.0; // in beats, of the input's first sample
    int blockSize = 512;
    juce::File plot; // a PNG file (a folder in the folder form); none when empty
    juce::File hits; // a .csv or .mid file for the triggers; none when empty
    bool floatOutput = false;
    TailSetting tail;
    juce::File presetToSave; // a .orvenna file for the effective settings; none when empty
};

struct CommandLineParseResult
{
    CommandLine commandLine;
    juce::String error;
};

/** Reads the arguments (without the program name); relative paths are taken from the working folder. */
CommandLineParseResult parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** The usage text printed by --help. */
juce::String usageText();

} // namespace ostrevane::orvenna::render
