/*
 * Tests computeSparkline, which reduces a buffer to 16 signed peaks, one per equal segment of the
 * block. It also tests the publish and read pair that hands those peaks to readers, and when the
 * processor does that work. Within a segment the sample with the largest magnitude across all
 * channels is kept with its sign and clamped to ±1. Ties go to the first sample seen, and samples
 * that are not finite count as zero. The last test runs a processor inside and outside a
 * MeterViewers::Viewing scope to show that the meters update only while a viewer is held.
 */
#include "plugin/PluginProcessor.h"
#include "plugin/PublishedValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ostrevane::orvenna::plugin;

namespace
{
juce::AudioBuffer<float> makeBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

TEST (Sparkline, EmptyBufferGivesZeros)
{
    SparklineValues values;
    // The values are filled with 0.5 first, so the test proves an empty buffer overwrites them
    // with zeros. Both zero channels and zero samples are checked.
    values.fill (0.5f);
    computeSparkline (makeBuffer (0, 0), values);
    for (auto v : values)
        EXPECT_EQ (v, 0.0f);

    values.fill (0.5f);
    computeSparkline (makeBuffer (2, 0), values);
    for (auto v : values)
        EXPECT_EQ (v, 0.0f);
}

TEST (Sparkline, BlockOf512HasSegmentsOf32)
{
    auto buffer = makeBuffer (2, 512);
    // 512 samples across 16 segments gives 32 per segment. Channel 0's positive peak at each
    // segment's first sample beats channel 1's -0.005 at its last, so each segment yields 0.01 ×
    // (segment + 1).
    for (int segment = 0; segment < 16; ++segment)
    {
        buffer.setSample (0, segment * 32, 0.01f * static_cast<float> (segment + 1));
        buffer.setSample (1, segment * 32 + 31, -0.005f);
    }

    SparklineValues values {};
    computeSparkline (buffer, values);
    for (int segment = 0; segment < 16; ++segment)
        EXPECT_FLOAT_EQ (values[static_cast<size_t> (segment)], 0.01f * static_cast<float> (segment + 1));
}

TEST (Sparkline, ShortBlocksRepeatSamplesAcrossSegments)
{
    // With only 8 samples, each sample covers two segments: segment s reads sample s / 2, so
    // segment 5 reads sample 2, which holds 0.3.
    auto buffer = makeBuffer (1, 8);
    for (int i = 0; i < 8; ++i)
        buffer.setSample (0, i, 0.1f * static_cast<float> (i + 1));

    SparklineValues values {};
    computeSparkline (buffer, values);
    for (size_t segment = 0; segment < 16; ++segment)
        EXPECT_FLOAT_EQ (values[segment], 0.1f * static_cast<float> (segment / 2 + 1));
}

TEST (Sparkline, KeepsTheSignOfTheLargestMagnitudeOverChannels)
{
    // 16 samples give one sample per segment. At index 3, -0.8 beats 0.7 and keeps its sign; at 5
    // and 7, the values 1.5 and -2.0 are clamped to 1 and -1.
    auto buffer = makeBuffer (2, 16);
    buffer.setSample (0, 3, -0.8f);
    buffer.setSample (1, 3, 0.7f);
    buffer.setSample (0, 5, 1.5f);
    buffer.setSample (1, 7, -2.0f);

    SparklineValues values {};
    computeSparkline (buffer, values);
    EXPECT_FLOAT_EQ (values[3], -0.8f);
    EXPECT_FLOAT_EQ (values[5], 1.0f);
    EXPECT_FLOAT_EQ (values[7], -1.0f);
    EXPECT_FLOAT_EQ (values[0], 0.0f);
}

TEST (Sparkline, EqualMagnitudesKeepTheFirstSeen)
{
    // Channel 0 is scanned first, so its -0.5 wins over channel 1's +0.5.
    auto buffer = makeBuffer (2, 16);
    buffer.setSample (0, 2, -0.5f);
    buffer.setSample (1, 2, 0.5f);

    SparklineValues values {};
    computeSparkline (buffer, values);
    EXPECT_FLOAT_EQ (values[2], -0.5f);
}

TEST (Sparkline, PublishingRoundTrips)
{
    SparklineValues values {};
    // Each value i/16 is exactly representable, so the round trip is checked for exact equality.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float> (i) / 16.0f;

    PublishedSparkline published {};
    publishSparkline (values, published);
    EXPECT_EQ (readSparkline (published), values);
}

// The engine takes samples that are not finite as silence; the meter shows them the same way.
TEST (Sparkline, SamplesThatAreNotFiniteShowAsSilence)
{
    // In segment 2 the infinity counts as zero, so 0.25 from channel 1 wins. In segment 3 both
    // samples are non-finite, so the result is 0.
    auto buffer = makeBuffer (2, 16);
    buffer.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 2, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 2, 0.25f);
    buffer.setSample (0, 3, -std::numeric_limits<float>::infinity());
    buffer.setSample (1, 3, -std::numeric_limits<float>::quiet_NaN());

    SparklineValues values {};
    computeSparkline (buffer, values);
    EXPECT_EQ (values[1], 0.0f);
    EXPECT_EQ (values[2], 0.25f);
    EXPECT_EQ (values[3], 0.0f);
}

/** Only a window reads the meters: the audio thread works out the sparklines and the gain change
    while one is open, and a closed window leaves the last sparklines it saw. */
TEST (Sparkline, PublishedWhileAWindowShowsThem)
{
    // 64-sample blocks split into 16 segments of 4 samples. stepTo leaves the first half silent
    // and fills the second half, so segment 15 reads the step value.
    OrvennaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto* attack = processor.parameterTree.getParameter ("attack");
    attack->setValueNotifyingHost (attack->convertTo0to1 (15.0f));
    juce::MidiBuffer midi;
    const auto stepTo = [&] (float value)
    {
        auto buffer = makeBuffer (2, 64);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel) + 32, value, 32);
        processor.processBlock (buffer, midi);
    };

    stepTo (0.5f);
    // With no viewer, the sparkline is never written and the gain change amount stays at 0.
    EXPECT_EQ (readSparkline (processor.inputSparkline), SparklineValues {}) << "no window: nothing published";
    EXPECT_EQ (processor.engine.getGainChangeAmount(), 0.0f);

    {
        // Viewing holds a viewer for as long as it lives. When the scope closes it is released,
        // which meterViewers.any() then reports as false.
        const MeterViewers::Viewing window (processor.meterViewers);
        stepTo (1.0f);
        EXPECT_EQ (readSparkline (processor.inputSparkline)[15], 1.0f);
        EXPECT_NE (readSparkline (processor.outputSparkline)[15], 0.0f);
        EXPECT_GT (processor.engine.getGainChangeAmount(), 0.0f) << "attack +15 dB raises the step";
    }

    EXPECT_FALSE (processor.meterViewers.any());
    stepTo (-0.25f);
    // The last published value, 1.0, stays in place rather than the new -0.25.
    EXPECT_EQ (readSparkline (processor.inputSparkline)[15], 1.0f) << "the window has closed";
}
} // namespace
