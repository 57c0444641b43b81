#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <string_view>

namespace ostrevane::orvenna::presets
{

/** One value a factory preset sets, in the parameter's own units (a Choice takes its label
    index, a Bool 0 or 1, a gain its linear factor). */
struct FactoryPresetValue
{
    std::string_view parameterId;
    float value;
};

/** A built-in preset: its name and the values it sets on top of the defaults. */
struct FactoryPreset
{
    std::string_view name;
    const FactoryPresetValue* values;
    std::size_t numValues;
};

/** Nine; the index of a factory preset is the program number the host sees. */
int getNumFactoryPresets();

/** The preset of this index, or null outside 0 to 8. */
const FactoryPreset* getFactoryPreset (int index);

/** The preset's name as framework text. */
juce::String getFactoryPresetName (const FactoryPreset& preset);

/** Resets every parameter to its default, then sets the preset's values. False, with nothing
    changed, for an index outside 0 to 8; false as well when the tree lacks a parameter. */
bool applyFactoryPreset (juce::AudioProcessorValueTreeState& tree, int index);

} // namespace ostrevane::orvenna::presets
