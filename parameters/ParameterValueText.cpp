/*
 * Turns text typed for a parameter, such as a command-line "ID=VALUE", into a value in the
 * parameter's own units, or into a one-line error. parseAssignment splits the text at the first
 * '=' and looks up the definition. parseParameterValue then reads the value according to the
 * parameter's kind: a number with an optional unit suffix, a choice label or index, or an on/off
 * word. keepInRange accepts values inside the range, or values whose displayed text lies inside
 * the displayed range, and clamps them onto it. describeRange and the private wording helpers
 * build the error messages from the same display formatting.
 */
#include "parameters/ParameterValueText.h"

#include "parameters/ParameterFactory.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace ostrevane::orvenna::parameters
{
namespace
{

/** A unit a value text may carry, and how it turns into the parameter's own units. */
struct UnitSuffix
{
    ValueFormat format;
    const char* suffix;
    // Maps a number given in the suffix's unit to the value the parameter stores.
    float (*toOwnUnits) (float);
};

float unchanged (float x)
{
    return x;
}
float thousandfold (float x)
{
    return x * 1000.0f;
}
float fromPercent (float x)
{
    return x / 100.0f;
}
float decibelsToLinear (float x)
{
    return std::pow (10.0f, x / 20.0f);
}

// A suffix is looked up only among entries of the parameter's own format, so "dB" means decibels
// on a Decibels parameter and a gain factor on a GainDecibels one: "-6 dB" on a gain gives
// 10^(-6/20), about 0.501.
constexpr UnitSuffix unitSuffixes[] {
    { ValueFormat::Decibels, "dB", unchanged },     { ValueFormat::GainDecibels, "dB", decibelsToLinear },
    { ValueFormat::Hertz, "Hz", unchanged },        { ValueFormat::Hertz, "kHz", thousandfold },
    { ValueFormat::Milliseconds, "ms", unchanged }, { ValueFormat::Milliseconds, "s", thousandfold },
    { ValueFormat::Percent, "%", fromPercent },
};

/** A finite number at the start of the text, and the trimmed rest. */
struct LeadingNumber
{
    float value = 0.0f;
    juce::String rest;
};

// strtod also parses "inf" and "nan", which the finiteness check refuses; text without a leading
// number gives nothing.
std::optional<LeadingNumber> readLeadingNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const char* begin = utf8.c_str();
    char* end = nullptr;
    const double number = std::strtod (begin, &end);
    if (end == begin || ! std::isfinite (number))
        return std::nullopt;
    return LeadingNumber { static_cast<float> (number), juce::String (end).trim() };
}

std::optional<float> readFloatValue (const ParameterDefinition& definition, const juce::String& text)
{
    const auto number = readLeadingNumber (text);
    if (! number)
        return std::nullopt;
    // A bare number is already in the parameter's own units: "70" on a Percent parameter stays 70,
    // while "70%" becomes 0.7.
    if (number->rest.isEmpty())
        return number->value;

    // Example: "2 kHz" on a Hertz parameter leaves the rest "kHz" and gives 2000. A suffix not
    // listed for the format, including any suffix on a Plain parameter, is refused.
    for (const auto& unit : unitSuffixes)
        if (unit.format == definition.format && number->rest.equalsIgnoreCase (unit.suffix))
            return unit.toOwnUnits (number->value);
    return std::nullopt;
}

std::optional<float> readChoiceValue (const ParameterDefinition& definition, const juce::String& text)
{
    const auto wanted = text.trim();
    // Labels win over indices: for cycle hold, "2" matches the label "2" and gives index 1.
    for (size_t i = 0; i < definition.choices.size(); ++i)
        if (wanted.equalsIgnoreCase (juce::String (definition.choices[i])))
            return static_cast<float> (i);

    // Only plain digits count as an index, so a sign or a fraction is refused here; an index past
    // the last label is left for keepInRange to refuse.
    if (wanted.containsOnly ("0123456789") && wanted.isNotEmpty())
        return static_cast<float> (wanted.getIntValue());
    return std::nullopt;
}

std::optional<float> readBoolValue (const juce::String& text)
{
    // The word must match whole after trimming and lowering case, so "onn" or "2" is refused.
    const auto wanted = text.trim().toLowerCase();
    for (const char* on : { "on", "true", "yes", "1" })
        if (wanted == on)
            return 1.0f;
    for (const char* off : { "off", "false", "no", "0" })
        if (wanted == off)
            return 0.0f;
    return std::nullopt;
}

std::optional<float> readValue (const ParameterDefinition& definition, const juce::String& text)
{
    switch (definition.kind)
    {
        case ParameterKind::Float: return readFloatValue (definition, text);
        case ParameterKind::Choice: return readChoiceValue (definition, text);
        case ParameterKind::Bool: return readBoolValue (text);
    }
    // Reached only for a kind outside the three cases.
    return std::nullopt;
}

/** What the parameter's display shows for a value, read back in the parameter's own units. */
std::optional<float> displayedValue (const ParameterDefinition& definition, float value)
{
    return readFloatValue (definition, formatParameterValue (value, definition.format));
}

/** True when the display would show the value within the range it shows: a knob at its top may
    read "100%" or "+12.0 dB" while the stored bound is a hair below that text. */
bool isShownInRange (const ParameterDefinition& definition, float value)
{
    // Choices and switches have no displayed form to compare, so only the exact range applies to
    // them.
    if (definition.kind != ParameterKind::Float)
        return false;

    const auto shown = displayedValue (definition, value);
    const auto shownMinimum = displayedValue (definition, definition.minValue);
    const auto shownMaximum = displayedValue (definition, definition.maxValue);
    return shown && shownMinimum && shownMaximum && *shown >= *shownMinimum && *shown <= *shownMaximum;
}

/** Values in the range, and values the display shows within the range it shows, are pulled onto
    the range; others are refused. */
std::optional<float> keepInRange (const ParameterDefinition& definition, float value)
{
    // The tolerance scales with the range's width and is never below 1e-5: for 10 to 500 ms it is
    // about 0.0049, so 500.004 ms still clamps to 500.
    const float tolerance = 1.0e-5f * std::max (1.0f, std::abs (definition.maxValue - definition.minValue));
    const bool inRange = value >= definition.minValue - tolerance && value <= definition.maxValue + tolerance;
    if (! inRange && ! isShownInRange (definition, value))
        return std::nullopt;
    // Clamping puts an accepted value exactly on a bound.
    return juce::jlimit (definition.minValue, definition.maxValue, value);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

/** Gains are typed either in dB or as the linear factor they are stored as. */
juce::String gainNote (const ParameterDefinition& definition)
{
    return definition.format == ValueFormat::GainDecibels ? " (a plain number is a linear factor)" : "";
}

juce::String whatItAccepts (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case ParameterKind::Choice: return "one of " + describeRange (definition);
        case ParameterKind::Bool: return "on or off";
        case ParameterKind::Float: break;
    }
    return "a number from " + describeRange (definition) + gainNote (definition);
}
} // namespace

juce::String describeRange (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case ParameterKind::Choice:
        {
            juce::StringArray labels;
            for (const auto& label : definition.choices)
                labels.add (label);
            return labels.joinIntoString (", ");
        }
        case ParameterKind::Bool: return "off, on";
        case ParameterKind::Float: break;
    }
    return parameters::formatParameterValue (definition.minValue, definition.format) + " to "
           + parameters::formatParameterValue (definition.maxValue, definition.format);
}

AssignmentParseResult parseParameterValue (const ParameterDefinition& definition, const juce::String& valueText)
{
    const juce::String id (definition.id);
    const auto value = readValue (definition, valueText);
    if (! value)
        return { {}, "cannot read " + quoted (valueText) + " as a value of " + id + ": expected " + whatItAccepts (definition) };

    const auto inRange = keepInRange (definition, *value);
    if (! inRange)
        return { {},
                 "value " + quoted (valueText) + " of " + id + " is outside its range, " + describeRange (definition)
                     + gainNote (definition) };

    // The result keeps the definition's pointer, so the definition must outlive the result.
    return { { &definition, *inRange }, {} };
}

AssignmentParseResult parseAssignment (const juce::String& text)
{
    const int equals = text.indexOfChar ('=');
    // indexOfChar gives -1 when there is no '=' and 0 when the text starts with one, and both are
    // refused. Everything after the first '=' is the value text.
    if (equals <= 0)
        return { {}, "--set expects ID=VALUE, got " + quoted (text) };

    const auto id = text.substring (0, equals).trim();
    const auto* definition = parameters::findParameterDefinition (id.toStdString());
    if (definition == nullptr)
        return { {}, "unknown parameter ID " + quoted (id) + " (orvenna-render --list-parameters lists them)" };

    return parseParameterValue (*definition, text.substring (equals + 1));
}

} // namespace ostrevane::orvenna::parameters
