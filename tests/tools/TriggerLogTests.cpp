// The engine's trigger log, which the renderer counts transients and engines with.
#include "dsp/TransientEngine.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/DrumLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrevane::orvenna::dsp;

using namespace ostrevane::orvenna::render;

namespace
{
/** A block of silence that steps to 0.5 at sample 50 in both channels: detected on its first two
    samples at 48 kHz. */
juce::AudioBuffer<float> stepBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 50; n < numSamples; ++n)
            buffer.setSample (channel, n, 0.5f);
    return buffer;
}

/** The log of one 100-sample step block through a fresh engine (entries start at 42, never an engine). */
std::vector<std::int8_t> logOfStepBlock (const ParameterSnapshot& snapshot)
{
    TransientEngine engine;
    engine.prepare (48000.0, 100, 2);
    std::vector<std::int8_t> log (100, 42);
    engine.setTriggerLog (log.data(), 100);
    auto block = stepBlock (100);
    engine.process (block, snapshot);
    return log;
}

TEST (TriggerLog, NamesTheEngineEachTransientSampleTriggered)
{
    ParameterSnapshot snapshot;
    snapshot.cycleEnabled = true; // Sequential, hold 1: each transient sample moves the cycler on

    std::vector<std::int8_t> expected (100, TransientEngine::noTrigger);
    expected[50] = 0; // Noise, then the cycler's next engine on the second transient sample
    expected[51] = 1;
    EXPECT_EQ (logOfStepBlock (snapshot), expected);
}

TEST (TriggerLog, LogsTheSelectedEngineWithoutCycling)
{
    ParameterSnapshot snapshot;
    snapshot.engineIndex = 5;
    const auto log = logOfStepBlock (snapshot);

    EXPECT_EQ (log[50], 5);
    EXPECT_EQ (log[51], 5);
    EXPECT_EQ (std::count (log.begin(), log.end(), TransientEngine::noTrigger), 98);
}

TEST (TriggerLog, LeavesTheLogAloneForLongerBlocksAndOnceRemoved)
{
    TransientEngine engine;
    engine.prepare (48000.0, 200, 2);
    std::vector<std::int8_t> log (100, 42);
    ParameterSnapshot snapshot;

    engine.setTriggerLog (log.data(), 100);
    auto longBlock = stepBlock (200);
    engine.process (longBlock, snapshot);
    EXPECT_EQ (std::count (log.begin(), log.end(), 42), 100) << "a block longer than the log must not be written";

    engine.setTriggerLog (nullptr, 100);
    engine.prepare (48000.0, 200, 2);
    auto block = stepBlock (100);
    engine.process (block, snapshot);
    EXPECT_EQ (std::count (log.begin(), log.end(), 42), 100);
}

TEST (DemoLoop, TheCommittedLoopIsWhatTheGeneratorMakes)
{
    const auto loop = readAudioFile (juce::File (ORVENNA_SOURCE_DIR).getChildFile ("demo/drum-loop.wav"));
    ASSERT_TRUE (loop.error.isEmpty()) << loop.error;

    const auto& content = loop.content;
    const double sampleRate = 44100.0;
    const auto made = renderDrumHits (makeDrumPattern (sampleRate, 120.0, 2), sampleRate, content.audio.getNumSamples());
    EXPECT_EQ (content.sampleRate, sampleRate);
    EXPECT_EQ (content.audio.getNumSamples(), 176400);
    for (int n = 0; n < made.getNumSamples(); ++n)
        ASSERT_NEAR (content.audio.getSample (0, n), made.getSample (0, n), 1.0f / 32768.0f) << "sample " << n;
}
} // namespace
