#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::editor
{

/** What a preset name turns into on disk. The preset library names a preset's file after the
    preset, less the characters that file systems refuse; the window checks that name before it
    saves, so that no preset lands in a file the user did not expect. */
enum class PresetFileNameCheck
{
    usable,
    nothingLeft, // every character is one the file name cannot hold
    hidden       // the file name would start with a dot, which hides it from the Load dialog
};

/** The name of the preset's file without its extension, as the preset library makes it: the name
    less double quotes, asterisks, slashes, colons, angle brackets, question marks, backslashes and
    vertical bars, trimmed. Empty when nothing is left. */
juce::String presetFileStem (const juce::String& presetName);

PresetFileNameCheck checkPresetFileName (const juce::String& presetName);

/** The preset's file in the folder, where saving the preset would write it. */
juce::File presetFileIn (const juce::File& folder, const juce::String& presetName);

} // namespace ostrevane::orvenna::editor
