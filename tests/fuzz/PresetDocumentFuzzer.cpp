// Fuzzes the preset reader: the document as the editor loads it (applyPresetJson) and as the
// preset list names it (readPresetDisplayName, from a real file).
//
// Invariants: a refused document leaves every parameter as it was and carries a message; an
// accepted one leaves every parameter in range and the engine-cycle parameters at their defaults;
// the display name is never empty, has no white space at either end, and is the document's
// trimmed name whenever the reader accepts the same text with a name that is not blank.

#include "FuzzSupport.h"

#include "parameters/ParameterDefinitions.h"
#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "presets/PresetLibrary.h"

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace params = ostrevane::orvenna::parameters;
namespace presets = ostrevane::orvenna::presets;
using namespace fuzzsupport;

namespace
{
// A factory preset with values away from the defaults, so a partial change shows.
constexpr int startingPreset = 6;

const juce::File& fuzzedPresetFile()
{
    static const juce::TemporaryFile file (".orvenna");
    return file.getFile();
}

void requireCycleParametersAtDefaults (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto* id : { "eng_cycle_en", "eng_cycle_mode", "eng_cycle_hold" })
    {
        const auto& definition = *params::findParameterDefinition (id);
        require (tree.getRawParameterValue (id)->load() == definition.defaultValue,
                 std::string ("an accepted document left ") + id + " away from its default");
    }
}

void checkReader (juce::AudioProcessorValueTreeState& tree, const juce::String& text)
{
    presets::applyFactoryPreset (tree, startingPreset);
    tree.getParameter ("eng_cycle_en")->setValueNotifyingHost (1.0f);
    const auto before = readAllValues (tree);

    const auto result = presets::applyPresetJson (tree, text);

    if (! result.success)
    {
        require (result.errorMessage.isNotEmpty(), "a refused document without a message");
        require (result.name.isEmpty(), "a refused document with a name");
        require (readAllValues (tree) == before, "a refused document changed parameters: " + result.errorMessage.toStdString());
        return;
    }

    require (result.errorMessage.isEmpty(), "an accepted document with an error message");
    requireValuesInRange (tree);
    requireCycleParametersAtDefaults (tree);
}

void checkDisplayName (juce::AudioProcessorValueTreeState& tree, const uint8_t* data, size_t size)
{
    const auto& file = fuzzedPresetFile();
    require (file.replaceWithData (data, size), "could not write the fuzzed preset file");

    const auto name = presets::readPresetDisplayName (file);
    require (name.isNotEmpty(), "an empty display name");
    require (name == name.trim(), "a display name with white space at an end");

    const auto loaded = presets::loadPresetFromFile (tree, file);

    if (loaded.success && loaded.name.trim().isNotEmpty())
        require (name == loaded.name.trim(), "the display name is not the document's trimmed name");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One processor, kept for the whole run like the framework (see FuzzSupport.cpp): its
    // construction costs more than a reading, and every reading starts from the same preset.
    static auto& processor = *new OrvennaAudioProcessor();

    checkReader (processor.parameterTree, juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size)));
    checkDisplayName (processor.parameterTree, data, size);
    return 0;
}
