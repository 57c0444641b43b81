#include "dsp/EnvelopeFollower.h"
#include "dsp/TransientShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
struct StepCase
{
    double sampleRate;
    float level;
    std::vector<int> expectedTransientSamples;
};

class StepDetection : public ::testing::TestWithParam<StepCase>
{
};

// From silence, a step to a constant level; which samples of the step count as transients.
TEST_P (StepDetection, FiresOnTheExpectedSamplesOfTheStepOnly)
{
    const auto& step = GetParam();
    TransientShaper shaper (step.sampleRate);

    for (int n = 0; n < 1000; ++n)
        shaper.process (0.0f, 0.0f);

    std::vector<int> detected;
    for (int n = 0; n < static_cast<int> (step.sampleRate); ++n)
    {
        shaper.process (step.level, step.level);
        if (shaper.isTransient())
            detected.push_back (n);
    }

    EXPECT_EQ (detected, step.expectedTransientSamples);
}

INSTANTIATE_TEST_SUITE_P (Rates, StepDetection,
                          ::testing::Values (StepCase { 44100.0, 0.01f, { 0, 1 } }, StepCase { 44100.0, 1.0f, { 0, 1 } },
                                             StepCase { 48000.0, 0.01f, { 0, 1 } }, StepCase { 48000.0, 0.5f, { 0, 1 } },
                                             StepCase { 44100.0, 0.004f, { 1 } }, StepCase { 48000.0, 0.004f, { 1 } },
                                             StepCase { 44100.0, 0.002f, {} }, StepCase { 48000.0, 0.002f, {} },
                                             // Above 48 kHz the difference must grow by 1.5 per
                                             // 48 kHz period: 1.2247 per sample at 96 kHz, which the
                                             // fast follower's rise meets on three samples; of
                                             // those, one per 48 kHz period is passed on.
                                             StepCase { 96000.0, 0.01f, { 1, 3 } }, StepCase { 88200.0, 0.01f, { 0, 2 } },
                                             StepCase { 192000.0, 0.01f, { 2, 6 } }, StepCase { 176400.0, 0.01f, { 1, 5 } }));

TEST (TransientShaper, SilenceLeavesEveryAmountAtZero)
{
    TransientShaper shaper (48000.0);
    shaper.setAttackDb (15.0f);
    shaper.setSustainDb (24.0f);

    for (int n = 0; n < 100; ++n)
        shaper.process (0.8f, 0.8f);
    for (int n = 0; n < 48000 * 10; ++n)
        shaper.process (0.0f, 0.0f);

    EXPECT_EQ (shaper.activity(), 0.0f);
    EXPECT_FALSE (shaper.isTransient());
    // Both amounts are 0, so both factors are exactly 1.
    EXPECT_EQ (shaper.process (0.25f, 0.0f), 0.25f);
}

TEST (TransientShaper, OnlyTheDetectorInputDecides)
{
    TransientShaper loud (48000.0);
    TransientShaper silent (48000.0);

    for (int n = 0; n < 200; ++n)
    {
        const float detector = n >= 100 ? 0.7f : 0.0f;
        loud.process (detector, detector);
        silent.process (0.0f, detector);
        ASSERT_EQ (loud.isTransient(), silent.isTransient()) << n;
        ASSERT_EQ (loud.activity(), silent.activity()) << n;
    }
}

/** A decaying 60 Hz burst, then a run of silence: as it is, and with the tiniest sound at its end,
    which makes the run go the way of any sound. */
struct SilentRun
{
    std::vector<float> burst;
    std::vector<float> silence = std::vector<float> (64, 0.0f);
    std::vector<float> almostSilence = std::vector<float> (64, 0.0f);

    SilentRun()
    {
        for (int n = 0; n < 640; ++n)
            burst.push_back (std::sin (static_cast<float> (n) * 0.00785f) * std::exp (static_cast<float> (n) * -0.004f));
        almostSilence.back() = 1.0e-30f;
    }
};

// In silence the followers take a shorter way; up to the sample that differs, it must be exactly
// the way every other run goes.
TEST (TransientShaper, SilentRunFollowsExactlyAsAnyOtherRun)
{
    const SilentRun input;
    TransientShaper silent (48000.0), almostSilent (48000.0);
    std::vector<float> transient (640), sustain (640), transientB (640), sustainB (640);
    std::vector<char> flags (640), flagsB (640);
    silent.detect (input.burst.data(), 640, transient.data(), sustain.data(), reinterpret_cast<bool*> (flags.data()));
    almostSilent.detect (input.burst.data(), 640, transientB.data(), sustainB.data(), reinterpret_cast<bool*> (flagsB.data()));

    silent.detect (input.silence.data(), 64, transient.data(), sustain.data(), reinterpret_cast<bool*> (flags.data()));
    almostSilent.detect (input.almostSilence.data(), 64, transientB.data(), sustainB.data(),
                         reinterpret_cast<bool*> (flagsB.data()));
    float largestSustain = 0.0f;
    for (size_t n = 0; n < 63; ++n)
    {
        ASSERT_EQ (transient[n], transientB[n]) << n;
        ASSERT_EQ (sustain[n], sustainB[n]) << n;
        largestSustain = std::max (largestSustain, sustain[n]);
    }
    EXPECT_GT (largestSustain, 0.0f); // the followers were still releasing
}

TEST (EnvelopeFollower, SilentRunFollowsExactlyAsAnyOtherRun)
{
    const SilentRun input;
    EnvelopeFollower silent (48000.0), almostSilent (48000.0);
    std::vector<float> envelopes (640), envelopesB (640);
    silent.follow (input.burst.data(), envelopes.data(), 640);
    almostSilent.follow (input.burst.data(), envelopesB.data(), 640);

    silent.follow (input.silence.data(), envelopes.data(), 64);
    almostSilent.follow (input.almostSilence.data(), envelopesB.data(), 64);
    for (size_t n = 0; n < 63; ++n)
        ASSERT_EQ (envelopes[n], envelopesB[n]) << n;
    EXPECT_GT (envelopes[62], 0.0f);
}

// Silence into a follower at rest leaves it at +0, and what follows goes as from a fresh follower.
TEST (EnvelopeFollower, SilenceAtRestStaysAtRest)
{
    const SilentRun input;
    EnvelopeFollower rested (48000.0), fresh (48000.0);
    std::vector<float> envelopes (640, 1.0f), envelopesB (640);
    rested.follow (input.silence.data(), envelopes.data(), 64);
    for (size_t n = 0; n < 64; ++n)
        ASSERT_TRUE (envelopes[n] == 0.0f && ! std::signbit (envelopes[n])) << n;

    rested.follow (input.burst.data(), envelopes.data(), 640);
    fresh.follow (input.burst.data(), envelopesB.data(), 640);
    EXPECT_EQ (envelopes, envelopesB);
}

TEST (EnvelopeFollower, MapsEnvelopeThroughSensitivityAndCeiling)
{
    EnvelopeFollower follower (48000.0);
    follower.setAttack (0.0f);                       // jumps to any larger input at once
    EXPECT_FLOAT_EQ (follower.process (0.3f), 0.3f); // sensitivity 0.5: output = envelope

    follower.setSensitivity (1.0f);
    EXPECT_FLOAT_EQ (follower.process (0.3f), 0.6f);
    EXPECT_FLOAT_EQ (follower.process (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (follower.process (0.9f), 1.0f);

    follower.setSensitivity (7.0f);
    EXPECT_FLOAT_EQ (follower.process (0.2f), 1.0f); // sensitivity is clamped to 1
}

TEST (EnvelopeFollower, NegativeAttackMeansInstantAttack)
{
    EnvelopeFollower follower (44100.0);
    follower.setAttack (-5.0f);
    follower.process (-0.8f);
    EXPECT_FLOAT_EQ (follower.getEnvelope(), 0.8f);
}

TEST (EnvelopeFollower, ReleaseFollowsItsTimeConstantAndPrepareKeepsTheEnvelope)
{
    EnvelopeFollower follower (1000.0);
    follower.setAttack (0.0f);
    follower.setRelease (10.0f); // 10 samples at 1 kHz
    follower.process (1.0f);
    for (int n = 0; n < 10; ++n)
        follower.process (0.0f);
    EXPECT_NEAR (follower.getEnvelope(), std::exp (-1.0f), 1e-5f);

    const float before = follower.getEnvelope();
    follower.prepare (-1.0); // falls back to 44.1 kHz
    EXPECT_EQ (follower.getEnvelope(), before);
    follower.process (0.0f);
    EXPECT_NEAR (follower.getEnvelope(), before * std::exp (-1.0f / 441.0f), 1e-6f);
}
} // namespace
