/*
 * Builds the Markdown tables the README carries, generated from the parameter definitions and the
 * preset document's bindings so they follow any change to either. The first table walks every
 * definition in host order; the second walks the top-level document keys, then the motion lane
 * keys, then one lane's members. Small helpers turn a definition into its unit, default and range
 * text, and cell escapes the pipes that would split a table cell.
 */
#include "tools/render/ParameterTable.h"

#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ParameterValueText.h"
#include "presets/PresetDocument.h"

namespace ostrevane::orvenna::render
{
namespace
{
using parameters::describeRange;
using parameters::ParameterDefinition;
using parameters::ParameterKind;
using parameters::ValueFormat;

// Choice and Bool return before the format switch; only Float reaches it, and Plain falls through
// to "plain number".
juce::String describeUnit (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case ParameterKind::Choice: return "choice";
        case ParameterKind::Bool: return "switch";
        case ParameterKind::Float: break;
    }
    switch (definition.format)
    {
        case ValueFormat::Decibels: return "dB";
        // These two note how the value is stored because the document holds the raw value, not the
        // displayed one.
        case ValueFormat::GainDecibels: return "dB (stored as a linear gain factor)";
        case ValueFormat::Hertz: return "Hz";
        case ValueFormat::Milliseconds: return "ms";
        case ValueFormat::Percent: return "% (stored as 0 to 1)";
        case ValueFormat::Plain: break;
    }
    return "plain number";
}

juce::String describeDefault (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        // A choice's default is shown by its label, looked up from its default index.
        case ParameterKind::Choice: return juce::String (definition.choices[static_cast<size_t> (definition.defaultChoiceIndex)]);
        // A switch's default is a float; 0.5 or more reads as on.
        case ParameterKind::Bool: return definition.defaultValue >= 0.5f ? "on" : "off";
        case ParameterKind::Float: break;
    }
    return parameters::formatParameterValue (definition.defaultValue, definition.format);
}

/** The range as the document stores it: numbers in the parameter's own units, choices as indices. */
juce::String describeStoredRange (const ParameterDefinition& definition)
{
    // The raw bounds come first, as a preset document stores them; choices add their labels, and
    // formatted units add the range as the plug-in shows it.
    const auto numbers = juce::String (definition.minValue) + " to " + juce::String (definition.maxValue);
    if (definition.kind == ParameterKind::Choice)
        return numbers + ": " + describeRange (definition);
    if (definition.format == ValueFormat::Plain)
        return numbers;
    return numbers + " (" + describeRange (definition) + ")";
}

const ParameterDefinition& definitionOf (parameters::ParameterIndex parameter)
{
    // Dereferences the lookup directly, relying on every parameter index having a definition.
    return *parameters::findParameterDefinition (parameters::idOf (parameter));
}

juce::String text (std::string_view view)
{
    // A string_view need not end in a null, so the pointer and length are passed together.
    return juce::String (view.data(), view.size());
}

/** Keeps a label such as "S&H" or "1/4T" from being read as Markdown. */
juce::String cell (const juce::String& text)
{
    return text.replace ("|", "\\|");
}
} // namespace

// Rows are numbered from 1 in host order.
juce::String makeParameterTableMarkdown()
{
    juce::String table;
    table << "| # | ID | Name | Range | Default | Unit |\n"
          << "|---|---|---|---|---|---|\n";
    int row = 1;
    for (const auto& definition : parameters::getParameterDefinitions())
        table << "| " << row++ << " | `" << definition.id << "` | " << cell (definition.name) << " | "
              << cell (describeRange (definition)) << " | " << cell (describeDefault (definition)) << " | "
              << describeUnit (definition) << " |\n";
    return table;
}

juce::String makePresetKeyTableMarkdown()
{
    juce::String table;
    table << "| Key | Parameter ID | Stored range | Unit |\n"
          << "|---|---|---|---|\n";
    for (const auto& binding : presets::presetFieldBindings)
    {
        const auto& definition = definitionOf (binding.parameter);
        table << "| `" << text (binding.documentKey) << "` | `" << definition.id << "` | "
              << cell (describeStoredRange (definition)) << " | "
              << (definition.kind == ParameterKind::Choice ? juce::String ("index") : describeUnit (definition)) << " |\n";
    }

    using parameters::LaneParameter;
    table << "\n| Lane key in `motion` | Parameter IDs |\n"
          << "|---|---|\n";
    // One row per motion lane; only the enabled ID is spelled out, and the other members are named
    // by their suffix.
    for (const auto& binding : presets::motionLaneBindings)
        table << "| `" << text (binding.laneKey) << "` | `"
              << definitionOf (parameters::laneParameter (binding.lane, LaneParameter::enabled)).id << "` and the lane's "
              << "`_rate`, `_depth`, `_shape` |\n";

    // Lane 0's definitions stand for the members of every lane in this table.
    const auto& rate = definitionOf (parameters::laneParameter (0, LaneParameter::rate));
    const auto& depth = definitionOf (parameters::laneParameter (0, LaneParameter::depth));
    const auto& shape = definitionOf (parameters::laneParameter (0, LaneParameter::shape));
    table << "\n| Lane member | Stored as | Default |\n"
          << "|---|---|---|\n"
          << "| `enabled` | true or false | "
          << describeDefault (definitionOf (parameters::laneParameter (0, LaneParameter::enabled))) << " |\n"
          << "| `rate` | " << cell (describeStoredRange (rate)) << " | " << cell (describeDefault (rate)) << " |\n"
          << "| `depth` | " << cell (describeStoredRange (depth)) << " | " << cell (describeDefault (depth)) << " |\n"
          << "| `shape` | " << cell (describeStoredRange (shape)) << " | " << cell (describeDefault (shape)) << " |\n";
    return table;
}

} // namespace ostrevane::orvenna::render
