/*
 * Turns each ParameterDefinition into a framework parameter and supplies the text each Float
 * parameter shows for its values. createParameterLayout walks the definition table in order and
 * hands the whole set to the value tree state.
 */
#include "parameters/ParameterFactory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ostrevane::orvenna::parameters
{

namespace
{
constexpr float silenceDecibels = -100.0f;

juce::String decibelText (float decibels)
{
    return juce::String (decibels, 1) + " dB";
}

// Gains of zero or below, and any gain under -100 dB, read as -100 dB. A gain of 0.5 gives about
// -6.0 dB; 0.000001 would be -120 and shows -100.
float gainToDecibels (float gain)
{
    if (gain <= 0.0f)
        return silenceDecibels;

    return std::max (20.0f * std::log10 (gain), silenceDecibels);
}
} // namespace

juce::String formatParameterValue (float value, ValueFormat format)
{
    switch (format)
    {
        // Values smaller than 1 in size get two decimals and others one, so 0.25 shows "0.25" and
        // 12.34 shows "12.3".
        case ValueFormat::Plain: return juce::String (value, std::abs (value) >= 1.0f ? 1 : 2);
        case ValueFormat::Decibels: return decibelText (value);
        case ValueFormat::GainDecibels: return decibelText (gainToDecibels (value));
        case ValueFormat::Hertz: return juce::String (value, 0) + " Hz";
        case ValueFormat::Milliseconds: return juce::String (value, 1) + " ms";
        // The fraction is scaled and rounded, so 0.456 gives 45.6, which rounds to "46%".
        case ValueFormat::Percent: return juce::String (std::round (value * 100.0f), 0) + "%";
    }

    return juce::String (value);
}

std::unique_ptr<juce::RangedAudioParameter> createJuceParameter (const ParameterDefinition& definition)
{
    // Every parameter carries version hint 1.
    const juce::ParameterID parameterId { definition.id, 1 };
    const juce::String name { definition.name };

    switch (definition.kind)
    {
        case ParameterKind::Float:
        {
            const auto format = definition.format;
            // The format is captured by value, so the text function does not depend on the
            // definition outliving it.
            auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [format] (float value, int) { return formatParameterValue (value, format); });

            // The range has an interval of 0 and a skew of 1, so it is continuous and linear.
            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, name, juce::NormalisableRange<float> (definition.minValue, definition.maxValue, 0.0f, 1.0f, false),
                definition.defaultValue, attributes);
        }
        case ParameterKind::Bool:
            // A default of 0.5 or more starts the switch on.
            return std::make_unique<juce::AudioParameterBool> (parameterId, name, definition.defaultValue >= 0.5f);
        case ParameterKind::Choice:
        {
            juce::StringArray labels;
            for (const auto& choice : definition.choices)
                labels.add (choice);

            return std::make_unique<juce::AudioParameterChoice> (parameterId, name, labels, definition.defaultChoiceIndex);
        }
    }

    // Reached only for a kind value outside the three enumerators.
    throw std::logic_error ("Unhandled parameter kind");
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto& table = getParameterDefinitions();

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (table.size());

    for (const auto& definition : table)
        parameters.push_back (createJuceParameter (definition));

    // The layout takes ownership of every parameter from the moved unique pointers, keeping table
    // order.
    return { parameters.begin(), parameters.end() };
}

} // namespace ostrevane::orvenna::parameters
