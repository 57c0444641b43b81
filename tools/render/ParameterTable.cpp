#include "tools/render/ParameterTable.h"

#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ParameterValueText.h"

namespace ostrevane::orvenna::render
{
namespace
{
using parameters::ParameterDefinition;
using parameters::ParameterKind;
using parameters::ValueFormat;
using parameters::describeRange;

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
        case ParameterKind::Choice: return juce::String (definition.choices[static_cast<size_t> (definition.defaultChoiceIndex)]);
        case ParameterKind::Bool: return definition.defaultValue >= 0.5f ? "on" : "off";
        case ParameterKind::Float: break;
    }
    return parameters::formatParameterValue (definition.defaultValue, definition.format);
}

/** Keeps a label such as "S&H" or "1/4T" from being read as Markdown. */
juce::String cell (const juce::String& text)
{
    return text.replace ("|", "\\|");
}
} // namespace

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

} // namespace ostrevane::orvenna::render
