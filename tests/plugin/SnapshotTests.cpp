/*
 * Tests how the processor turns its parameters into a ParameterSnapshot, both through a full
 * OrvennaAudioProcessor and through the free takeParameterSnapshot function over a hand-built
 * CachedParameterValues. Values are written in plain units through setRaw, which converts each one
 * to the normalised 0..1 range before notifying the host. Other tests cover the rounding of
 * choices and switches, the fallback values used when a cached pointer is null, and the match
 * between cached pointers and the tree's raw values. The last two tests check the processor's
 * fixed identity and that parameter lookup goes by id.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
// Writes a parameter in its own units. If the id is unknown, ASSERT_NE returns only from this
// helper, so the failure is recorded but the calling test keeps running.
void setRaw (OrvennaAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

TEST (Snapshot, FreshProcessorReadsTheTableDefaults)
{
    OrvennaAudioProcessor processor;
    // A fresh processor has a cached pointer for every parameter, so each field shows the
    // parameter table's default rather than the null fallback. For example, synthLevel is 0.001
    // here but 0.0 in the null-pointer test.
    const auto s = processor.takeParameterSnapshot();

    EXPECT_FLOAT_EQ (s.attack, 0.0f);
    EXPECT_FLOAT_EQ (s.bodyGain, 1.0f);
    EXPECT_FLOAT_EQ (s.synthLevel, 0.001f);
    EXPECT_FLOAT_EQ (s.impResonance, 0.7f);
    EXPECT_FLOAT_EQ (s.outputGain, 1.0f);
    EXPECT_EQ (s.engineIndex, 0);
    EXPECT_FALSE (s.cycleEnabled);
    EXPECT_FLOAT_EQ (s.envReleaseMs, 100.0f);
    EXPECT_FLOAT_EQ (s.bpm, 120.0f);

    for (const auto& lane : s.motion)
    {
        EXPECT_FALSE (lane.enabled);
        EXPECT_EQ (lane.rateIndex, 5);
        EXPECT_FLOAT_EQ (lane.depth, 0.5f);
        EXPECT_EQ (lane.shapeIndex, 0);
    }
}

TEST (Snapshot, CarriesEveryParameterToItsField)
{
    OrvennaAudioProcessor processor;
    // Each value is chosen to differ from its default, so a field that is never wired would fail
    // its check.
    setRaw (processor, "sustain", -7.5f);
    setRaw (processor, "syn_click_sweep", 0.25f);
    setRaw (processor, "eng_cycle_mode", 2.0f);
    setRaw (processor, "eng_cycle_hold", 3.0f);
    // mot_spb is the ninth lane, so its four settings must land in motion[8]. The check that
    // motion[7] stays off shows the lane's index does not spill into its neighbour.
    setRaw (processor, "mot_spb_en", 1.0f);
    setRaw (processor, "mot_spb_rate", 12.0f);
    setRaw (processor, "mot_spb_depth", 0.25f);
    setRaw (processor, "mot_spb_shape", 4.0f);
    setRaw (processor, "env_attack", 42.0f);

    const auto s = processor.takeParameterSnapshot();
    EXPECT_FLOAT_EQ (s.sustain, -7.5f);
    EXPECT_FLOAT_EQ (s.clickSweep, 0.25f);
    EXPECT_EQ (s.cycleMode, 2);
    EXPECT_EQ (s.cycleHoldIndex, 3);
    EXPECT_TRUE (s.motion[8].enabled);
    EXPECT_EQ (s.motion[8].rateIndex, 12);
    EXPECT_FLOAT_EQ (s.motion[8].depth, 0.25f);
    EXPECT_EQ (s.motion[8].shapeIndex, 4);
    EXPECT_FALSE (s.motion[7].enabled);
    // A tolerance of 1e-4 is allowed here because the value passes through the normalised 0..1
    // form and back.
    EXPECT_NEAR (s.envAttackMs, 42.0f, 1.0e-4f);
}

// A raw stored value for the engine choice and one for a switch, with the index and on/off state
// the snapshot must derive from them.
struct RawCase
{
    float engineRaw;
    int expectedIndex;
    float enabledRaw;
    bool expectedEnabled;
};

class SnapshotRounding : public ::testing::TestWithParam<RawCase>
{
};

// Worked cases: engine 2.5 rounds to 3 and 2.49 to 2. A switch is on at 0.5 and above, so 0.49 is
// off.
TEST_P (SnapshotRounding, RoundsChoicesHalfAwayAndSwitchesAtOneHalf)
{
    const auto& c = GetParam();
    std::atomic<float> engine { c.engineRaw };
    std::atomic<float> enabled { c.enabledRaw };

    using ostrevane::orvenna::parameters::LaneParameter;
    using ostrevane::orvenna::parameters::laneParameter;
    // Only three slots are filled and the rest stay null. The same atomic backs both lane 0's
    // switch and cycleEnabled, so both must derive the same bool.
    CachedParameterValues values;
    values[ParameterIndex::engine] = &engine;
    values[laneParameter (0, LaneParameter::enabled)] = &enabled;
    values[ParameterIndex::cycleEnabled] = &enabled;

    const auto s = takeParameterSnapshot (values);
    EXPECT_EQ (s.engineIndex, c.expectedIndex);
    EXPECT_EQ (s.motion[0].enabled, c.expectedEnabled);
    EXPECT_EQ (s.cycleEnabled, c.expectedEnabled);
}

INSTANTIATE_TEST_SUITE_P (RawValues, SnapshotRounding,
                          ::testing::Values (RawCase { 2.5f, 3, 0.5f, true }, RawCase { 2.49f, 2, 0.49f, false },
                                             RawCase { 6.0f, 6, 1.0f, true }, RawCase { 0.0f, 0, 0.0f, false }));

TEST (Snapshot, NullPointersGiveTheIfNullDefaults)
{
    // A default-built CachedParameterValues holds no pointers, so every field takes its if-null
    // fallback. Those fallbacks can differ from the table defaults, as envAttackMs 10 and
    // synthLevel 0 show.
    const CachedParameterValues none;
    const auto s = takeParameterSnapshot (none);
    const ParameterSnapshot expected;

    EXPECT_FLOAT_EQ (s.attack, 0.0f);
    EXPECT_FLOAT_EQ (s.bodyGain, 1.0f);
    EXPECT_FLOAT_EQ (s.synthLevel, 0.0f);
    EXPECT_FLOAT_EQ (s.synthDecay, 0.5f);
    EXPECT_EQ (s.engineIndex, 0);
    EXPECT_FLOAT_EQ (s.noiseDurationMs, 50.0f);
    EXPECT_FLOAT_EQ (s.impFreq, 1000.0f);
    EXPECT_FLOAT_EQ (s.impResonance, 0.7f);
    EXPECT_FLOAT_EQ (s.fmRatio, 2.0f);
    EXPECT_FLOAT_EQ (s.fmIndex, 3.0f);
    EXPECT_FLOAT_EQ (s.waveshapeDrive, 4.0f);
    EXPECT_FLOAT_EQ (s.airFreq, 2000.0f);
    EXPECT_FLOAT_EQ (s.clickPitch, 150.0f);
    EXPECT_FLOAT_EQ (s.dryWet, 1.0f);
    EXPECT_FLOAT_EQ (s.outputGain, 1.0f);
    EXPECT_FALSE (s.cycleEnabled);
    EXPECT_EQ (s.motion[3].rateIndex, 5);
    EXPECT_FLOAT_EQ (s.motion[3].depth, 0.5f);
    EXPECT_FLOAT_EQ (s.envSensitivity, 0.5f);
    EXPECT_FLOAT_EQ (s.envAttackMs, 10.0f);
    // bpm is compared against a default-built ParameterSnapshot rather than against a fixed
    // number.
    EXPECT_FLOAT_EQ (s.bpm, expected.bpm);
}

TEST (Snapshot, EveryCachedPointerIsResolvedInAFullTree)
{
    OrvennaAudioProcessor processor;
    const auto& definitions = ostrevane::orvenna::parameters::getParameterDefinitions();
    // cachedValues.values must be indexed in the same order as getParameterDefinitions. Each slot
    // must be non-null and must be the exact pointer the tree returns for that id.
    for (size_t index = 0; index < definitions.size(); ++index)
    {
        const auto* pointer = processor.cachedValues.values[index];
        ASSERT_NE (pointer, nullptr) << definitions[index].id;
        EXPECT_EQ (pointer, processor.parameterTree.getRawParameterValue (juce::String (definitions[index].id)))
            << definitions[index].id;
    }
}

TEST (Processor, IdentityAndMidi)
{
    OrvennaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvenna");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getParameters().size(), ostrevane::orvenna::parameters::numParameters);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, ParametersAreFoundByIdNeverByName)
{
    OrvennaAudioProcessor processor;
    // Lookup goes by parameter id and is case sensitive: "attack" is found, "Attack" is not.
    EXPECT_NE (processor.parameterTree.getParameter ("attack"), nullptr);
    EXPECT_EQ (processor.parameterTree.getParameter ("Attack"), nullptr);
}
} // namespace
