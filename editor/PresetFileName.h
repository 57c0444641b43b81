#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::editor
{

/** What a preset name turns into on disk. The preset library names a preset's file after the
    preset, less the characters that file systems refuse (presets::presetFileStem); the window checks
    that name before it saves, so that no preset lands in a file the user did not expect. */
enum class PresetFileNameCheck
{
    usable,
    nothingLeft, // every character is one the file name cannot hold
    hidden       // the file name would start with a dot, which hides it from the Load dialog
};

/** Whether a name the user typed makes a file the preset list will show (see presets::presetFileStem). */
PresetFileNameCheck checkPresetFileName (const juce::String& presetName);

} // namespace ostrevane::orvenna::editor
