#include "plugin/PluginProcessor.h"

#include "parameters/ParameterDefinitions.h"
#include "presets/FactoryPresets.h"
#include "presets/InputLimits.h"

#include <algorithm>

// Programs, the host state blob and the name of the current preset.

namespace presets = ostrevane::orvenna::presets;

namespace
{
const juce::Identifier presetNameProperty { "currentPresetName" };
const juce::Identifier parameterChildType { "PARAM" };
const juce::Identifier parameterIdProperty { "id" };
const juce::Identifier parameterValueProperty { "value" };

bool hasParameterChild (const juce::ValueTree& state, const juce::String& parameterId)
{
    for (const auto& child : state)
        if (child.hasType (parameterChildType) && child.hasProperty (parameterValueProperty)
            && child.getProperty (parameterIdProperty).toString() == parameterId)
            return true;

    return false;
}

/** The framework's binary wrapping of XML (magic number, text length, text), read here rather
    than by the framework so the text can be checked before the XML parser sees it. Nothing when
    the blob is too short, lacks the magic number or gives a length of 0 or with the top bit set. */
juce::String readStateText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (textLength <= 0)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + headerBytes,
                                   juce::jmin (sizeInBytes - headerBytes, textLength));
}

/** How many times `child` holds `property`: XML that gives an attribute twice makes a tree that
    holds it twice, of which only the first is read. */
int countOf (const juce::ValueTree& child, const juce::Identifier& property)
{
    int count = 0;
    for (int i = 0; i < child.getNumProperties(); ++i)
        count += child.getPropertyName (i) == property ? 1 : 0;
    return count;
}

/** Keeps each parameter's value once (the first, the one the parameter takes) and in the
    parameter's range, so that the state kept is the one in force: a restored state then saves as
    it was restored. */
void keepValuesInForce (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        if (! child.hasType (parameterChildType))
            continue;

        const auto* parameter = parameters.getParameter (child.getProperty (parameterIdProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (parameterValueProperty))
            continue;

        const auto value = child.getProperty (parameterValueProperty);
        const auto asFloat = static_cast<float> (static_cast<double> (value));
        const auto legal = parameter->getNormalisableRange().snapToLegalValue (asFloat);
        const bool outOfRange = legal != asFloat;
        if (! outOfRange && countOf (child, parameterValueProperty) == 1)
            continue;

        while (child.hasProperty (parameterValueProperty))
            child.removeProperty (parameterValueProperty, nullptr);
        child.setProperty (parameterValueProperty, outOfRange ? juce::var (static_cast<double> (legal)) : value, nullptr);
    }
}

int programIndexForName (const juce::String& name)
{
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        if (presets::getFactoryPresetName (*presets::getFactoryPreset (index)) == name)
            return index;

    return 0;
}
} // namespace

bool ostrevane::orvenna::plugin::stateIsComplete (const juce::ValueTree& state)
{
    const auto& definitions = ostrevane::orvenna::parameters::getParameterDefinitions();
    const auto required =
        definitions.begin() + ostrevane::orvenna::parameters::indexOf (ostrevane::orvenna::parameters::firstAddedParameter);

    return std::all_of (definitions.begin(), required,
                        [&state] (const auto& definition) { return hasParameterChild (state, juce::String (definition.id)); });
}

void ostrevane::orvenna::plugin::addDefaultsForMissingParameters (juce::ValueTree& state)
{
    for (const auto& definition : ostrevane::orvenna::parameters::getParameterDefinitions())
    {
        const juce::String id (definition.id);
        if (hasParameterChild (state, id))
            continue;

        juce::ValueTree child (parameterChildType);
        child.setProperty (parameterIdProperty, id, nullptr);
        child.setProperty (parameterValueProperty, definition.defaultValue, nullptr);
        state.appendChild (child, nullptr);
    }
}

int OrvennaAudioProcessor::getNumPrograms()
{
    return presets::getNumFactoryPresets();
}

int OrvennaAudioProcessor::getCurrentProgram()
{
    return getCurrentProgramIndex();
}

void OrvennaAudioProcessor::setCurrentProgram (int index)
{
    if (presets::applyFactoryPreset (parameterTree, index))
    {
        setPresetBookkeeping (presets::getFactoryPresetName (*presets::getFactoryPreset (index)), index);
        hostValueSync.programApplied();
    }
}

const juce::String OrvennaAudioProcessor::getProgramName (int index)
{
    const auto* preset = presets::getFactoryPreset (index);
    return preset != nullptr ? presets::getFactoryPresetName (*preset) : juce::String();
}

void OrvennaAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void OrvennaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterTree.copyState();
    state.setProperty (presetNameProperty, getCurrentPresetName(), nullptr);
    state.appendChild (comparisonState(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvennaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host hands back whatever its project file holds: anything but a complete state of ours
    // is ignored as a whole, and text the XML parser could choke on never reaches it.
    const auto text = readStateText (data, sizeInBytes);

    if (! presets::isXmlWithinLimits (text))
        return;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (parameterTree.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (! ostrevane::orvenna::plugin::stateIsComplete (state))
        return;

    ostrevane::orvenna::plugin::addDefaultsForMissingParameters (state);
    keepValuesInForce (state, parameterTree);
    takeComparisonFrom (state);

    parameterTree.replaceState (state);
    setCurrentPresetName (state.getProperty (presetNameProperty, getCurrentPresetName()).toString());
    hostValueSync.stateRestored();
}

juce::String OrvennaAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetBookkeepingLock);
    return currentPresetName;
}

int OrvennaAudioProcessor::getCurrentProgramIndex() const
{
    const juce::ScopedLock lock (presetBookkeepingLock);
    return currentProgramIndex;
}

void OrvennaAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto newName = trimmed.isEmpty() ? juce::String ("Untitled") : trimmed;
    setPresetBookkeeping (newName, programIndexForName (newName));
}

void OrvennaAudioProcessor::setPresetBookkeeping (const juce::String& name, int programIndex)
{
    // Both change together, so no reader ever sees a name with another preset's program.
    const juce::ScopedLock lock (presetBookkeepingLock);
    currentPresetName = name;
    currentProgramIndex = programIndex;
}
