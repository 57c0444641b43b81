#include "editor/PresetFileName.h"

namespace ostrevane::orvenna::editor
{

juce::String presetFileStem (const juce::String& presetName)
{
    return presetName.removeCharacters ("\"*/:<>?\\|").trim();
}

PresetFileNameCheck checkPresetFileName (const juce::String& presetName)
{
    const auto stem = presetFileStem (presetName);
    if (stem.isEmpty())
        return PresetFileNameCheck::nothingLeft;
    if (stem.startsWithChar ('.'))
        return PresetFileNameCheck::hidden;
    return PresetFileNameCheck::usable;
}

juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    return folder.getChildFile (presetFileStem (presetName) + ".orvenna");
}

} // namespace ostrevane::orvenna::editor
