/*
 * Checks TransientShaper and BodyRefiner sample by sample against gains worked out in closed form.
 * Every shaper test feeds the percussive drumLike signal into both arguments of process and reads
 * the gain as output over input. The BodyRefiner tests follow one setup order: set tilt, gain and
 * damping, then retrigger, then process. They read the DC gain from a settled unit step and time
 * the damping cutoff from the retrigger. They also check that block processing with a DampingRun
 * matches per-sample processing bit for bit, signed zeros included.
 */
#include "dsp/BodyRefiner.h"
#include "dsp/TransientShaper.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
// A percussive detector signal: silence, a sharp onset, then an exponential tail.
float drumLike (int n)
{
    // The first 50 samples are exact zeros, so the onset is at n = 50. After that the level falls
    // by a factor of e every 2000 samples: n = 2050 gives 0.9 / e ≈ 0.331.
    if (n < 50)
        return 0.0f;
    return 0.9f * std::exp (-static_cast<float> (n - 50) / 2000.0f);
}

TEST (TransientShaper, ZeroDecibelsPassesTheInputUnchanged)
{
    TransientShaper shaper (48000.0);
    // Exact equality is required, so settings this close to 0 dB must be treated as off rather
    // than applied as a gain that is almost 1.
    shaper.setAttackDb (0.005f);
    shaper.setSustainDb (-0.01f);

    for (int n = 0; n < 20000; ++n)
    {
        // Alternating the sign makes half the samples negative, so a gain applied to the magnitude
        // alone would fail here.
        const float x = drumLike (n) * (n % 2 == 0 ? 1.0f : -1.0f);
        ASSERT_EQ (shaper.process (x, x), x) << n;
    }
}

TEST (TransientShaper, AttackGainAppliesInProportionToTheTransientAmount)
{
    TransientShaper shaper (48000.0);
    shaper.setAttackDb (15.0f);
    // 15 dB as an amplitude ratio is 10^(15/20) = 10^0.75 ≈ 5.62.
    const float fullGain = std::pow (10.0f, 0.75f);
    bool sawPartialAmount = false;

    for (int n = 0; n < 4000; ++n)
    {
        const float x = drumLike (n);
        const float y = shaper.process (x, x);
        const float amount = shaper.activity();
        if (x != 0.0f)
        {
            // The gain moves linearly in amplitude from 1 at activity 0 to fullGain at activity 1,
            // not linearly in decibels.
            ASSERT_NEAR (y / x, (fullGain - 1.0f) * amount + 1.0f, 1e-4f) << n;
        }
        // This requires at least one sample with activity strictly between the ends, so the linear
        // law is exercised and not only its endpoints.
        sawPartialAmount = sawPartialAmount || (amount > 0.2f && amount < 0.8f);
    }
    EXPECT_TRUE (sawPartialAmount);
    // Worked value: activity 0.5 gives (5.623 - 1) * 0.5 + 1 ≈ 3.31.
    EXPECT_NEAR ((fullGain - 1.0f) * 0.5f + 1.0f, 3.31f, 0.005f);
}

TEST (TransientShaper, AttackIsClampedToFifteenDecibels)
{
    TransientShaper clamped (48000.0);
    TransientShaper reference (48000.0);
    clamped.setAttackDb (20.0f);
    reference.setAttackDb (15.0f);
    // Bit-equal output also needs -40 dB of sustain to act exactly like -24 dB, so this test
    // depends on the sustain limit too.
    clamped.setSustainDb (-40.0f);
    reference.setSustainDb (-24.0f);

    for (int n = 0; n < 4000; ++n)
    {
        const float x = drumLike (n);
        ASSERT_EQ (clamped.process (x, x), reference.process (x, x)) << n;
    }
}

TEST (TransientShaper, NegativeSustainLowersTheTailOnly)
{
    TransientShaper shaper (48000.0);
    shaper.setSustainDb (-24.0f);

    float onset = 0.0f;
    float tail = 0.0f;
    for (int n = 0; n < 20000; ++n)
    {
        const float x = drumLike (n);
        const float y = shaper.process (x, x);
        // n = 50 is the first non-zero sample, so this ratio is the gain at the onset.
        if (n == 50)
            onset = y / x;
        if (n == 19999)
            tail = y / x;
    }
    EXPECT_NEAR (onset, 1.0f, 1e-3f);
    EXPECT_LT (tail, 0.5f);
    // The tail gain may drop but never below the -24 dB floor, 10^(-1.2) ≈ 0.063.
    EXPECT_GE (tail, std::pow (10.0f, -24.0f / 20.0f));
}

// After 20000 samples of a unit step the filter has settled, so the last output is the DC gain.
float settledDcGain (double sampleRate, float tiltDb)
{
    BodyRefiner body (sampleRate);
    body.setTilt (tiltDb);
    float out = 0.0f;
    for (int n = 0; n < 20000; ++n)
        out = body.process (1.0f);
    return out;
}

double negativeTiltDcGain (double sampleRate, double tiltDb)
{
    const double k = std::tan (0.5 * 2.0 * M_PI * 1000.0 / sampleRate);
    const double a = (k - 1.0) / (k + 1.0);
    const double s = std::sqrt (std::pow (10.0, tiltDb / 20.0));
    return (s + a) / (2.0 * (1.0 + a));
}

TEST (BodyRefiner, RaisedTiltKeepsUnityGainAtZeroHertz)
{
    // Positive tilts, even 40 dB, must leave DC at exactly unity within 1e-4.
    for (const float tilt : { 0.5f, 3.0f, 12.0f, 40.0f })
        EXPECT_NEAR (settledDcGain (48000.0, tilt), 1.0f, 1e-4f) << tilt;
}

TEST (BodyRefiner, LoweredTiltIsNotNormalised)
{
    EXPECT_NEAR (settledDcGain (48000.0, -12.0f), -1.53f, 0.005f);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float tilt : { -0.5f, -3.0f, -12.0f })
            EXPECT_NEAR (settledDcGain (rate, tilt), negativeTiltDcGain (rate, tilt), 1e-3) << rate << " " << tilt;
}

TEST (BodyRefiner, TinyTiltPassesTheInputUnchanged)
{
    BodyRefiner body (48000.0);
    body.setTilt (0.005f);
    body.setGain (-3.0f); // clamped to 0...
    // At gain 0 even an active input must come out as exact zero.
    EXPECT_EQ (body.process (0.7f), 0.0f);
    body.setGain (1.0f);
    for (int n = 0; n < 100; ++n)
    {
        const float x = std::sin (0.3f * static_cast<float> (n));
        // With gain 1 and a tilt this small the refiner must be an exact pass-through.
        ASSERT_EQ (body.process (x), x);
    }
}

TEST (BodyRefiner, WithoutDampingRetriggersChangeNothing)
{
    BodyRefiner plain (48000.0);
    BodyRefiner retriggered (48000.0);
    for (auto* body : { &plain, &retriggered })
    {
        body->setTilt (5.0f);
        body->setGain (1.5f);
        // A damping this small counts as none, so retriggering every 300 samples must leave the
        // output bit for bit the same.
        body->setDamping (0.0009f);
    }

    for (int n = 0; n < 5000; ++n)
    {
        if (n % 300 == 0)
            retriggered.retrigger();
        const float x = std::sin (0.05f * static_cast<float> (n)) + 0.3f;
        ASSERT_EQ (plain.process (x), retriggered.process (x)) << n;
    }
}

// With damping 1 the output is the low-pass alone, so a unit step after a retrigger shows 1 - c.
TEST (BodyRefiner, DampingOpensAtTheRetriggerAndClosesToItsFloor)
{
    const double rate = 48000.0;
    BodyRefiner body (rate);
    body.setDamping (1.0f);

    body.retrigger();
    // The cutoff starts near 0.45 of the rate (21600 Hz) and falls toward a 200 Hz floor, with a
    // time constant of 2 seconds at damping 1.
    const double fall = std::exp (-(1.0 / rate) / 2.0);
    const double cutoff = fall * (0.45 * rate - 200.0) + 200.0;
    EXPECT_NEAR (body.process (1.0f), 1.0 - std::exp (-cutoff * 2.0 * M_PI / rate), 1e-5);

    // 60 seconds is 30 time constants, so the cutoff sits at its floor and the low-pass passes the
    // step fully.
    for (int n = 0; n < 60 * 48000; ++n)
        body.process (1.0f);
    const float settled = body.process (1.0f);
    EXPECT_NEAR (settled, 1.0f, 1e-4f);
    // One sample of silence keeps the fraction c of the state: c of a 200 Hz cutoff.
    EXPECT_NEAR (body.process (0.0f) / settled, std::exp (-200.0 * 2.0 * M_PI / rate), 1e-5);
}

TEST (BodyRefiner, DampingIsClampedAndBlendsWithTheDirectPath)
{
    BodyRefiner half (48000.0);
    half.setDamping (0.5f);
    half.retrigger();
    const float out = half.process (1.0f);
    // At damping 0.5 the fall is half as fast and the floor rises to 1200 Hz. The output is half
    // direct path plus half low-pass.
    const double fall = std::exp (-(1.0 / 48000.0) * 0.5 / 2.0);
    const double cutoff = fall * (0.45 * 48000.0 - 1200.0) + 1200.0;
    EXPECT_NEAR (out, 0.5 + 0.5 * (1.0 - std::exp (-cutoff * 2.0 * M_PI / 48000.0)), 1e-5);

    BodyRefiner over (48000.0);
    BodyRefiner full (48000.0);
    // Damping 3 must match damping 1 exactly, so values above 1 are clamped.
    over.setDamping (3.0f);
    full.setDamping (1.0f);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (over.process (0.5f), full.process (0.5f));
}

// Silence after a sound, in runs, must come out bit for bit as sample by sample: the filters
// come to rest and stay there, and the sign of each zero follows the input's.
struct SilenceAfterSound
{
    float damping;
    float tiltDb;
    // The sign of this zero matters: the test compares bits, so -0 and +0 differ.
    float zero;       // the silence's first sample
    bool alternating; // the silence's zeros change sign every sample
};

class BodyRefinerSilence : public ::testing::TestWithParam<SilenceAfterSound>
{
};

TEST_P (BodyRefinerSilence, InRunsComesOutAsSampleBySample)
{
    const juce::ScopedNoDenormals noDenormals; // as the plug-in processes: without it the filters never rest
    const auto settings = GetParam();
    BodyRefiner inRuns (48000.0), bySample (48000.0);
    for (auto* body : { &inRuns, &bySample })
    {
        body->setGain (1.3f);
        body->setTilt (settings.tiltDb);
        body->setDamping (settings.damping);
        body->retrigger();
    }

    // 300 samples of offset sine come first, then 7700 samples of the chosen zero.
    std::vector<float> input (8000, settings.zero);
    for (size_t n = 0; n < input.size(); ++n)
        if (n < 300)
            input[n] = std::sin (0.21f * static_cast<float> (n)) * 0.3f - 0.5f;
        else if (settings.alternating && n % 2 == 1)
            input[n] = -settings.zero;

    auto expected = input;
    for (auto& x : expected)
        x = bySample.process (x);

    auto actual = input;
    std::array<float, 64> coefficients {};
    // 8000 is 125 runs of 64. Each run gets a fresh DampingRun and processes the buffer in place.
    for (size_t start = 0; start < actual.size(); start += coefficients.size())
    {
        DampingRun run;
        inRuns.process (actual.data() + start, static_cast<int> (coefficients.size()), coefficients.data(), run);
    }

    // This exact zero shows the filter state decayed all the way to rest.
    EXPECT_EQ (actual.back(), 0.0f); // the filters came to rest
    for (size_t n = 0; n < actual.size(); ++n)
        ASSERT_EQ (std::memcmp (&actual[n], &expected[n], sizeof (float)), 0) << n << ": " << actual[n] << " " << expected[n];
}

// A tilt raised by less than about 2 dB keeps the sign of -0 through the filter; others give +0.
const SilenceAfterSound silences[] = {
    { 0.6f, 5.0f, 0.0f, false },  { 0.6f, 5.0f, -0.0f, false },  { 0.6f, 1.0f, -0.0f, false },
    { 0.0f, 1.0f, -0.0f, false }, { 0.6f, -7.0f, -0.0f, false }, { 0.6f, -7.0f, 0.0f, true },
    { 1.0f, 0.0f, -0.0f, false }, { 0.0f, 5.0f, -0.0f, false },  { 0.0f, -7.0f, 0.0f, false },
};

INSTANTIATE_TEST_SUITE_P (Settings, BodyRefinerSilence, ::testing::ValuesIn (silences));
} // namespace

// Two channels share the damping clock of each run; a silent channel at rest works out no
// coefficients, and the next one must then work them out itself.
TEST (BodyRefiner, ABodyAfterASilentOneGetsItsOwnCoefficients)
{
    // Without denormal flushing the filters would never come to rest, so the silent channel would
    // never skip its coefficients.
    const juce::ScopedNoDenormals noDenormals;
    BodyRefiner silent (48000.0), sounding (48000.0), alone (48000.0);
    for (auto* body : { &silent, &sounding, &alone })
    {
        body->setTilt (3.0f);
        body->setDamping (0.6f);
        body->retrigger();
    }

    std::array<float, 64> quiet {}, loud {}, coefficients {};
    for (int start = 0; start < 4096; start += 64)
    {
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = std::sin (0.1f * static_cast<float> (start + static_cast<int> (i)));
        quiet.fill (0.0f);
        auto expected = loud;
        for (auto& x : expected)
            x = alone.process (x);

        // One DampingRun and one coefficient buffer are shared by both channels in the run, as
        // they would be across the channels of a block.
        DampingRun shared;
        silent.process (quiet.data(), 64, coefficients.data(), shared);
        sounding.process (loud.data(), 64, coefficients.data(), shared);
        ASSERT_EQ (loud, expected) << start;
    }
}
