/*
 * Tests the table of nine factory presets. Each case checks a preset's name, value count, sample
 * values and enabled motion lanes, after applying it over a processor that
 * setEveryParameterAwayFromDefault has prepared. Because of that preparation, the check that
 * unlisted parameters sit at their defaults passes only if applying a preset resets them. Further
 * tests check that applying is idempotent whatever preset came before, and that indices out of
 * range are refused without changing any value. Others check that every stored value names an
 * existing parameter inside its range, and that a tree lacking a parameter makes applying fail.
 */
#include "PresetTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
using namespace presettest;
namespace presets = ostrevane::orvenna::presets;

// Linear output gain shared by presets 1, 2, 4 and 8.
constexpr float trim = 1.412538f; // +3 dB

// numValues is the stored entry count. spotValues is a sample of expected values. enabledLanes is
// the exact set of lanes whose switch must be on after applying.
struct FactoryCase
{
    int index;
    const char* name;
    std::size_t numValues;
    std::vector<std::pair<const char*, float>> spotValues;
    std::vector<const char*> enabledLanes;
};

class FactoryPresets : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P (FactoryPresets, ApplyTheirValuesOverTheDefaults)
{
    const auto& c = GetParam();
    const auto* preset = presets::getFactoryPreset (c.index);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (presets::getFactoryPresetName (*preset), c.name);
    EXPECT_EQ (preset->numValues, c.numValues);

    OrvennaAudioProcessor processor;
    setEveryParameterAwayFromDefault (processor.parameterTree);
    // applyFactoryPreset reports success as a bool, and the test stops here if it fails.
    ASSERT_TRUE (presets::applyFactoryPreset (processor.parameterTree, c.index));

    for (const auto& [id, expected] : c.spotValues)
        EXPECT_NEAR (valueOf (processor.parameterTree, id), expected, 2.0e-6f * std::max (1.0f, std::abs (expected))) << id;

    // Every listed value lands as stored, every other parameter at its default.
    std::set<std::string> listed;
    for (std::size_t i = 0; i < preset->numValues; ++i)
    {
        const std::string id (preset->values[i].parameterId);
        // insert returns false in .second when the id is already present, which catches a
        // parameter listed twice.
        EXPECT_TRUE (listed.insert (id).second) << "listed twice: " << id;
        EXPECT_NEAR (valueOf (processor.parameterTree, id), preset->values[i].value, toleranceFor (id)) << id;
    }

    for (const auto& definition : params::getParameterDefinitions())
        if (listed.count (definition.id) == 0)
            expectAtDefault (processor.parameterTree, definition.id);

    std::set<std::string> enabledLanes;
    // A lane counts as enabled when its switch value is at least 0.5, the same threshold the
    // snapshot uses.
    for (const auto& lane : params::motionLanes)
        if (valueOf (processor.parameterTree, std::string (lane.id) + params::laneEnabledSuffix) >= 0.5f)
            enabledLanes.insert (lane.id);
    EXPECT_EQ (enabledLanes, std::set<std::string> (c.enabledLanes.begin(), c.enabledLanes.end()));

    // Only preset 7 turns the engine cycler on; every other preset must leave it off.
    EXPECT_EQ (valueOf (processor.parameterTree, "eng_cycle_en") >= 0.5f, c.index == 7);
}

TEST_P (FactoryPresets, GiveTheSameValuesWhenAppliedTwiceWhateverCameBefore)
{
    // before runs over all nine presets, including the one under test. Applying twice after any of
    // them must give exactly the values of a single apply on a fresh processor.
    for (int before = 0; before < presets::getNumFactoryPresets(); ++before)
    {
        OrvennaAudioProcessor once;
        ASSERT_TRUE (presets::applyFactoryPreset (once.parameterTree, GetParam().index));

        OrvennaAudioProcessor twice;
        ASSERT_TRUE (presets::applyFactoryPreset (twice.parameterTree, before));
        ASSERT_TRUE (presets::applyFactoryPreset (twice.parameterTree, GetParam().index));
        ASSERT_TRUE (presets::applyFactoryPreset (twice.parameterTree, GetParam().index));

        EXPECT_EQ (readAllValues (twice.parameterTree), readAllValues (once.parameterTree)) << "after preset " << before;
    }
}

// Cases are indexed 0 to 8. The name generator strips spaces, for example "Punchy Drums" becomes
// "PunchyDrums", because gtest parameter names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Table, FactoryPresets,
    ::testing::Values (FactoryCase { 0, "Init", 0, { { "syn_level", 0.001f }, { "output_gain", 1.0f } }, {} },
                       FactoryCase { 1,
                                     "Punchy Drums",
                                     14,
                                     { { "attack", 6.0f },
                                       { "sustain", -6.0f },
                                       { "syn_engine", 1.0f },
                                       { "syn_level", 0.125893f },
                                       { "syn_imp_freq", 2000.0f },
                                       { "env_release", 80.0f },
                                       { "output_gain", trim },
                                       { "body_gain", 1.0f } },
                                     {} },
                       FactoryCase { 2,
                                     "Snap Gate",
                                     18,
                                     { { "attack", 12.0f },
                                       { "sustain", -20.0f },
                                       { "body_gain", 0.794328f },
                                       { "env_attack", 1.5f },
                                       { "mot_atk_rate", 7.0f },
                                       { "mot_atk_depth", 0.55f },
                                       { "mot_sus_shape", 3.0f },
                                       { "output_gain", trim } },
                                     { "mot_atk", "mot_sus" } },
                       FactoryCase { 3,
                                     "Soft Lift",
                                     27,
                                     { { "attack", -2.5f },
                                       { "body_gain", 0.891251f },
                                       { "syn_engine", 5.0f },
                                       { "syn_level", 0.0316228f },
                                       { "syn_air_freq", 6200.0f },
                                       { "dry_wet", 0.42f },
                                       { "mot_bdamp_rate", 11.0f },
                                       { "mot_btilt_shape", 1.0f } },
                                     { "mot_sus", "mot_btilt", "mot_bdamp" } },
                       FactoryCase { 4,
                                     "Click Trace",
                                     26,
                                     { { "sustain", -18.0f },
                                       { "syn_engine", 6.0f },
                                       { "syn_level", 0.223872f },
                                       { "syn_click_pitch", 420.0f },
                                       { "syn_click_sweep", 0.92f },
                                       { "mot_slevel_rate", 10.0f },
                                       { "mot_spb_shape", 1.0f },
                                       { "output_gain", trim } },
                                     { "mot_slevel", "mot_spa", "mot_spb" } },
                       FactoryCase { 5,
                                     "FM Knock",
                                     31,
                                     { { "body_gain", 1.188502f },
                                       { "syn_engine", 2.0f },
                                       { "syn_level", 0.281838f },
                                       { "syn_fm_ratio", 0.75f },
                                       { "syn_fm_index", 7.5f },
                                       { "env_release", 165.0f },
                                       { "mot_spb_rate", 12.0f },
                                       { "mot_sdecay_depth", 0.45f } },
                                     { "mot_bgain", "mot_sdecay", "mot_spa", "mot_spb" } },
                       FactoryCase { 6,
                                     "Dust Machine",
                                     30,
                                     { { "body_gain", 0.707946f },
                                       { "body_tilt", -8.0f },
                                       { "body_damp", 0.82f },
                                       { "syn_level", 0.251189f },
                                       { "syn_noise_dur", 180.0f },
                                       { "mot_btilt_rate", 1.0f },
                                       { "mot_spa_shape", 4.0f },
                                       { "mot_slevel_depth", 0.4f } },
                                     { "mot_bdamp", "mot_btilt", "mot_slevel", "mot_spa" } },
                       FactoryCase { 7,
                                     "Cycle Sketch",
                                     48,
                                     { { "eng_cycle_en", 1.0f },
                                       { "eng_cycle_mode", 2.0f },
                                       { "eng_cycle_hold", 1.0f },
                                       { "syn_level", 0.354813f },
                                       { "syn_ws_drive", 12.0f },
                                       { "syn_add_inharm", 0.58f },
                                       { "mot_spb_shape", 4.0f },
                                       { "env_attack", 2.5f } },
                                     { "mot_atk", "mot_slevel", "mot_sdecay", "mot_spa", "mot_spb" } },
                       FactoryCase { 8,
                                     "Evolving Texture",
                                     29,
                                     { { "attack", 3.0f },
                                       { "body_damp", 0.4f },
                                       { "syn_air_bw", 0.6f },
                                       { "syn_level", 0.251189f },
                                       { "env_release", 150.0f },
                                       { "mot_btilt_rate", 2.0f },
                                       { "mot_sus_shape", 1.0f },
                                       { "output_gain", trim } },
                                     { "mot_atk", "mot_sus", "mot_btilt", "mot_spa" } }),
    [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters (" ").toStdString(); });

TEST (FactoryPresetTable, HasNinePresetsAndRefusesOtherIndices)
{
    EXPECT_EQ (presets::getNumFactoryPresets(), 9);

    // Covers a negative index, the first index past the end (9), and an index far past the end.
    for (const auto index : { -1, 9, 1000 })
    {
        EXPECT_EQ (presets::getFactoryPreset (index), nullptr) << index;

        OrvennaAudioProcessor processor;
        setEveryParameterAwayFromDefault (processor.parameterTree);
        const auto before = readAllValues (processor.parameterTree);

        // A refused index must return false and leave every parameter exactly as it was.
        EXPECT_FALSE (presets::applyFactoryPreset (processor.parameterTree, index)) << index;
        EXPECT_EQ (readAllValues (processor.parameterTree), before) << index;
    }
}

TEST (FactoryPresetTable, EveryListedParameterExistsAndLiesInItsRange)
{
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
    {
        const auto& preset = *presets::getFactoryPreset (index);

        for (std::size_t i = 0; i < preset.numValues; ++i)
        {
            // findParameterDefinition returns null for an unknown id, which would mean the preset
            // names a parameter that does not exist.
            const auto* definition = params::findParameterDefinition (std::string (preset.values[i].parameterId));
            ASSERT_NE (definition, nullptr) << preset.name << ": " << preset.values[i].parameterId;
            EXPECT_GE (preset.values[i].value, definition->minValue) << definition->id;
            EXPECT_LE (preset.values[i].value, definition->maxValue) << definition->id;
        }
    }
}

TEST (FactoryPresetTable, MissingParameterMakesApplyingFail)
{
    ProcessorMissingParameter processor ("mot_spb_shape");
    // Preset 0 lists no values, so this failure can come only from resetting unlisted parameters
    // to their defaults, which needs mot_spb_shape.
    EXPECT_FALSE (presets::applyFactoryPreset (processor.tree, 0));
}

} // namespace
