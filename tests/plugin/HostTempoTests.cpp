/*
 * Checks how the processor and two free functions read tempo and transport state from a host play
 * head, including the fallbacks. Each tempo case attaches a TestPlayHead in one mode, or none. It
 * prepares at 48 kHz with 64-sample blocks and runs one silent block. It then compares the
 * published hostBpm and hostTempoAvailable atomics, and also the result of readHostTempo on the
 * same play head. Other tests check the values a fresh processor publishes and when
 * readTransportPosition reports a followable playing position.
 */
#include "plugin/PluginProcessor.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
// One scenario: whether a play head is attached, what it reports, and the published tempo expected
// afterwards; 120 BPM with availability false is the fallback whenever no usable tempo arrives.
struct TempoCase
{
    const char* description;
    bool withPlayHead;
    TestPlayHead::Mode mode;
    double hostBpm;
    float expectedBpm;
    bool expectedAvailable;
};

class HostTempo : public ::testing::TestWithParam<TempoCase>
{
};

TEST_P (HostTempo, IsPublishedEveryBlock)
{
    const auto& c = GetParam();
    OrvennaAudioProcessor processor;
    TestPlayHead playHead (c.mode, c.hostBpm);
    // The play head object is built in every case but only attached when withPlayHead is set, so
    // the first case runs with no play head at all.
    processor.setPlayHead (c.withPlayHead ? &playHead : nullptr);
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // A single block is enough, because the tempo must already be published after the first one.
    processor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (processor.hostBpm.load(), c.expectedBpm) << c.description;
    EXPECT_EQ (processor.hostTempoAvailable.load(), c.expectedAvailable) << c.description;

    // The free function gets the same play head, so its bpm must match what the processor
    // published; availability is only checked on the processor.
    const auto tempo = readHostTempo (c.withPlayHead ? &playHead : nullptr);
    EXPECT_FLOAT_EQ (tempo.bpm, c.expectedBpm);
}

INSTANTIATE_TEST_SUITE_P (
    PlayHeads, HostTempo,
    ::testing::Values (TempoCase { "no play head", false, TestPlayHead::Mode::noPosition, 0.0, 120.0f, false },
                       TempoCase { "no position", true, TestPlayHead::Mode::noPosition, 0.0, 120.0f, false },
                       TempoCase { "position without tempo", true, TestPlayHead::Mode::positionWithoutTempo, 0.0, 120.0f, false },
                       TempoCase { "93.5 BPM", true, TestPlayHead::Mode::positionWithTempo, 93.5, 93.5f, true },
                       TempoCase { "400 BPM is not clamped here", true, TestPlayHead::Mode::positionWithTempo, 400.0, 400.0f,
                                   true },
                       // A NaN would pass every later clamp and stay in the motion oscillators' phases for good.
                       TempoCase { "a NaN tempo counts as none", true, TestPlayHead::Mode::positionWithTempo,
                                   std::numeric_limits<double>::quiet_NaN(), 120.0f, false }));

// Nothing is prepared or processed, so these are the constructor's values: engine 0, no activity,
// 120 BPM not available, an all-zero sparkline, and program 0 named "Init".
TEST (PublishedValues, StartAtTheirInitialStates)
{
    OrvennaAudioProcessor processor;
    EXPECT_EQ (processor.cycleEngineIndex.load(), 0);
    EXPECT_EQ (processor.transientActivity.load(), 0.0f);
    EXPECT_EQ (processor.gainChangeAmount.load(), 0.0f);
    EXPECT_EQ (processor.hostBpm.load(), 120.0f);
    EXPECT_FALSE (processor.hostTempoAvailable.load());
    for (const auto& v : processor.outputSparkline)
        EXPECT_EQ (v.load(), 0.0f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_EQ (processor.getCurrentProgramIndex(), 0);
}
} // namespace

namespace
{
// Playing is reported only when a play head exists, gives a position, is playing, has a song
// position and has a finite tempo; each step below removes one of these.
TEST (TransportPosition, IsReadOnlyFromAPlayingHostWithPositionAndTempo)
{
    EXPECT_FALSE (readTransportPosition (nullptr).playing);

    TestPlayHead noPosition (TestPlayHead::Mode::noPosition);
    EXPECT_FALSE (readTransportPosition (&noPosition).playing);

    TestPlayHead positionWithoutSongPosition (TestPlayHead::Mode::positionWithTempo, 120.0);
    EXPECT_FALSE (readTransportPosition (&positionWithoutSongPosition).playing) << "neither playing nor a position";

    TransportPlayHead transport (140.0, 48000.0);
    transport.moveTo (13.25, false);
    EXPECT_FALSE (readTransportPosition (&transport).playing) << "stopped";

    transport.moveTo (13.25, true);
    const auto playing = readTransportPosition (&transport);
    EXPECT_TRUE (playing.playing);
    // The beat position comes back exactly as it was set, so it is compared without tolerance.
    EXPECT_EQ (playing.beats, 13.25);

    // A NaN tempo with a playing song position still counts as not playing.
    TransportPlayHead noTempo (std::numeric_limits<double>::quiet_NaN(), 48000.0);
    noTempo.moveTo (2.0, true);
    EXPECT_FALSE (readTransportPosition (&noTempo).playing) << "a song position without a tempo cannot be followed";
}
} // namespace
