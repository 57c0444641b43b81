#include "tools/render/Configuration.h"

#include "presets/FactoryPresets.h"
#include "presets/ParameterWriting.h"
#include "presets/PresetLibrary.h"

namespace ostrevane::orvenna::render
{

int findFactoryPreset (const juce::String& name)
{
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        if (presets::getFactoryPresetName (*presets::getFactoryPreset (index)).equalsIgnoreCase (name.trim()))
            return index;
    return -1;
}

juce::StringArray getFactoryPresetNames()
{
    juce::StringArray names;
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        names.add (presets::getFactoryPresetName (*presets::getFactoryPreset (index)));
    return names;
}

juce::String applyPresetByNameOrFile (juce::AudioProcessorValueTreeState& tree, const juce::String& nameOrFile)
{
    const int factoryIndex = findFactoryPreset (nameOrFile);
    if (factoryIndex >= 0)
        return presets::applyFactoryPreset (tree, factoryIndex) ? juce::String() : "could not apply preset \"" + nameOrFile + "\"";

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    if (! nameOrFile.endsWithIgnoreCase (".orvenna") && ! file.existsAsFile())
        return "unknown preset \"" + nameOrFile + "\": not a factory preset (" + getFactoryPresetNames().joinIntoString (", ")
             + ") nor a .orvenna file";

    const auto result = presets::loadPresetFromFile (tree, file);
    return result.success ? juce::String() : "cannot load preset " + file.getFullPathName() + ": " + result.errorMessage;
}

AssignmentsParseResult parseAssignments (const juce::StringArray& texts)
{
    AssignmentsParseResult result;
    for (const auto& text : texts)
    {
        const auto parsed = parseAssignment (text);
        if (! parsed.ok())
            return { {}, parsed.error };
        result.assignments.push_back (parsed.assignment);
    }
    return result;
}

void applyAssignments (juce::AudioProcessorValueTreeState& tree, const std::vector<ParameterAssignment>& assignments)
{
    for (const auto& assignment : assignments)
        presets::setParameterValue (tree, juce::String (assignment.definition->id), assignment.value);
}

} // namespace ostrevane::orvenna::render
