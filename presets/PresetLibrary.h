#pragma once

#include "presets/PresetDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace ostrevane::orvenna::presets
{

/** One row of the preset list: a user preset file or a factory preset. */
struct PresetEntry
{
    juce::String name;
    juce::File file; // empty for factory presets
    bool isFactory = false;
    int factoryIndex = -1; // 0 to 8 for factory presets
};

struct PresetSaveResult
{
    bool success = false;
    juce::File file; // the file written or attempted; empty when the folder could not be made
    juce::String errorMessage;
};

/** The per-user preset folder; not created here. */
juce::File getPresetDirectory();

/** The folder's "*.orvenna" files (not those of its subfolders), sorted by display name. */
std::vector<PresetEntry> listUserPresets (const juce::File& directory);

/** The sorted user presets, then the nine factory presets, sorted among themselves. */
std::vector<PresetEntry> listPresets (const juce::File& directory);

/** The document's trimmed name, or the file name without its extension when the file cannot be
    read, holds no valid document or no usable name. */
/** The first entry of listPresets whose name matches, ignoring case and surrounding white space:
    a user preset wins over a factory preset of the same name, as in the preset chooser. A user
    preset is also found by its file name without the extension. */
std::optional<PresetEntry> findPreset (const juce::File& directory, const juce::String& name);

juce::String readPresetDisplayName (const juce::File& file);

PresetLoadResult loadPresetFromFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file);

/** The preset name less the characters file systems refuse (double quotes, asterisks, slashes,
    colons, angle brackets, question marks, backslashes, vertical bars), trimmed: the name of its
    file without the extension. Empty when nothing is left. */
juce::String presetFileStem (const juce::String& presetName);

/** The file in the folder that saving a preset of this name writes ("Untitled" when the stem is empty). */
juce::File presetFileFor (const juce::File& directory, const juce::String& presetName);

/** Writes the tree as a document named exactly as given, into a file named after the cleaned name.
    The new file replaces an existing one only once it is complete, so a failed save leaves the
    earlier file as it was. */
PresetSaveResult savePresetToDirectory (juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                                        const juce::File& directory);

/** Writes the tree as a document named as given into exactly this file, replacing it only once the
    new file is complete. */
PresetSaveResult savePresetToFile (juce::AudioProcessorValueTreeState& tree, const juce::String& name, const juce::File& file);

/** Records the name in "last_preset.json" next to the preset folder; true when written. */
bool writeLastPresetRecord (const juce::String& name);

} // namespace ostrevane::orvenna::presets
