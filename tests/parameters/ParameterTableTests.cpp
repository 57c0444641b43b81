/*
 * Checks the parameter table against a copy written out by hand. The expected rows are built from
 * the core rows, then nine motion lanes of four rows each, then the envelope rows and the added
 * rows. They are compared with the shipped table field by field, in table order. Further tests
 * check that the ids are distinct, that getParameterDefinitions returns one shared object, and
 * that appendMotionLaneDefinitions emits one lane's four rows. Others check that
 * createJuceParameter builds a framework parameter of the matching class, range and default for
 * each definition, and how choice indices are normalised.
 */
#include "parameters/MotionLaneParameters.h"
#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace ostrevane::orvenna::parameters;
using K = ParameterKind;
using F = ValueFormat;

// One expected table row. For Choice rows, minValue and maxValue are the first and last choice
// index and defaultValue is the default index, so syn_engine spans 0 to 6 over its seven labels.
struct ExpectedRow
{
    std::string id;
    std::string name;
    ParameterKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    ValueFormat format;
    std::vector<std::string> choices;
};

const std::vector<ExpectedRow>& expectedCoreRows()
{
    // A function-local static is built once, on the first call, and returned by reference;
    // expectedTable then copies it into its own vector before appending.
    static const std::vector<ExpectedRow> rows {
        { "attack", "Attack", K::Float, -15.0f, 15.0f, 0.0f, F::Decibels, {} },
        { "sustain", "Sustain", K::Float, -24.0f, 24.0f, 0.0f, F::Decibels, {} },
        { "body_gain", "Body Gain", K::Float, 0.0630957f, 3.98107f, 1.0f, F::GainDecibels, {} },
        { "body_tilt", "Body Tilt", K::Float, -12.0f, 12.0f, 0.0f, F::Decibels, {} },
        { "body_damp", "Damping", K::Float, 0.0f, 1.0f, 0.0f, F::Percent, {} },
        { "syn_engine",
          "Engine",
          K::Choice,
          0.0f,
          6.0f,
          0.0f,
          F::Plain,
          { "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click" } },
        { "eng_cycle_en", "Engine Cycle", K::Bool, 0.0f, 1.0f, 0.0f, F::Plain, {} },
        { "eng_cycle_mode", "Cycle Mode", K::Choice, 0.0f, 2.0f, 0.0f, F::Plain, { "Sequential", "Random", "Ping-Pong" } },
        { "eng_cycle_hold", "Cycle Hold", K::Choice, 0.0f, 3.0f, 0.0f, F::Plain, { "1", "2", "4", "8" } },
        { "syn_level", "Synth Level", K::Float, 0.001f, 3.98107f, 0.001f, F::GainDecibels, {} },
        { "syn_decay", "Synth Decay", K::Float, 0.1f, 1.0f, 0.5f, F::Plain, {} },
        { "syn_noise_dur", "Noise Duration", K::Float, 5.0f, 500.0f, 50.0f, F::Milliseconds, {} },
        { "syn_imp_freq", "Impulse Freq", K::Float, 100.0f, 10000.0f, 1000.0f, F::Hertz, {} },
        { "syn_imp_res", "Impulse Resonance", K::Float, 0.0f, 0.995f, 0.7f, F::Percent, {} },
        { "syn_fm_ratio", "FM Ratio", K::Float, 0.5f, 16.0f, 2.0f, F::Plain, {} },
        { "syn_fm_index", "FM Index", K::Float, 0.0f, 10.0f, 3.0f, F::Plain, {} },
        { "syn_ws_drive", "WS Drive", K::Float, 1.0f, 20.0f, 4.0f, F::Plain, {} },
        { "syn_ws_tone", "WS Tone", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "syn_add_bright", "Add Brightness", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "syn_add_inharm", "Add Inharmonicity", K::Float, 0.0f, 1.0f, 0.0f, F::Percent, {} },
        { "syn_air_freq", "Air Freq", K::Float, 100.0f, 8000.0f, 2000.0f, F::Hertz, {} },
        { "syn_air_bw", "Air Bandwidth", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "syn_click_pitch", "Click Pitch", K::Float, 50.0f, 500.0f, 150.0f, F::Hertz, {} },
        { "syn_click_sweep", "Click Sweep", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "dry_wet", "Dry/Wet", K::Float, 0.0f, 1.0f, 1.0f, F::Percent, {} },
        { "output_gain", "Output Gain", K::Float, 0.25118864f, 3.98107f, 1.0f, F::GainDecibels, {} },
    };
    return rows;
}

const std::vector<ExpectedRow>& expectedEnvelopeRows()
{
    static const std::vector<ExpectedRow> rows {
        { "env_sens", "Env Sensitivity", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "env_attack", "Env Attack", K::Float, 1.0f, 100.0f, 10.0f, F::Milliseconds, {} },
        { "env_release", "Env Release", K::Float, 10.0f, 500.0f, 100.0f, F::Milliseconds, {} },
    };
    return rows;
}

/** The parameters added since the first release: appended after all the others, so every host
    keeps the earlier parameters' order. */
const std::vector<ExpectedRow>& expectedAddedRows()
{
    static const std::vector<ExpectedRow> rows {
        { "trig_mode", "Trigger", K::Choice, 0.0f, 1.0f, 0.0f, F::Plain, { "Every Sample", "Once Per Hit" } },
        { "trig_sens", "Sensitivity", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} },
        { "mot_sync", "Motion Sync", K::Choice, 0.0f, 1.0f, 0.0f, F::Plain, { "Free", "Song" } },
    };
    return rows;
}

// Builds the full expected table in host order: 26 core rows, then four rows for each of the 9
// lanes (36), then 3 envelope rows and 3 added rows, 68 in all.
std::vector<ExpectedRow> expectedTable()
{
    auto rows = expectedCoreRows();
    // There are thirteen rate labels, so a lane's rate row runs from 0 to 12, and its default of 5
    // picks "1/8".
    const std::vector<std::string> rates { "4 bars", "2 bars", "1 bar", "1/2",   "1/4",  "1/8", "1/16",
                                           "1/32",   "1/4T",   "1/8T",  "1/16T", "1/4D", "1/8D" };
    const std::vector<std::string> shapes { "Sine", "Triangle", "Saw", "Square", "S&H" };
    const std::vector<std::pair<std::string, std::string>> lanes {
        { "mot_atk", "Attack" },         { "mot_sus", "Sustain" },       { "mot_bgain", "Body Gain" },
        { "mot_btilt", "Body Tilt" },    { "mot_bdamp", "Body Damp" },   { "mot_slevel", "Synth Level" },
        { "mot_sdecay", "Synth Decay" }, { "mot_spa", "Synth Param A" }, { "mot_spb", "Synth Param B" },
    };

    for (const auto& [id, name] : lanes)
    {
        // Each lane yields id_en, id_rate, id_depth and id_shape in that order. For example,
        // mot_atk gives mot_atk_en through mot_atk_shape, named "Attack Motion" through "Attack
        // Shape".
        rows.push_back ({ id + "_en", name + " Motion", K::Bool, 0.0f, 1.0f, 0.0f, F::Plain, {} });
        rows.push_back ({ id + "_rate", name + " Rate", K::Choice, 0.0f, 12.0f, 5.0f, F::Plain, rates });
        rows.push_back ({ id + "_depth", name + " Depth", K::Float, 0.0f, 1.0f, 0.5f, F::Percent, {} });
        rows.push_back ({ id + "_shape", name + " Shape", K::Choice, 0.0f, 4.0f, 0.0f, F::Plain, shapes });
    }

    for (const auto& row : expectedEnvelopeRows())
        rows.push_back (row);
    for (const auto& row : expectedAddedRows())
        rows.push_back (row);

    return rows;
}

TEST (ParameterTable, HoldsEveryParameterInHostOrder)
{
    const auto expected = expectedTable();
    const auto& table = getParameterDefinitions();
    // Both sizes are asserted before the loop, so the indexed reads below never run past either
    // vector.
    ASSERT_EQ (table.size(), 68u);
    ASSERT_EQ (expected.size(), 68u);

    for (size_t i = 0; i < table.size(); ++i)
    {
        // Labels each failure with the row's id, since an index alone would not say which
        // parameter moved.
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (table[i].id, expected[i].id);
        EXPECT_EQ (table[i].name, expected[i].name);
        EXPECT_EQ (table[i].kind, expected[i].kind);
        EXPECT_FLOAT_EQ (table[i].minValue, expected[i].minValue);
        EXPECT_FLOAT_EQ (table[i].maxValue, expected[i].maxValue);
        EXPECT_FLOAT_EQ (table[i].defaultValue, expected[i].defaultValue);
        EXPECT_EQ (table[i].format, expected[i].format);
        EXPECT_EQ (table[i].choices, expected[i].choices);
        // defaultChoiceIndex must equal the default value as an integer for Choice rows and 0 for
        // every other kind. For example, a lane rate row has default 5.0, so its index is 5.
        EXPECT_EQ (table[i].defaultChoiceIndex, table[i].kind == K::Choice ? static_cast<int> (expected[i].defaultValue) : 0);
    }
}

TEST (ParameterTable, IdsAreDistinctAndTheTableIsShared)
{
    std::set<std::string> ids;
    for (const auto& definition : getParameterDefinitions())
        ids.insert (definition.id);

    // Distinct ids lose nothing in the set, so its size stays at the table's 68.
    EXPECT_EQ (ids.size(), 68u);
    // The same address on two calls shows that the table is one shared instance and is not rebuilt
    // on each call.
    EXPECT_EQ (&getParameterDefinitions(), &getParameterDefinitions());
}

TEST (ParameterTable, LaneDefinitionsAreAppendedInOrder)
{
    std::vector<ParameterDefinition> table;
    // Appends to an empty vector with an arbitrary prefix and label, to test the lane builder on
    // its own, apart from the shipped table.
    appendMotionLaneDefinitions (table, "mot_x", "Thing");

    ASSERT_EQ (table.size(), 4u);
    EXPECT_EQ (table[0].id, "mot_x_en");
    EXPECT_EQ (table[1].name, "Thing Rate");
    // Index 5 is the same rate default that expectedTable uses for every lane.
    EXPECT_EQ (table[1].defaultChoiceIndex, 5);
    EXPECT_EQ (table[2].format, F::Percent);
    EXPECT_EQ (table[3].choices.size(), 5u);
}

TEST (ParameterFactory, UnknownKindThrows)
{
    auto definition = makeFloatDefinition ("x", "X", 0.0f, 0.0f, 1.0f, F::Plain);
    // Casts an arbitrary integer into the kind field; the test requires the factory to throw
    // std::logic_error instead of returning a parameter.
    definition.kind = static_cast<ParameterKind> (7);

    // The braces make the declaration a statement, so EXPECT_THROW can wrap it.
    EXPECT_THROW ({ auto p = createJuceParameter (definition); }, std::logic_error);
}

TEST (ParameterFactory, BuildsFrameworkParametersOfTheRightKind)
{
    const auto& table = getParameterDefinitions();

    for (const auto& definition : table)
    {
        SCOPED_TRACE (definition.id);
        const auto parameter = createJuceParameter (definition);
        EXPECT_EQ (parameter->getParameterID(), juce::String (definition.id));
        EXPECT_EQ (parameter->getName (100), juce::String (definition.name));
        // Round trip through the normalised range: the parameter's default, mapped back to plain
        // units, must equal the table's default.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), definition.defaultValue);

        switch (definition.kind)
        {
            case K::Float:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter.get()), nullptr);
                EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, definition.minValue);
                EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, definition.maxValue);
                // A skew of 1 means the host control maps linearly between minValue and maxValue.
                EXPECT_FLOAT_EQ (parameter->getNormalisableRange().skew, 1.0f);
                break;
            case K::Bool: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter.get()), nullptr); break;
            case K::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter.get());
                // A failed ASSERT returns from the whole test, so choice is never dereferenced as
                // null.
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices.size(), static_cast<int> (definition.choices.size()));
                EXPECT_EQ (choice->getIndex(), definition.defaultChoiceIndex);
                break;
            }
        }
    }
}

TEST (ParameterFactory, ChoiceNormalisedValueIsIndexOverLastIndex)
{
    const auto rate = createJuceParameter (*findParameterDefinition ("mot_atk_rate"));
    const auto shape = createJuceParameter (*findParameterDefinition ("mot_atk_shape"));

    // A choice's normalised value is its index divided by the last index. The rate row has 13
    // labels, so index 6 maps to 6/12 = 0.5; the shape row has 5, so index 3 maps to 3/4.
    EXPECT_FLOAT_EQ (rate->convertTo0to1 (6.0f), 6.0f / 12.0f);
    EXPECT_FLOAT_EQ (shape->convertTo0to1 (3.0f), 3.0f / 4.0f);
}
} // namespace
