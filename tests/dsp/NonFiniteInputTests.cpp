#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace ostrevane::orvenna::dsp;

// Contract: a sample that is not finite (NaN, +inf or -inf) is processed exactly as a 0 in its place
// would be. No stage keeps anything of it, the output stays finite, and from the next finite sample
// on everything (output, meters, cycler) is as if the input had been silent at that sample.
namespace
{
constexpr int blockSize = 256;
constexpr int totalSamples = 188 * blockSize; // about a second
constexpr int burstStart = 6000;              // just after a hit, while bursts, filters and followers are busy

float drums (int channel, int n)
{
    const int sinceHit = n % 4800;
    const float tone =
        0.6f * std::exp (-static_cast<float> (sinceHit) / 900.0f) * std::sin (0.05f * static_cast<float> (sinceHit));
    return channel == 0 ? tone : 0.8f * tone + 0.01f * std::sin (0.3f * static_cast<float> (n));
}

/** Everything that keeps state: detection, shaping, tilt and damping, a ringing engine, cycling and motion. */
ParameterSnapshot busySnapshot()
{
    ParameterSnapshot snapshot;
    snapshot.attack = 9.0f;
    snapshot.sustain = -6.0f;
    snapshot.bodyTilt = 4.0f;
    snapshot.bodyDamping = 0.6f;
    snapshot.synthLevel = 0.5f;
    snapshot.impResonance = 0.9f;
    snapshot.cycleEnabled = true;
    snapshot.cycleMode = static_cast<int> (CycleMode::Random);
    snapshot.dryWet = 0.7f;
    for (auto& lane : snapshot.motion)
    {
        lane.enabled = true;
        lane.depth = 0.7f;
        lane.rateIndex = 7;
    }
    return snapshot;
}

struct NonFiniteCase
{
    const char* name;
    float value;
    int burstLength;
    bool bothChannels;
};

void PrintTo (const NonFiniteCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class NonFiniteInput : public ::testing::TestWithParam<NonFiniteCase>
{
protected:
    /** Runs the drums through a fresh engine, with `value` at the burst's samples. */
    static juce::AudioBuffer<float> run (float value, TransientEngine& engine, std::vector<float>& meters)
    {
        const auto& param = GetParam();
        juce::AudioBuffer<float> buffer (2, totalSamples);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < totalSamples; ++n)
            {
                const bool inBurst = n >= burstStart && n < burstStart + param.burstLength && (c == 0 || param.bothChannels);
                buffer.setSample (c, n, inBurst ? value : drums (c, n));
            }

        engine.prepare (48000.0, blockSize, 2);
        const auto snapshot = busySnapshot();
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
            engine.process (block, snapshot);
            meters.push_back (engine.getTransientActivity());
            meters.push_back (engine.getGainChangeAmount());
            meters.push_back (static_cast<float> (engine.getCyclePosition()));
        }
        return buffer;
    }
};

TEST_P (NonFiniteInput, IsProcessedExactlyAsSilence)
{
    TransientEngine poisoned, silenced;
    std::vector<float> poisonedMeters, silencedMeters;
    const auto out = run (GetParam().value, poisoned, poisonedMeters);
    const auto expected = run (0.0f, silenced, silencedMeters);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < totalSamples; ++n)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (c, n))) << "channel " << c << ", sample " << n;
            ASSERT_EQ (out.getSample (c, n), expected.getSample (c, n)) << "channel " << c << ", sample " << n;
        }
    EXPECT_EQ (poisonedMeters, silencedMeters);
}

// Recovery is real: after the burst the channel carries the processed drums again, not silence.
TEST_P (NonFiniteInput, OutputCarriesOnAfterTheBurst)
{
    TransientEngine engine;
    std::vector<float> meters;
    const auto out = run (GetParam().value, engine, meters);
    const int nextHit = (burstStart / 4800 + 1) * 4800;
    EXPECT_GT (out.getMagnitude (0, nextHit, 2000), 0.1f);
    EXPECT_GT (meters[meters.size() - 3], 0.0f); // transient activity
}

INSTANTIATE_TEST_SUITE_P (
    Values, NonFiniteInput,
    ::testing::Values (NonFiniteCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 1, false },
                       NonFiniteCase { "PlusInfinity", std::numeric_limits<float>::infinity(), 1, false },
                       NonFiniteCase { "MinusInfinity", -std::numeric_limits<float>::infinity(), 1, true },
                       NonFiniteCase { "NaNBurstAcrossBlocks", std::numeric_limits<float>::quiet_NaN(), 700, true },
                       NonFiniteCase { "InfinityBurstInOneChannel", std::numeric_limits<float>::infinity(), 300, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct HugeCase
{
    const char* name;
    float value;
    float limitedTo;
};

void PrintTo (const HugeCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class HugeInput : public ::testing::TestWithParam<HugeCase>
{
protected:
    static juce::AudioBuffer<float> run (float value)
    {
        juce::AudioBuffer<float> buffer (2, totalSamples);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < totalSamples; ++n)
                buffer.setSample (c, n, n >= burstStart && n < burstStart + 300 ? value : drums (c, n));

        TransientEngine engine;
        engine.prepare (48000.0, blockSize, 2);
        auto snapshot = busySnapshot();
        snapshot.attack = 15.0f;
        snapshot.sustain = 24.0f;
        snapshot.bodyGain = 3.98107f;
        snapshot.bodyTilt = 12.0f;
        snapshot.outputGain = 3.98107f;
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
            engine.process (block, snapshot);
        }
        return buffer;
    }
};

// Even with every gain at its maximum, a huge but finite input cannot overflow a stage: the output
// stays within the soft clipper's bound, equals a run with the input at the limit, and recovers.
TEST_P (HugeInput, IsTakenAtTheLimitAndNeverOverflows)
{
    const auto out = run (GetParam().value);
    const auto expected = run (GetParam().limitedTo);
    const float clipperBound = 1.5f * 0.8912509f;

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < totalSamples; ++n)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (c, n))) << "channel " << c << ", sample " << n;
            ASSERT_LE (std::abs (out.getSample (c, n)), clipperBound);
            ASSERT_EQ (out.getSample (c, n), expected.getSample (c, n)) << "channel " << c << ", sample " << n;
        }

    const int nextHit = (burstStart / 4800 + 2) * 4800;
    EXPECT_GT (out.getMagnitude (0, nextHit, 2000), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (
    Values, HugeInput,
    ::testing::Values (HugeCase { "LargestFloat", std::numeric_limits<float>::max(), TransientEngine::inputLimit },
                       HugeCase { "MinusLargestFloat", -std::numeric_limits<float>::max(), -TransientEngine::inputLimit },
                       HugeCase { "TenMillion", 1.0e7f, TransientEngine::inputLimit }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
