#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrevane::orvenna::dsp;

namespace
{
TEST (DspMath, SineOfCyclesAgreesWithTheLibrary)
{
    float worst = 0.0f;
    for (int i = -20000; i <= 40000; ++i)
    {
        const float phase = static_cast<float> (i) / 20000.0f;
        const double exact = std::sin (2.0 * M_PI * static_cast<double> (phase));
        worst = std::max (worst, static_cast<float> (std::abs (dspmath::sinCycles (phase) - exact)));
    }
    EXPECT_LT (worst, 3e-7f);
    EXPECT_EQ (dspmath::sinCycles (0.0f), 0.0f);
    EXPECT_NEAR (dspmath::sinCycles (0.25f), 1.0f, 2e-7f);
}

TEST (DspMath, DecayCurveFollowsTheExponentialAndCanBeReAimed)
{
    dspmath::DecayCurve curve;
    curve.aim (8.0f, 0, 24000);
    for (int p = 0; p < 24000; ++p)
    {
        ASSERT_NEAR (curve.current(), std::exp (-8.0f * static_cast<float> (p) / 24000.0f), 2e-6f) << p;
        curve.advance();
    }

    curve.aim (2.0f, 1200, 2400);
    EXPECT_NEAR (curve.current(), std::exp (-1.0f), 1e-7f);
}

TEST (DspMath, OnePoleCoefficient)
{
    EXPECT_EQ (dspmath::onePoleCoefficient (0.0f, 48000.0), 0.0f);
    EXPECT_EQ (dspmath::onePoleCoefficient (-3.0f, 48000.0), 0.0f);
    EXPECT_FLOAT_EQ (dspmath::onePoleCoefficient (10.0f, 1000.0), std::exp (-0.1f));
}
} // namespace
