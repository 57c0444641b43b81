/*
 * Finds, checks and applies presets and parameter assignments for the renderer. lookUpPreset
 * resolves a name or file into a PresetSource with its warnings, or into an error. applyPreset
 * then loads that source into the parameter tree. parseAssignments and applyAssignments turn the
 * "ID=VALUE" texts into parameter values and set them.
 */
#include "tools/render/Configuration.h"

#include "presets/FactoryPresets.h"
#include "presets/ParameterWriting.h"
#include "presets/PresetDiagnostics.h"
#include "presets/PresetLibrary.h"

namespace ostrevane::orvenna::render
{
namespace
{
PresetLookup checkPresetFile (const juce::String& name, const juce::File& file)
{
    // A file that cannot be read gives an error and no source; one that loads may still carry
    // warnings, returned next to the source.
    if (const auto problem = presets::explainUnreadablePresetFile (file); problem.isNotEmpty())
        return { {}, {}, "cannot load preset " + file.getFullPathName() + ": " + problem };

    const auto warnings = presets::findPresetWarnings (file.loadFileAsString());
    // A factoryIndex of -1 marks a file preset, which is how applyPreset tells the two kinds
    // apart.
    return { { name, -1, file }, warnings, {} };
}
} // namespace

juce::StringArray getFactoryPresetNames()
{
    juce::StringArray names;
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        names.add (presets::getFactoryPresetName (*presets::getFactoryPreset (index)));
    return names;
}

PresetLookup lookUpPreset (const juce::String& nameOrFile, const juce::File& userPresetFolder)
{
    // Named presets, user or factory, come before a file of the same name.
    if (const auto entry = presets::findPreset (userPresetFolder, nameOrFile))
    {
        if (entry->isFactory)
            return { { nameOrFile, entry->factoryIndex, {} }, {}, {} };
        return checkPresetFile (nameOrFile, entry->file);
    }

    // Resolved against the process's current folder, not against a folder passed in.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    // A .orvenna name is checked even when the file is missing, so the error explains the file
    // rather than listing presets.
    if (nameOrFile.endsWithIgnoreCase (".orvenna") || file.existsAsFile())
        return checkPresetFile (nameOrFile, file);

    return { {},
             {},
             "unknown preset \"" + nameOrFile + "\": not a user preset in " + userPresetFolder.getFullPathName()
                 + ", not a factory preset (" + getFactoryPresetNames().joinIntoString (", ") + ") nor a .orvenna file" };
}

juce::String applyPreset (juce::AudioProcessorValueTreeState& tree, const PresetSource& preset)
{
    if (preset.factoryIndex >= 0)
        return presets::applyFactoryPreset (tree, preset.factoryIndex) ? juce::String()
                                                                       : "could not apply preset \"" + preset.name + "\"";

    const auto result = presets::loadPresetFromFile (tree, preset.file);
    return result.success ? juce::String() : "cannot load preset " + preset.file.getFullPathName() + ": " + result.errorMessage;
}

juce::String describePresetList (const juce::File& userPresetFolder)
{
    juce::String text;
    for (const auto& entry : presets::listPresets (userPresetFolder))
        text << entry.name.paddedRight (' ', 24) << "  "
             << (entry.isFactory ? juce::String ("factory") : "user     " + entry.file.getFullPathName()) << "\n";
    return text;
}

AssignmentsParseResult parseAssignments (const juce::StringArray& texts)
{
    AssignmentsParseResult result;
    for (const auto& text : texts)
    {
        const auto parsed = parseAssignment (text);
        // Stops at the first bad text and returns no assignments at all.
        if (! parsed.ok())
            return { {}, parsed.error };
        result.assignments.push_back (parsed.assignment);
    }
    return result;
}

void applyAssignments (juce::AudioProcessorValueTreeState& tree, const std::vector<ParameterAssignment>& assignments)
{
    // Applied in order, so a later assignment to the same parameter wins.
    for (const auto& assignment : assignments)
        presets::setParameterValue (tree, juce::String (assignment.definition->id), assignment.value);
}

} // namespace ostrevane::orvenna::render
