/*
 * Checks that a preset name still makes a file name that can be saved and shown, by testing the
 * stem the preset library would use.
 */
#include "editor/PresetFileName.h"

#include "presets/PresetLibrary.h"

namespace ostrevane::orvenna::editor
{

PresetFileNameCheck checkPresetFileName (const juce::String& presetName)
{
    const auto stem = presets::presetFileStem (presetName);
    if (stem.isEmpty())
        return PresetFileNameCheck::nothingLeft;
    if (stem.startsWithChar ('.'))
        return PresetFileNameCheck::hidden;
    return PresetFileNameCheck::usable;
}

} // namespace ostrevane::orvenna::editor
