/*
 * Tests the stage that mixes dry and wet samples, applies output gain and soft-clips the result.
 * In the tests, per-sample process(dry, wet) and a block process both give the clipped blend. The
 * first dry/wet or gain value after construction applies at once. A later change glides in a
 * straight line over 20 ms, restarting from wherever the current glide stands, and setting the
 * same target again leaves a running glide alone. glideLengthFor turns a sample rate into that
 * glide length in samples.
 */
#include "dsp/OutputMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
// One input sample, given as the wet signal of a default mixer, with its expected clipped output.
struct ClipCase
{
    float input;
    float expected;
};

class SoftClip : public ::testing::TestWithParam<ClipCase>
{
};

// Inputs up to the knee pass unchanged. Larger ones are bent under a bound: 2 gives about 1.24 and
// 100 about 1.34, and the curve is symmetric for negative input.
TEST_P (SoftClip, MapsSamplesAboveTheKnee)
{
    OutputMixer mixer;
    EXPECT_NEAR (mixer.process (0.0f, GetParam().input), GetParam().expected, 2e-7f);
}

INSTANTIATE_TEST_SUITE_P (Values, SoftClip,
                          ::testing::Values (ClipCase { 0.5f, 0.5f }, ClipCase { 0.8912509f, 0.8912509f },
                                             ClipCase { 1.0f, 0.9452252f }, ClipCase { -1.0f, -0.9452252f },
                                             ClipCase { 2.0f, 1.2385753f }, ClipCase { 100.0f, 1.3368584f }));

/** A mixer whose settings were given before any audio: they apply at once. */
OutputMixer settledMixer (float dryWet, float outputGain)
{
    OutputMixer mixer;
    mixer.setDryWet (dryWet);
    mixer.setOutputGain (outputGain);
    return mixer;
}

TEST (OutputMixer, DryOnlyPassesTheDryInput)
{
    // A dry/wet of −0.5 acts as fully dry. Dry samples still pass the clipper, so a dry 1.0 comes
    // out as 0.9452252.
    auto mixer = settledMixer (-0.5f, 1.0f);
    EXPECT_EQ (mixer.process (0.3f, 0.9f), 0.3f);
    EXPECT_EQ (mixer.process (-0.89f, 0.9f), -0.89f);
    EXPECT_NEAR (mixer.process (1.0f, 0.0f), 0.9452252f, 2e-7f);
}

// At 0.25 the output is 0.75·0.8 + 0.25·0 = 0.6.
TEST (OutputMixer, HalfBlendIsThePlainAverage)
{
    EXPECT_FLOAT_EQ (settledMixer (0.5f, 1.0f).process (0.6f, 0.2f), 0.4f);
    EXPECT_FLOAT_EQ (settledMixer (0.25f, 1.0f).process (0.8f, 0.0f), 0.6f);
}

// Gain 2 doubles 0.25 to 0.5, below the knee. Gain 3.98107 on 1.0 is clipped to between 1.2 and
// 1.337. A negative gain gives silence.
TEST (OutputMixer, GainIsAppliedBeforeTheClipperAndBounded)
{
    EXPECT_FLOAT_EQ (settledMixer (1.0f, 2.0f).process (0.0f, 0.25f), 0.5f);
    auto loudest = settledMixer (1.0f, 3.98107f);
    EXPECT_LT (loudest.process (0.0f, 1.0f), 1.337f);
    EXPECT_GT (loudest.process (0.0f, 1.0f), 1.2f);
    EXPECT_EQ (settledMixer (1.0f, -1.0f).process (0.0f, 1.0f), 0.0f);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Dry/wet and output gain glide to a new value in 20 ms.

namespace
{
constexpr double glideRate = 48000.0;
// 0.02 s × 48000 = 960 samples.
constexpr int glideLength = 960; // 20 ms at 48 kHz
constexpr float dryInput = 0.2f;
constexpr float wetInput = 0.6f;

/** One of the two settings, and what the mixer gives for the inputs above at a value of it. */
struct GlidingSetting
{
    const char* name;
    void (OutputMixer::*set) (float);
    float from;
    float to;
    float (*output) (float value);
};

// from and to are chosen so every expected output stays below the clipper's knee (at most 0.6 for
// dry/wet and 1.25·0.6 = 0.75 for gain). The outputs can then be computed without the clipper.
const GlidingSetting glidingSettings[] {
    { "dry/wet", &OutputMixer::setDryWet, 0.25f, 1.0f, [] (float d) { return (1.0f - d) * dryInput + d * wetInput; } },
    { "output gain", &OutputMixer::setOutputGain, 1.25f, 0.5f, [] (float g) { return wetInput * g; } },
};

class Glide : public ::testing::TestWithParam<GlidingSetting>
{
protected:
    const GlidingSetting& setting() const { return GetParam(); }
    void set (OutputMixer& mixer, float value) const { (mixer.*setting().set) (value); }
    float valueAt (float start, float end, int n) const
    {
        // Linear position n samples into a glide, e.g. halfway (n = 480) from 0.25 to 1.0 is
        // 0.625. From glideLength on it is the end value exactly.
        return n >= glideLength ? end : start + (end - start) * (static_cast<float> (n) / glideLength);
    }
};

TEST_P (Glide, FirstValueAfterConstructionIsTakenAtOnce)
{
    OutputMixer mixer (glideRate);
    set (mixer, setting().from);
    EXPECT_FALSE (mixer.isGliding());
    EXPECT_EQ (mixer.process (dryInput, wetInput), setting().output (setting().from));
}

TEST_P (Glide, ChangeMovesAlongAStraightLineOfTwentyMilliseconds)
{
    OutputMixer mixer (glideRate);
    set (mixer, setting().from);
    set (mixer, setting().to);
    for (int n = 0; n < glideLength + 100; ++n)
        ASSERT_NEAR (mixer.process (dryInput, wetInput), setting().output (valueAt (setting().from, setting().to, n)), 1e-6f)
            << n;
    EXPECT_FALSE (mixer.isGliding());
    EXPECT_EQ (mixer.process (dryInput, wetInput), setting().output (setting().to)) << "settles exactly";
}

// After a quarter of the glide the value stands at from + (to − from)/4, e.g. 0.4375 for dry/wet.
// Setting `from` again then starts a full 960-sample glide from that point.
TEST_P (Glide, ChangeDuringAGlideStartsWhereTheGlideStands)
{
    OutputMixer mixer (glideRate);
    set (mixer, setting().from);
    set (mixer, setting().to);
    for (int n = 0; n < glideLength / 4; ++n)
        mixer.process (dryInput, wetInput);

    const float standing = valueAt (setting().from, setting().to, glideLength / 4);
    set (mixer, setting().from);
    for (int n = 0; n < glideLength + 10; ++n)
        ASSERT_NEAR (mixer.process (dryInput, wetInput), setting().output (valueAt (standing, setting().from, n)), 1e-6f) << n;
}

// Repeating the current target each sample must not restart the glide, or it would never finish.
TEST_P (Glide, SameValueAgainLetsTheGlideRunOn)
{
    OutputMixer mixer (glideRate);
    set (mixer, setting().from);
    set (mixer, setting().to);
    for (int n = 0; n < glideLength; ++n)
    {
        set (mixer, setting().to); // as every block start does
        ASSERT_NEAR (mixer.process (dryInput, wetInput), setting().output (valueAt (setting().from, setting().to, n)), 1e-6f)
            << n;
    }
    EXPECT_FALSE (mixer.isGliding());
}

INSTANTIATE_TEST_SUITE_P (Settings, Glide, ::testing::ValuesIn (glidingSettings),
                          [] (const auto& testInfo)
                          { return testInfo.index == 0 ? std::string ("DryWet") : std::string ("OutputGain"); });

// The glide advances per sample whatever the run length. Runs of 959 end just short of the
// 960-sample glide, and 4096 covers all 3000 samples in one call.
TEST (OutputMixerGlide, RunsOfAnyLengthGiveTheSameSamples)
{
    std::vector<float> dry (3000), wet (3000);
    for (size_t n = 0; n < dry.size(); ++n)
    {
        dry[n] = std::sin (0.01f * static_cast<float> (n));
        wet[n] = 0.5f * std::cos (0.03f * static_cast<float> (n));
    }

    const auto render = [&] (int runLength)
    {
        OutputMixer mixer (glideRate);
        mixer.setDryWet (0.1f);
        mixer.setOutputGain (0.3f);
        mixer.setDryWet (0.9f);
        mixer.setOutputGain (1.7f);
        std::vector<float> out (dry.size());
        for (size_t start = 0; start < dry.size(); start += static_cast<size_t> (runLength))
        {
            const auto length = std::min (static_cast<size_t> (runLength), dry.size() - start);
            mixer.process (dry.data() + start, wet.data() + start, out.data() + start, static_cast<int> (length));
        }
        return out;
    };

    const auto reference = render (1);
    for (int runLength : { 7, 64, 959, 4096 })
        EXPECT_EQ (render (runLength), reference) << "runs of " << runLength;
}

TEST (OutputMixerGlide, LastsTwentyMillisecondsAtEveryRate)
{
    // 20 ms at 44.1 kHz is 882 samples and at 192 kHz 3840. A rate of 0 gives the 44.1 kHz length.
    EXPECT_EQ (OutputMixer::glideLengthFor (44100.0), 882);
    EXPECT_EQ (OutputMixer::glideLengthFor (48000.0), 960);
    EXPECT_EQ (OutputMixer::glideLengthFor (192000.0), 3840);
    EXPECT_EQ (OutputMixer::glideLengthFor (0.0), 882) << "an invalid rate counts as 44.1 kHz";
}
} // namespace
