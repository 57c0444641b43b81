/*
 * Checks how values become text: formatParameterValue for each ValueFormat, and the text a created
 * host parameter shows. Also checks how text typed into a host field is read back in the
 * parameter's own units and clamped to its range.
 */
#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"

#include <gtest/gtest.h>

namespace
{
using namespace ostrevane::orvenna::parameters;

struct TextCase
{
    float value;
    ValueFormat format;
    const char* text;
};

class ValueTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (ValueTexts, FormatsAsTheHostShowsIt)
{
    const auto& c = GetParam();
    EXPECT_EQ (formatParameterValue (c.value, c.format), juce::String (c.text));
}

INSTANTIATE_TEST_SUITE_P (
    EveryFormat, ValueTexts,
    ::testing::Values (
        TextCase { 0.5f, ValueFormat::Plain, "0.50" }, TextCase { 2.0f, ValueFormat::Plain, "2.0" },
        TextCase { -1.0f, ValueFormat::Plain, "-1.0" }, TextCase { -6.0f, ValueFormat::Decibels, "-6.0 dB" },
        TextCase { 1.0f, ValueFormat::GainDecibels, "0.0 dB" }, TextCase { 0.001f, ValueFormat::GainDecibels, "-60.0 dB" },
        TextCase { 0.0630957f, ValueFormat::GainDecibels, "-24.0 dB" }, TextCase { 0.0f, ValueFormat::GainDecibels, "-100.0 dB" },
        TextCase { -1.0f, ValueFormat::GainDecibels, "-100.0 dB" }, TextCase { 1.0e-7f, ValueFormat::GainDecibels, "-100.0 dB" },
        TextCase { 1000.0f, ValueFormat::Hertz, "1000 Hz" }, TextCase { 50.0f, ValueFormat::Milliseconds, "50.0 ms" },
        TextCase { 0.7f, ValueFormat::Percent, "70%" }, TextCase { 0.995f, ValueFormat::Percent, "100%" },
        TextCase { 0.0f, ValueFormat::Percent, "0%" }, TextCase { 1.5f, static_cast<ValueFormat> (42), "1.5" }));

// Each call creates a new parameter and keeps it in a static vector, so the returned reference
// outlives the call; every parameter made stays alive until the test program ends.
juce::RangedAudioParameter& parameterFor (const std::string& id)
{
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> made;
    made.push_back (createJuceParameter (*findParameterDefinition (id)));
    return *made.back();
}

TEST (HostText, FloatParametersShowTheirFormatAndIgnoreTheLength)
{
    auto& level = parameterFor ("syn_level");
    // A length of 2 is passed, yet the full "-60.0 dB" must come back, so the length is ignored
    // for float parameters.
    EXPECT_EQ (level.getText (level.getDefaultValue(), 2), "-60.0 dB");

    auto& resonance = parameterFor ("syn_imp_res");
    EXPECT_EQ (resonance.getText (1.0f, 100), "100%");
}

struct TypedCase
{
    const char* id;
    const char* typed;
    float expected;
};

class TypedText : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P (TypedText, IsReadAsAPlainNumberInTheParametersUnits)
{
    const auto& c = GetParam();
    auto& parameter = parameterFor (c.id);
    // getValueForText returns a normalised value; convertFrom0to1 brings it back to plain units
    // for the comparison.
    const auto normalised = parameter.getValueForText (c.typed);
    EXPECT_NEAR (parameter.convertFrom0to1 (normalised), c.expected, 1.0e-5f);
}

// Typed numbers are taken in plain units and clamped, not refused. For body_gain, "6" is a linear
// factor above 3.98107 and clamps to it, and "-6" clamps to the minimum. For body_damp, "50"
// clamps to 1.0 rather than meaning 50%.
INSTANTIATE_TEST_SUITE_P (HostFields, TypedText,
                          ::testing::Values (TypedCase { "attack", "12 dB", 12.0f }, TypedCase { "body_gain", "6", 3.98107f },
                                             TypedCase { "body_gain", "-6", 0.0630957f },
                                             TypedCase { "output_gain", "0.5", 0.5f }, TypedCase { "body_damp", "50", 1.0f },
                                             TypedCase { "syn_imp_freq", "2500 Hz", 2500.0f }));

TEST (HostText, ChoicesAndSwitchesShowTheirLabels)
{
    auto& engine = parameterFor ("syn_engine");
    // Index 6, the last of the seven engines, shows its label "Click".
    EXPECT_EQ (engine.getText (engine.convertTo0to1 (6.0f), 0), "Click");

    auto& rate = parameterFor ("mot_spa_rate");
    // A freshly made rate parameter sits on its default index 5, labelled "1/8".
    EXPECT_EQ (rate.getCurrentValueAsText(), "1/8");
}
} // namespace
