/*
 * Exercises the JSON preset document: presetToJson writes a processor's parameter tree, and
 * applyPresetJson reads a document back into a tree and returns success, the name and an error
 * message. The tables at the top fix the document keys and lane keys that the binding tables must
 * hold, row by row and in order. Most tests first move every parameter away from its default, so
 * any field the document leaves out shows up as a reset to default rather than a kept value. The
 * parameterised suites cover how each parameter's range clamps and snaps numbers, and which
 * malformed documents fail with which message while leaving the tree untouched.
 */
#include "PresetTestSupport.h"

#include "parameters/MotionLaneParameters.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
using namespace presettest;
namespace presets = ostrevane::orvenna::presets;

// The three parameters a document does not carry. Applying a document returns them to their
// defaults.
const char* const engineCycleIds[] { "eng_cycle_en", "eng_cycle_mode", "eng_cycle_hold" };

/** The document's keys, as the preset files written so far use them, and the parameters they carry. */
const std::vector<std::pair<std::string, std::string>> documentKeys {
    { "attack", "attack" },
    { "sustain", "sustain" },
    { "body_gain", "body_gain" },
    { "body_tilt", "body_tilt" },
    { "body_damping", "body_damp" },
    { "synth_engine", "syn_engine" },
    { "synth_level", "syn_level" },
    { "synth_decay", "syn_decay" },
    { "synth_noise_duration", "syn_noise_dur" },
    { "synth_impulse_freq", "syn_imp_freq" },
    { "synth_impulse_resonance", "syn_imp_res" },
    { "synth_fm_ratio", "syn_fm_ratio" },
    { "synth_fm_index", "syn_fm_index" },
    { "synth_waveshape_drive", "syn_ws_drive" },
    { "synth_waveshape_tone", "syn_ws_tone" },
    { "synth_additive_brightness", "syn_add_bright" },
    { "synth_additive_inharmonicity", "syn_add_inharm" },
    { "synth_air_freq", "syn_air_freq" },
    { "synth_air_bandwidth", "syn_air_bw" },
    { "synth_click_pitch", "syn_click_pitch" },
    { "synth_click_sweep", "syn_click_sweep" },
    { "dry_wet", "dry_wet" },
    { "output_gain", "output_gain" },
    { "envelope_sensitivity", "env_sens" },
    { "envelope_attack", "env_attack" },
    { "envelope_release", "env_release" },
    { "trigger_mode", "trig_mode" },
    { "trigger_sensitivity", "trig_sens" },
    { "motion_sync", "mot_sync" },
};

/** The 65 parameters a document carries: all but the engine cycle's three. */
std::vector<std::string> documentParameterIds()
{
    // Keeps each definition whose id does not start with eng_cycle. rfind at position 0 matches
    // only at the start of the id.
    std::vector<std::string> ids;
    for (const auto& definition : params::getParameterDefinitions())
        if (definition.id.rfind ("eng_cycle", 0) != 0)
            ids.push_back (definition.id);
    return ids;
}

// Each lane key is paired with the motion-lane id it binds, in motionLaneBindings order. The
// lane's enabled, rate, depth and shape parameters are named from that id, for example
// mot_sus_depth.
const std::vector<std::pair<std::string, std::string>> laneKeys {
    { "attack", "mot_atk" },         { "sustain", "mot_sus" },       { "body_gain", "mot_bgain" },
    { "body_tilt", "mot_btilt" },    { "body_damp", "mot_bdamp" },   { "synth_level", "mot_slevel" },
    { "synth_decay", "mot_sdecay" }, { "synth_param_a", "mot_spa" }, { "synth_param_b", "mot_spb" },
};

// The binding tables are compared index by index, so reordering a row fails just as renaming one
// does. Order matters because the writer emits fields in table order.
TEST (PresetDocument, KeysAreTheOnesPresetFilesUse)
{
    ASSERT_EQ (presets::presetFieldBindings.size(), documentKeys.size());
    for (size_t row = 0; row < documentKeys.size(); ++row)
    {
        EXPECT_EQ (presets::presetFieldBindings[row].documentKey, documentKeys[row].first);
        EXPECT_EQ (params::idOf (presets::presetFieldBindings[row].parameter), documentKeys[row].second);
    }

    ASSERT_EQ (presets::motionLaneBindings.size(), laneKeys.size());
    for (size_t lane = 0; lane < laneKeys.size(); ++lane)
    {
        EXPECT_EQ (presets::motionLaneBindings[lane].laneKey, laneKeys[lane].first);
        // The binding stores a lane value that is cast to an index into params::motionLanes to
        // reach that lane's id.
        EXPECT_EQ (params::motionLanes[static_cast<size_t> (presets::motionLaneBindings[lane].lane)].id, laneKeys[lane].second);
    }
}

TEST (PresetDocument, RoundTripRestoresAllDocumentValuesAndResetsTheEngineCycle)
{
    OrvennaAudioProcessor source;
    setEveryParameterAwayFromDefault (source.parameterTree);
    const auto written = readAllValues (source.parameterTree);
    const auto json = presets::presetToJson (source.parameterTree, "Round Trip");

    OrvennaAudioProcessor target;
    // The target is also moved away from its defaults, so a passing result must come from the
    // document and not from values the target already held.
    setEveryParameterAwayFromDefault (target.parameterTree);
    setValue (target.parameterTree, "attack", -15.0f); // differs from the source too
    const auto result = presets::applyPresetJson (target.parameterTree, json);

    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.name, "Round Trip");
    EXPECT_TRUE (result.errorMessage.isEmpty());

    const auto read = readAllValues (target.parameterTree);
    // Values pass through text, so each is compared within its parameter's tolerance. The engine
    // cycle is left out of this check.
    for (const auto& id : documentParameterIds())
        EXPECT_NEAR (read.at (id), written.at (id), toleranceFor (id)) << id;

    for (const auto* id : engineCycleIds)
        expectAtDefault (target.parameterTree, id);
}

TEST (PresetDocument, WritesOneLineInTableOrderWithSinglePrecisionDigits)
{
    OrvennaAudioProcessor processor;
    // Enabling one lane makes the written motion object show "enabled": true next to that lane's
    // default rate, depth and shape.
    setValue (processor.parameterTree, "mot_spb_en", 1.0f);
    const auto json = presets::presetToJson (processor.parameterTree, "Init");

    EXPECT_FALSE (json.containsAnyOf ("\r\n"));
    EXPECT_TRUE (json.startsWith ("{\"name\": \"Init\", \"attack\": 0.0, \"sustain\": 0.0,")) << json;
    // The float value is widened to double when written, so its single-precision rounding shows in
    // the digits instead of a short decimal.
    EXPECT_TRUE (json.contains ("\"synth_impulse_resonance\": 0.699999988079071")) << json;
    EXPECT_TRUE (json.contains ("\"synth_param_b\": {\"enabled\": true, \"rate\": 5.0, \"depth\": 0.5, \"shape\": 0.0}")) << json;

    // Starting at -1 also catches a missing key: indexOf then returns -1, which is not greater
    // than previous.
    int previous = -1;
    for (const auto& binding : presets::presetFieldBindings)
    {
        const auto position = json.indexOf ("\"" + juce::String (std::string (binding.documentKey)) + "\":");
        EXPECT_GT (position, previous) << binding.documentKey;
        previous = position;
    }
    // The motion object must come after every table field.
    EXPECT_GT (json.indexOf ("\"motion\":"), previous);
    EXPECT_FALSE (json.contains ("eng_cycle"));
}

TEST (PresetDocument, EmptyDocumentResetsEverythingAndHasNoName)
{
    OrvennaAudioProcessor processor;
    setEveryParameterAwayFromDefault (processor.parameterTree);

    // An empty object is valid. Every field counts as absent, and absent fields go to their
    // defaults, the engine cycle included.
    const auto result = presets::applyPresetJson (processor.parameterTree, "{}");

    ASSERT_TRUE (result.success);
    EXPECT_TRUE (result.name.isEmpty());
    for (const auto& definition : params::getParameterDefinitions())
        expectAtDefault (processor.parameterTree, definition.id);
}

TEST (PresetDocument, NullsAndUnknownKeysAreIgnored)
{
    OrvennaAudioProcessor processor;
    setEveryParameterAwayFromDefault (processor.parameterTree);

    // null counts as absent, so attack returns to its default. Keys are matched case-sensitively,
    // so Sustain is skipped, and unknown keys at either level are ignored whatever their type.
    const auto result = presets::applyPresetJson (processor.parameterTree, R"({
        "name": null, "attack": null, "sustain": 4, "Sustain": "ignored", "unknown": [1, {"x": 2}],
        "motion": { "attack": null, "not_a_lane": 7,
                    "sustain": { "enabled": null, "rate": null, "depth": 0.25, "shape": null, "extra": "x" } } })");

    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_TRUE (result.name.isEmpty());
    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "sustain"), 4.0f);
    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "mot_sus_depth"), 0.25f);
    // body_gain is missing from the document entirely and still resets, just like the null fields.
    for (const auto* id : { "attack", "mot_atk_en", "mot_sus_en", "mot_sus_rate", "mot_sus_shape", "body_gain" })
        expectAtDefault (processor.parameterTree, id);
}

TEST (PresetDocument, EmptyLaneObjectTurnsTheLaneOffAtItsDefaults)
{
    OrvennaAudioProcessor processor;
    setEveryParameterAwayFromDefault (processor.parameterTree);

    // An empty lane object leaves every field absent, so enabled falls back to its default along
    // with rate, depth and shape. synth_level's unspecified depth resets the same way.
    ASSERT_TRUE (presets::applyPresetJson (processor.parameterTree,
                                           R"({"motion": {"body_damp": {}, "synth_level": {"enabled": true, "rate": 12}}})")
                     .success);

    for (const auto* id : { "mot_bdamp_en", "mot_bdamp_rate", "mot_bdamp_depth", "mot_bdamp_shape" })
        expectAtDefault (processor.parameterTree, id);
    EXPECT_EQ (valueOf (processor.parameterTree, "mot_slevel_en"), 1.0f);
    EXPECT_EQ (valueOf (processor.parameterTree, "mot_slevel_rate"), 12.0f);
    expectAtDefault (processor.parameterTree, "mot_slevel_depth");
}

TEST (PresetDocument, NameIsKeptUntrimmedAndNonStringNamesReadAsEmpty)
{
    OrvennaAudioProcessor processor;
    // Leading and trailing spaces in the name survive reading.
    EXPECT_EQ (presets::applyPresetJson (processor.parameterTree, R"({"name": " My Kit "})").name, " My Kit ");

    // A name that is not a string does not fail the document. It reads as empty instead.
    const auto numeric = presets::applyPresetJson (processor.parameterTree, R"({"name": 5})");
    EXPECT_TRUE (numeric.success);
    EXPECT_TRUE (numeric.name.isEmpty());
}

struct ValueCase
{
    const char* label;
    const char* json;
    const char* parameterId;
    float expected;
};

class PresetDocumentValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (PresetDocumentValues, AreClampedAndSnappedByTheParameterRange)
{
    OrvennaAudioProcessor processor;
    const auto& c = GetParam();

    ASSERT_TRUE (presets::applyPresetJson (processor.parameterTree, c.json).success);
    // The expected numbers are stored values after the range has clamped or snapped the input,
    // checked to within 1e-5.
    EXPECT_NEAR (valueOf (processor.parameterTree, c.parameterId), c.expected, 1.0e-5f);
}

// Choices round to the nearest index and clamp at the last one, so 2.6 becomes 3 and 99 becomes 6.
// Lane rate snaps 7.4 to 7, and a negative depth clamps to 0. Numbers beyond float or double
// range, and integers past 32 bits such as 12345678901, land on a range bound instead of failing.
INSTANTIATE_TEST_SUITE_P (
    Cases, PresetDocumentValues,
    ::testing::Values (ValueCase { "gain above its range", R"({"output_gain": 10})", "output_gain", 3.98107f },
                       ValueCase { "choice between two labels", R"({"synth_engine": 2.6})", "syn_engine", 3.0f },
                       ValueCase { "choice beyond the last label", R"({"synth_engine": 99})", "syn_engine", 6.0f },
                       ValueCase { "lane rate snaps", R"({"motion": {"attack": {"rate": 7.4}}})", "mot_atk_rate", 7.0f },
                       ValueCase { "negative depth", R"({"motion": {"attack": {"depth": -3}}})", "mot_atk_depth", 0.0f },
                       ValueCase { "number beyond single precision", R"({"attack": -1e300})", "attack", -15.0f },
                       ValueCase { "number beyond double precision", R"({"sustain": 1e999})", "sustain", 24.0f },
                       ValueCase { "64-bit integer", R"({"envelope_release": 12345678901})", "env_release", 500.0f }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.label).replaceCharacter (' ', '_').replaceCharacter ('-', '_').toStdString(); });

TEST (PresetDocument, AnyDocumentReturnsTheEngineCycleToItsDefaults)
{
    OrvennaAudioProcessor processor;
    // All three engine-cycle parameters are moved first, to show that a document naming none of
    // them still resets them.
    setValue (processor.parameterTree, "eng_cycle_en", 1.0f);
    setValue (processor.parameterTree, "eng_cycle_mode", 2.0f);
    setValue (processor.parameterTree, "eng_cycle_hold", 3.0f);

    ASSERT_TRUE (presets::applyPresetJson (processor.parameterTree, R"({"attack": 1})").success);

    for (const auto* id : engineCycleIds)
        expectAtDefault (processor.parameterTree, id);
}

struct FailureCase
{
    const char* label;
    juce::String json;
    const char* message;
};

class PresetDocumentFailures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P (PresetDocumentFailures, ReportTheirMessageAndChangeNothing)
{
    OrvennaAudioProcessor processor;
    // The snapshot is compared for exact equality, so a failing document must not write even the
    // fields it read correctly before the fault.
    setEveryParameterAwayFromDefault (processor.parameterTree);
    const auto before = readAllValues (processor.parameterTree);

    const auto result = presets::applyPresetJson (processor.parameterTree, GetParam().json);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, GetParam().message);
    EXPECT_TRUE (result.name.isEmpty());
    EXPECT_EQ (readAllValues (processor.parameterTree), before);
}

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

// The rows for unparsable text, non-object roots and text refused by the size and nesting limits
// all end in this one message.
const char* const rootMessage = "Preset JSON root must be an object";

// The object root adds a level, so 32 arrays inside it make depth 33, one past the limit. Type
// errors name the offending key at top level and inside lanes, and the first bad field decides the
// message.
INSTANTIATE_TEST_SUITE_P (
    Cases, PresetDocumentFailures,
    ::testing::Values (
        FailureCase { "empty text", "", rootMessage }, FailureCase { "not JSON", "attack = 3", rootMessage },
        FailureCase { "truncated object", R"({"attack": 3, "sustain": )", rootMessage },
        FailureCase { "array root", "[{\"attack\": 3}]", rootMessage }, FailureCase { "string root", "\"attack\"", rootMessage },
        FailureCase { "number root", "42", rootMessage },
        FailureCase { "deeply nested", "{\"a\": " + repeated ("[", 100000) + repeated ("]", 100000) + "}", rootMessage },
        FailureCase { "nested one level too deep", "{\"a\": " + repeated ("[", 32) + repeated ("]", 32) + "}", rootMessage },
        FailureCase { "larger than any preset", "{\"name\": \"" + repeated ("x", 300 * 1024) + "\"}", rootMessage },
        FailureCase { "integer overflowing the reader", R"({"unknown": 12345678901234567890123})", rootMessage },
        FailureCase { "attack as a string", R"({"attack": "3"})", "Expected numeric preset field: attack" },
        FailureCase { "engine as a boolean", R"({"synth_engine": true})", "Expected numeric preset field: synth_engine" },
        FailureCase { "release as an object", R"({"envelope_release": {}})", "Expected numeric preset field: envelope_release" },
        FailureCase { "valid fields before a bad one", R"({"attack": 3, "sustain": [4]})",
                      "Expected numeric preset field: sustain" },
        FailureCase { "motion as a number", R"({"motion": 3})", "Expected motion object" },
        FailureCase { "motion as an array", R"({"motion": [{}]})", "Expected motion object" },
        FailureCase { "lane as a number", R"({"motion": {"sustain": 1}})", "Expected motion lane object: sustain" },
        FailureCase { "lane as an array", R"({"motion": {"synth_param_b": []}})", "Expected motion lane object: synth_param_b" },
        FailureCase { "enabled as a number", R"({"motion": {"attack": {"enabled": 1}}})",
                      "Expected boolean preset field: enabled" },
        FailureCase { "rate as a string", R"({"motion": {"attack": {"rate": "5"}}})", "Expected numeric preset field: rate" },
        FailureCase { "depth as a boolean", R"({"motion": {"body_damp": {"depth": false}}})",
                      "Expected numeric preset field: depth" },
        FailureCase { "shape as an array", R"({"motion": {"body_damp": {"shape": [0]}}})",
                      "Expected numeric preset field: shape" },
        FailureCase { "bad lane after a good one", R"({"motion": {"attack": {"enabled": true}, "sustain": "x"}})",
                      "Expected motion lane object: sustain" }),
    [] (const auto& testCase) { return juce::String (testCase.param.label).replaceCharacter (' ', '_').toStdString(); });

TEST (PresetDocument, MissingParameterFailsToApply)
{
    // The tree lacks env_release while the document names only attack. Absent fields still get
    // written as defaults, so the apply step fails for want of that parameter.
    ProcessorMissingParameter processor ("env_release");

    const auto result = presets::applyPresetJson (processor.tree, R"({"attack": 3})");

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, "Failed to apply preset parameters");
    EXPECT_TRUE (result.name.isEmpty());
}

} // namespace
