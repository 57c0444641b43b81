/*
 * Runs the processor and the bare engine through many sample rates, block sizes and channel
 * counts, preparing again between short runs of blocks. The first test drives
 * OrvennaAudioProcessor with buffers of zero to four channels and random lengths, counting heap
 * allocations only around each processBlock call. It checks that the first two channels stay
 * within stress::outputBound and that any further channel is left exactly as it was. The second
 * test prepares a TransientEngine directly for each channel count and checks the reported count,
 * the bound and byte-exact pass-through above that count.
 */
#include "StressSupport.h"

#include "dsp/TransientEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
// With six block sizes this gives 48 prepares per round; three rounds of four blocks each make 576
// processBlock calls.
constexpr std::array<double, 8> sampleRates { 8000.0, 11025.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
constexpr std::array<int, 6> blockSizes { 1, 32, 441, 512, 4096, 8192 };

/** Hosts change rate and block size between blocks, and may hand over buffers with fewer or more
    channels than the buses have (a deactivated bus, an odd routing). */
TEST (RepeatedPrepare, EveryRateAndBlockSizeInTurnKeepsTheOutputSaneAndTheHeapUntouched)
{
    OrvennaAudioProcessor processor;
    stress::Random random { 0x1234567u };
    stress::DrumSource source;
    juce::MidiBuffer midi;
    std::vector<juce::AudioBuffer<float>> buffers;
    // One buffer for each channel count from 0 to 4, each as long as the largest block so that any
    // chosen length fits.
    for (int channels = 0; channels <= 4; ++channels)
        buffers.emplace_back (channels, blockSizes.back());

    stress::automate (processor, "syn_level", 0.8f);
    stress::automate (processor, "mot_atk_en", 1.0f);
    stress::automate (processor, "eng_cycle_en", 1.0f);
    long allocations = 0;

    // The later rounds reach each configuration again from the one before it, including the jump
    // from 384 kHz and 8192 samples back to 8 kHz and a single sample.
    for (int round = 0; round < 3; ++round)
        for (const auto rate : sampleRates)
            for (const auto blockSize : blockSizes)
            {
                processor.prepareToPlay (rate, blockSize);

                for (int block = 0; block < 4; ++block)
                {
                    auto& buffer = buffers[static_cast<size_t> (random.below (static_cast<int> (buffers.size())))];
                    const int channels = buffer.getNumChannels();
                    // The first block uses the full prepared size; the others use 1 to blockSize
                    // samples and never more than the size that was prepared.
                    const int length = block == 0 ? blockSize : 1 + random.below (blockSize);
                    // This view writes into the chosen buffer's own storage, cut to `length`
                    // samples, so no allocation happens per block.
                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, 0, length);
                    source.fill (view, channels, length);
                    // A copy made before counting starts, so its allocation is not counted; the
                    // pass-through check compares against it.
                    const juce::AudioBuffer<float> input (view);
                    stress::automateRandomParameter (processor, random);

                    // Counting covers only processBlock, so the fill, the copy and the automation
                    // above do not count.
                    allocationCounter::start();
                    processor.processBlock (view, midi);
                    allocationCounter::stop();
                    allocations += allocationCounter::allocations();

                    const int engineChannels = std::min (channels, 2);
                    ASSERT_LE (stress::peakOrInfinity (view, engineChannels, length), stress::outputBound)
                        << rate << " Hz, block " << blockSize << ", " << channels << " channels";

                    for (int c = engineChannels; c < channels; ++c)
                        for (int n = 0; n < length; ++n)
                            ASSERT_EQ (view.getSample (c, n), input.getSample (c, n)) << "a channel beyond the buses was changed";
                }
            }

    // The sum over all blocks, so a single allocation in any configuration fails the test.
    EXPECT_EQ (allocations, 0);
}

/** The engine rebuilds its channel stages for any channel count a host may configure. */
TEST (RepeatedPrepare, TheEngineFollowsEveryChannelCount)
{
    TransientEngine engine;
    OrvennaAudioProcessor parameterSource;
    stress::automate (parameterSource, "syn_level", 1.0f);
    const auto snapshot = parameterSource.takeParameterSnapshot();
    stress::DrumSource source;
    juce::AudioBuffer<float> buffer (8, 512);

    // The counts rise, fall, return to zero and rise again, so the stages are rebuilt in both
    // directions: 27 prepares in all.
    for (const auto channels : { 0, 1, 2, 6, 8, 3, 1, 0, 2 })
        for (const auto rate : { 8000.0, 48000.0, 384000.0 })
        {
            engine.prepare (rate, 512, channels);
            ASSERT_EQ (engine.getNumChannels(), channels);

            // All eight channels are filled, so the channels above the prepared count carry signal
            // that must come out unchanged.
            source.fill (buffer, 8, 512);
            const juce::AudioBuffer<float> input (buffer);
            engine.process (buffer, snapshot);

            ASSERT_LE (stress::peakOrInfinity (buffer, channels, 512), stress::outputBound)
                << channels << " channels at " << rate;
            for (int c = channels; c < 8; ++c)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (c), input.getReadPointer (c), 512 * sizeof (float)), 0)
                    << "channel " << c << " has no stages and must pass through";
        }
}
} // namespace
