#include "StressSupport.h"

#include "presets/FactoryPresets.h"
#include "support/AllocationCounter.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <array>

namespace presets = ostrevane::orvenna::presets;

namespace
{
// Ten minutes of audio, shared out among the factory presets; processed as fast as the machine
// goes (a few seconds in an optimised build).
constexpr double soakSeconds = 600.0;
constexpr int maxBlock = 2048;

struct SoakResult
{
    long allocations = 0;
    float peak = 0.0f;
    bool lastBlockFinite = false;
};

/** Runs one preset for its share of the soak at the given rate: irregular block sizes, and now
    and then a random parameter moved to a random value, as automation lanes do. */
SoakResult soakPreset (int presetIndex, double sampleRate, stress::Random& random)
{
    OrvennaAudioProcessor processor;
    TestPlayHead playHead (TestPlayHead::Mode::positionWithTempo, 90.0 + 10.0 * presetIndex);
    processor.setPlayHead (&playHead);
    processor.setCurrentProgram (presetIndex);
    processor.prepareToPlay (sampleRate, maxBlock);

    const auto frames = static_cast<long> (soakSeconds / presets::getNumFactoryPresets() * sampleRate);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    stress::DrumSource source;
    SoakResult result;

    for (long done = 0; done < frames;)
    {
        const int length = random.below (4) == 0 ? 1 + random.below (maxBlock) : 256;
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);
        source.fill (block, 2, length);

        if (random.below (4) == 0)
            stress::automateRandomParameter (processor, random);

        allocationCounter::start();
        processor.processBlock (block, midi);
        allocationCounter::stop();
        result.allocations += allocationCounter::allocations();

        const float peak = stress::peakOrInfinity (block, 2, length);
        result.peak = std::max (result.peak, peak);
        result.lastBlockFinite = std::isfinite (peak);
        done += length;
    }

    processor.setPlayHead (nullptr);
    return result;
}

class Soak : public ::testing::TestWithParam<int>
{
};

TEST_P (Soak, MinutesOfAutomatedAudioStayFiniteBoundedAndOffTheHeap)
{
    constexpr std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };
    const int presetIndex = GetParam();
    stress::Random random { 0x9e3779b9u + static_cast<std::uint32_t> (presetIndex) };

    const auto result = soakPreset (presetIndex, rates[static_cast<size_t> (presetIndex) % rates.size()], random);

    EXPECT_EQ (result.allocations, 0);
    EXPECT_TRUE (result.lastBlockFinite);
    EXPECT_LE (result.peak, stress::outputBound) << "infinity stands for a non-finite sample";
    EXPECT_GT (result.peak, 0.0f) << "the soak must have produced sound";
}

INSTANTIATE_TEST_SUITE_P (EveryFactoryPreset, Soak, ::testing::Range (0, presets::getNumFactoryPresets()));
} // namespace
