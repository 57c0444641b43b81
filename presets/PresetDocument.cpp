/*
 * Turns a preset JSON document into parameter values and the tree's current values back into a
 * document. applyPresetJson parses the text only when it is within the input limits, then gathers
 * top-level numbers through presetFieldBindings and each motion lane's members through laneFields
 * into a pending list. Only when nothing fails does it reset every parameter and apply that list,
 * so a rejected document changes nothing. presetToJson walks the same bindings and the same
 * laneFields order to build the document, so the keys it writes are the keys reading accepts.
 */
#include "presets/PresetDocument.h"

#include "parameters/MotionLaneParameters.h"
#include "presets/InputLimits.h"
#include "presets/ParameterWriting.h"

#include <cmath>
#include <limits>
#include <vector>

namespace ostrevane::orvenna::presets
{
namespace
{
/** How a lane member's value is read from the document and written back. */
enum class LaneFieldKind
{
    // readLaneField stores true as 1.0 and false as 0.0; laneFieldValue writes any raw value of
    // 0.5 or above back as true.
    Switch, // a JSON boolean; on when the parameter is 0.5 or more
    Index,  // a JSON number; written rounded to a whole index
    Amount  // a JSON number; written as it is
};

struct LaneField
{
    const char* key;
    parameters::LaneParameter parameter;
    LaneFieldKind kind;
};

/** A lane object's members in reading and writing order, with the parameter each one drives. */
const std::array<LaneField, parameters::numLaneParameters> laneFields { {
    { "enabled", parameters::LaneParameter::enabled, LaneFieldKind::Switch },
    { "rate", parameters::LaneParameter::rate, LaneFieldKind::Index },
    { "depth", parameters::LaneParameter::depth, LaneFieldKind::Amount },
    { "shape", parameters::LaneParameter::shape, LaneFieldKind::Index },
} };

// A value found in the document but not yet set. Collecting every value before setting any lets a
// later error reject the whole document without touching the tree.
struct PendingValue
{
    parameters::ParameterIndex parameter;
    float value;
};

using PendingValues = std::vector<PendingValue>;

juce::String idText (parameters::ParameterIndex parameter)
{
    return juce::String (parameters::idOf (parameter));
}

bool isAbsent (const juce::var& value)
{
    // Looking up a missing member of a var gives a void var, so either state counts as the
    // document leaving the member out.
    return value.isVoid() || value.isUndefined();
}

// The framework counts arrays as objects too; a JSON object is the one holding a DynamicObject.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

/** A document number as a float; numbers beyond the float range end at its largest value
    (the parameter's range clamps them far lower anyway). */
float toFloat (const juce::var& number)
{
    // Converting a double outside float range to float is undefined behaviour, so 1e40 is first
    // clamped to about 3.4e38.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, static_cast<double> (number)));
}

juce::String expectedNumber (std::string_view key)
{
    return juce::String ("Expected numeric preset field: ") + juce::String (key.data(), key.size());
}

/** Empty when the field is usable; a value stays unset when the document leaves it out. */
juce::String readLaneField (const juce::var& lane, const LaneField& field, float& value)
{
    // For a Switch member, any JSON type other than a boolean is refused, numbers 0 and 1
    // included.
    const auto& member = lane[field.key];

    if (isAbsent (member))
        return {};

    if (field.kind == LaneFieldKind::Switch)
    {
        if (! member.isBool())
            return juce::String ("Expected boolean preset field: ") + field.key;

        value = static_cast<bool> (member) ? 1.0f : 0.0f;
        return {};
    }

    if (! isNumber (member))
        return expectedNumber (field.key);

    value = toFloat (member);
    return {};
}

juce::String collectCoreValues (const juce::var& root, PendingValues& pending)
{
    for (const auto& binding : presetFieldBindings)
    {
        const auto& member = root[juce::Identifier (juce::String (binding.documentKey.data(), binding.documentKey.size()))];

        // A left-out key pushes nothing, so its parameter keeps the default that the reset gives
        // it.
        if (isAbsent (member))
            continue;

        if (! isNumber (member))
            return expectedNumber (binding.documentKey);

        pending.push_back ({ binding.parameter, toFloat (member) });
    }

    return {};
}

juce::String collectLaneValues (const juce::var& lane, int laneIndex, PendingValues& pending)
{
    for (const auto& field : laneFields)
    {
        const auto parameter = parameters::laneParameter (laneIndex, field.parameter);
        // Each member of a present lane starts at its parameter's default, so a lane object that
        // leaves out "depth" still queues the default depth. A lane left out entirely queues
        // nothing.
        auto value = parameters::defaultOf (parameter);

        if (auto error = readLaneField (lane, field, value); error.isNotEmpty())
            return error;

        pending.push_back ({ parameter, value });
    }

    return {};
}

juce::String collectMotionValues (const juce::var& root, PendingValues& pending)
{
    const auto& motion = root["motion"];

    if (isAbsent (motion))
        return {};

    // Arrays and scalars have no DynamicObject, so "motion": [] is refused here.
    if (! isJsonObject (motion))
        return "Expected motion object";

    for (const auto& binding : motionLaneBindings)
    {
        const juce::String laneKey (binding.laneKey.data(), binding.laneKey.size());
        const auto& lane = motion[juce::Identifier (laneKey)];

        if (isAbsent (lane))
            continue;

        if (! isJsonObject (lane))
            return "Expected motion lane object: " + laneKey;

        if (auto error = collectLaneValues (lane, binding.lane, pending); error.isNotEmpty())
            return error;
    }

    return {};
}

// Stops at the first value that cannot be set; the values before it stay set.
bool applyPendingValues (juce::AudioProcessorValueTreeState& tree, const PendingValues& pending)
{
    for (const auto& [parameter, value] : pending)
        if (! setParameterValue (tree, idText (parameter), value))
            return false;

    return true;
}

PresetLoadResult failure (const juce::String& message)
{
    return { false, {}, message };
}

float rawValue (juce::AudioProcessorValueTreeState& tree, parameters::ParameterIndex parameter)
{
    const auto* value = tree.getRawParameterValue (idText (parameter));
    // An ID the tree does not know reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

juce::var laneFieldValue (float raw, LaneFieldKind kind)
{
    switch (kind)
    {
        case LaneFieldKind::Switch: return raw >= 0.5f;
        // A raw index of 2.6 is written as 3.
        case LaneFieldKind::Index: return static_cast<double> (std::round (raw));
        case LaneFieldKind::Amount: break;
    }

    return static_cast<double> (raw);
}
} // namespace

PresetLoadResult applyPresetJson (juce::AudioProcessorValueTreeState& tree, const juce::String& json)
{
    // Over-sized or over-nested text never reaches the parser; it reads as unparseable.
    const auto root = isJsonWithinLimits (json) ? juce::JSON::parse (json) : juce::var();

    // A parse error or text beyond the limits both leave root void, which fails this test, so they
    // share this message.
    if (! isJsonObject (root))
        return failure ("Preset JSON root must be an object");

    PendingValues pending;

    if (auto error = collectCoreValues (root, pending); error.isNotEmpty())
        return failure (error);

    if (auto error = collectMotionValues (root, pending); error.isNotEmpty())
        return failure (error);

    // The reset comes before the apply, so parameters the document leaves out go back to their
    // defaults instead of keeping the previous preset's values.
    if (! resetParametersToDefaults (tree) || ! applyPendingValues (tree, pending))
        return failure ("Failed to apply preset parameters");

    const auto& name = root["name"];
    // A missing or non-string name still loads, with an empty name.
    return { true, name.isString() ? name.toString() : juce::String(), {} };
}

juce::String presetToJson (juce::AudioProcessorValueTreeState& tree, const juce::String& name)
{
    auto* root = new juce::DynamicObject();
    // Wrapping each new DynamicObject in a var straight away gives it a reference-counted owner
    // that lives until the function returns.
    const juce::var document (root);
    root->setProperty ("name", name);

    for (const auto& binding : presetFieldBindings)
        root->setProperty (juce::String (binding.documentKey.data(), binding.documentKey.size()),
                           static_cast<double> (rawValue (tree, binding.parameter)));

    auto* motion = new juce::DynamicObject();
    const juce::var motionObject (motion);

    for (const auto& binding : motionLaneBindings)
    {
        auto* lane = new juce::DynamicObject();
        const juce::var laneObject (lane);

        for (const auto& field : laneFields)
            lane->setProperty (
                field.key,
                laneFieldValue (rawValue (tree, parameters::laneParameter (binding.lane, field.parameter)), field.kind));

        motion->setProperty (juce::String (binding.laneKey.data(), binding.laneKey.size()), laneObject);
    }

    root->setProperty ("motion", motionObject);
    // The true argument writes the document on one line, and 15 is the number of decimal places
    // for numbers.
    return juce::JSON::toString (document, true, 15);
}

} // namespace ostrevane::orvenna::presets
