/*
 * Turns preset text into messages a user can act on. explainUnreadablePresetFile finds the first
 * reason a file cannot become a preset object, checking cheap limits before parsing;
 * findPresetWarnings lists, for a document that parses, the keys it does not know and the numbers
 * that will be clamped. Unknown keys get a suggestion from findNearestKey, and the known keys come
 * from the binding tables.
 */
#include "presets/PresetDiagnostics.h"

#include "parameters/ParameterFactory.h"
#include "presets/InputLimits.h"
#include "presets/PresetDocument.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrevane::orvenna::presets
{
namespace
{
const char* const laneFieldKeys[] { "enabled", "rate", "depth", "shape" };

juce::String toString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Keeps three rows of the distance table: previous is row i-1, current is row i being filled,
// beforePrevious is row i-2 for the swap case. "rtae" against "rate" gives 1, where insertions,
// deletions and changes alone would give 2.
int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> previous (static_cast<size_t> (b.length()) + 1), current (previous.size()), beforePrevious (previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = static_cast<int> (j);

    for (int i = 1; i <= a.length(); ++i)
    {
        current[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int substitution = previous[static_cast<size_t> (j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            auto& cell = current[static_cast<size_t> (j)];
            cell = std::min ({ previous[static_cast<size_t> (j)] + 1, current[static_cast<size_t> (j - 1)] + 1, substitution });
            // Two neighbours typed the wrong way round count as one slip.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cell = std::min (cell, beforePrevious[static_cast<size_t> (j - 2)] + 1);
        }
        // Copied before the swap, so on the next pass beforePrevious holds the row two back;
        // current then holds a stale row that is overwritten cell by cell.
        beforePrevious = previous;
        std::swap (previous, current);
    }
    return previous.back();
}

juce::String describeJsonError (const juce::String& description)
{
    // The reader describes an error as "LINE:COLUMN: error: MESSAGE".
    const auto line = description.upToFirstOccurrenceOf (":", false, false);
    const auto column = description.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (":", false, false);
    const auto message = description.fromFirstOccurrenceOf ("error: ", false, false);
    return "not valid JSON near line " + line + ", column " + column + " (" + message + ")";
}

juce::String describeLimitProblem (JsonLimitProblem problem)
{
    switch (problem)
    {
        case JsonLimitProblem::tooLarge:
            // Shown in whole kB: 256 * 1024 / 1024 gives "256 kB".
            return "larger than the limit of " + juce::String (maxDocumentBytes / 1024) + " kB for a preset file";
        case JsonLimitProblem::notUtf8: return "not UTF-8 text";
        case JsonLimitProblem::nestedTooDeep:
            return "objects and arrays nested more than " + juce::String (maxNestingDepth) + " levels deep";
        case JsonLimitProblem::numberTooLong: return "a number with more digits than a preset value can have";
        case JsonLimitProblem::none: break;
    }
    return {};
}

juce::String describeKind (const juce::var& value)
{
    if (value.isArray())
        return "an array";
    if (value.isString())
        return "a string";
    if (value.isBool())
        return "a boolean";
    return "a number";
}

void warnAboutUnknownKeys (const juce::var& object, const juce::StringArray& known, const juce::String& where,
                           juce::StringArray& warnings)
{
    auto* dynamicObject = object.getDynamicObject();
    // A value that is not an object gives no warnings.
    if (dynamicObject == nullptr)
        return;

    for (const auto& property : dynamicObject->getProperties())
    {
        const auto key = property.name.toString();
        if (known.contains (key))
            continue;

        // where follows the key directly, so it starts with a space or is empty at the top level:
        // unknown key "x" in "motion" ignored.
        auto warning = "unknown key " + quoted (key) + where + " ignored";
        if (const auto nearest = findNearestKey (key, known); nearest.isNotEmpty())
            warning << " (did you mean " << quoted (nearest) << "?)";
        warnings.add (warning);
    }
}

/** A warning when the number lies outside the parameter's range, which clamps it. */
void warnAboutClamping (const juce::var& value, parameters::ParameterIndex parameter, const juce::String& what,
                        juce::StringArray& warnings)
{
    const bool isNumber = value.isInt() || value.isInt64() || value.isDouble();
    // Strings, booleans and absent values are left alone; only numbers are range-checked.
    if (! isNumber)
        return;

    const auto& row = parameters::rowOf (parameter);
    const auto number = static_cast<double> (value);
    if (number >= row.range.minimum && number <= row.range.maximum)
        return;

    // With a range of 0 to 1, a value of 1.5 reports "clamped to 1"; the formatted form follows
    // only for a Float whose format is not Plain.
    const auto bound = number < row.range.minimum ? row.range.minimum : row.range.maximum;
    auto warning = "value " + value.toString() + " of " + what + " is outside " + juce::String (row.range.minimum) + " to "
                   + juce::String (row.range.maximum) + ": clamped to " + juce::String (bound);
    if (row.kind == parameters::ParameterKind::Float && row.format != parameters::ValueFormat::Plain)
        warning << " (" << parameters::formatParameterValue (bound, row.format) << ")";
    warnings.add (warning);
}

void warnAboutLane (const juce::var& lane, const MotionLaneBinding& binding, juce::StringArray& warnings)
{
    const auto laneKey = toString (binding.laneKey);
    warnAboutUnknownKeys (lane, juce::StringArray (laneFieldKeys, 4), " in motion lane " + quoted (laneKey), warnings);

    // "enabled" is a known lane field but is not range-checked; only these three are.
    const std::pair<const char*, parameters::LaneParameter> numbers[] { { "rate", parameters::LaneParameter::rate },
                                                                        { "depth", parameters::LaneParameter::depth },
                                                                        { "shape", parameters::LaneParameter::shape } };
    for (const auto& [key, which] : numbers)
        warnAboutClamping (lane[key], parameters::laneParameter (binding.lane, which), quoted ("motion." + laneKey + "." + key),
                           warnings);
}
} // namespace

juce::String findNearestKey (const juce::String& text, const juce::StringArray& candidates)
{
    juce::String nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    for (const auto& candidate : candidates)
        if (const int distance = editDistance (text.toLowerCase(), candidate.toLowerCase()); distance < nearestDistance)
        {
            nearest = candidate;
            nearestDistance = distance;
        }

    // A slip changes a character or two; beyond that, and for short keys beyond a third of them, it is another word.
    const int allowed = std::min (2, std::max (1, text.length() / 3));
    // A 4-character key allows 1, a 2-character key still 1, a key of 9 or more characters 2. With
    // no candidates the distance stays at the maximum and nothing is suggested.
    return nearestDistance <= allowed ? nearest : juce::String();
}

juce::String explainUnreadablePresetFile (const juce::File& file)
{
    // An empty result means no problem was found, so a missing file gets no explanation.
    if (! file.existsAsFile())
        return {};

    // Checked on the size before loading, so an oversized file is never read into memory.
    if (file.getSize() > maxDocumentBytes)
        return describeLimitProblem (JsonLimitProblem::tooLarge) + " (" + juce::String (file.getSize()) + " bytes)";

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return "the file cannot be read";

    const auto* data = static_cast<const char*> (bytes.getData());
    // Checked on the raw bytes, over their whole length, before fromUTF8 copies them, so a zero
    // byte does not hide what follows it.
    if (! isWellFormedUtf8 (data, bytes.getSize()))
        return describeLimitProblem (JsonLimitProblem::notUtf8);

    const auto text = juce::String::fromUTF8 (data, static_cast<int> (bytes.getSize()));
    if (const auto problem = findJsonLimitProblem (text); problem != JsonLimitProblem::none)
        return describeLimitProblem (problem);

    juce::var root;
    if (const auto parsed = juce::JSON::parse (text, root); parsed.failed())
        return describeJsonError (parsed.getErrorMessage());

    // Reached only after the parse succeeded, so whitespace-only text gets this message rather
    // than a description of its kind.
    if (text.trim().isEmpty())
        return "the file is empty";
    if (root.getDynamicObject() == nullptr)
        return "the document is " + describeKind (root) + ", not a JSON object";
    return {};
}

juce::StringArray findPresetWarnings (const juce::String& json)
{
    juce::StringArray warnings;
    // Text beyond the limits is not parsed, so it and text that is not an object give no warnings.
    const auto root = isJsonWithinLimits (json) ? juce::JSON::parse (json) : juce::var();
    if (root.getDynamicObject() == nullptr)
        return warnings;

    juce::StringArray topLevelKeys { "name", "motion" };
    for (const auto& binding : presetFieldBindings)
        topLevelKeys.add (toString (binding.documentKey));
    warnAboutUnknownKeys (root, topLevelKeys, {}, warnings);

    // Every bound field is checked in table order whether present or not; an absent field reads as
    // void and is passed over.
    for (const auto& binding : presetFieldBindings)
        warnAboutClamping (root[juce::Identifier (toString (binding.documentKey))], binding.parameter,
                           quoted (toString (binding.documentKey)), warnings);

    const auto& motion = root["motion"];
    juce::StringArray laneKeys;
    for (const auto& binding : motionLaneBindings)
        laneKeys.add (toString (binding.laneKey));
    warnAboutUnknownKeys (motion, laneKeys, " in \"motion\"", warnings);

    for (const auto& binding : motionLaneBindings)
        warnAboutLane (motion[juce::Identifier (toString (binding.laneKey))], binding, warnings);

    // Warnings come out in a fixed order: unknown top-level keys, clamped fields, unknown lane
    // keys, then each lane's fields.
    return warnings;
}

} // namespace ostrevane::orvenna::presets
