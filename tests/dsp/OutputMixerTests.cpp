#include "dsp/OutputMixer.h"

#include <gtest/gtest.h>

using namespace ostrevane::orvenna::dsp;

namespace
{
struct ClipCase
{
    float input;
    float expected;
};

class SoftClip : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P (SoftClip, MapsSamplesAboveTheKnee)
{
    OutputMixer mixer;
    EXPECT_NEAR (mixer.process (0.0f, GetParam().input), GetParam().expected, 2e-7f);
}

INSTANTIATE_TEST_SUITE_P (Values, SoftClip,
                          ::testing::Values (ClipCase { 0.5f, 0.5f }, ClipCase { 0.8912509f, 0.8912509f },
                                             ClipCase { 1.0f, 0.9452252f }, ClipCase { -1.0f, -0.9452252f },
                                             ClipCase { 2.0f, 1.2385753f }, ClipCase { 100.0f, 1.3368584f }));

TEST (OutputMixer, DryOnlyPassesTheDryInput)
{
    OutputMixer mixer;
    mixer.setDryWet (-0.5f);
    EXPECT_EQ (mixer.process (0.3f, 0.9f), 0.3f);
    EXPECT_EQ (mixer.process (-0.89f, 0.9f), -0.89f);
    EXPECT_NEAR (mixer.process (1.0f, 0.0f), 0.9452252f, 2e-7f);
}

TEST (OutputMixer, HalfBlendIsThePlainAverage)
{
    OutputMixer mixer;
    mixer.setDryWet (0.5f);
    EXPECT_FLOAT_EQ (mixer.process (0.6f, 0.2f), 0.4f);
    mixer.setDryWet (0.25f);
    EXPECT_FLOAT_EQ (mixer.process (0.8f, 0.0f), 0.6f);
}

TEST (OutputMixer, GainIsAppliedBeforeTheClipperAndBounded)
{
    OutputMixer mixer;
    mixer.setOutputGain (2.0f);
    EXPECT_FLOAT_EQ (mixer.process (0.0f, 0.25f), 0.5f);
    mixer.setOutputGain (3.98107f);
    EXPECT_LT (mixer.process (0.0f, 1.0f), 1.337f);
    EXPECT_GT (mixer.process (0.0f, 1.0f), 1.2f);
    mixer.setOutputGain (-1.0f);
    EXPECT_EQ (mixer.process (0.0f, 1.0f), 0.0f);
}
} // namespace
