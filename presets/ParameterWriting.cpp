/*
 * Writes values in each parameter's own units into the tree, one at a time or for the whole
 * definition table, through the host-notifying setter.
 */
#include "presets/ParameterWriting.h"

#include "parameters/ParameterDefinitions.h"

namespace ostrevane::orvenna::presets
{

bool setParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float value)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return false;

    // The setter takes the normalized form, which convertTo0to1 derives from the value in units.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

bool resetParametersToDefaults (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& definition : parameters::getParameterDefinitions())
        if (! setParameterValue (tree, juce::String (definition.id), definition.defaultValue))
            return false;

    return true;
}

} // namespace ostrevane::orvenna::presets
