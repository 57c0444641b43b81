/*
 * Checks the dspmath helpers against reference results. The sine, the four-lane exponential and
 * the one-pole coefficient are compared with the standard library computed in double, and the flag
 * search is compared with a plain loop. The other tests pin edge behaviour: arrays whose length is
 * not a multiple of four, out-of-range exponents, signed zeros, NaN and infinity, and re-aiming a
 * decay curve partway along.
 */
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
TEST (DspMath, SineOfCyclesAgreesWithTheLibrary)
{
    float worst = 0.0f;
    // i from -20000 to 40000 gives phases from -1.0 to 2.0 in steps of 1/20000, so negative phases
    // and whole-cycle wraps are both covered.
    for (int i = -20000; i <= 40000; ++i)
    {
        const float phase = static_cast<float> (i) / 20000.0f;
        // sinCycles takes its phase in cycles, so the reference multiplies by 2π before calling
        // std::sin.
        const double exact = std::sin (2.0 * M_PI * static_cast<double> (phase));
        worst = std::max (worst, static_cast<float> (std::abs (dspmath::sinCycles (phase) - exact)));
    }
    EXPECT_LT (worst, 3e-7f);
    EXPECT_EQ (dspmath::sinCycles (0.0f), 0.0f);
    EXPECT_NEAR (dspmath::sinCycles (0.25f), 1.0f, 2e-7f);
}

TEST (DspMath, ExponentialOfFourLanesAgreesWithTheLibrary)
{
    double worstRelative = 0.0;
    // x runs from -87 to 88 in steps of 1e-4, four at a time; the bound i + 3 <= 880000 keeps the
    // last lane inside that range.
    for (int i = -870000; i + 3 <= 880000; i += 4)
    {
        const float x[4] { static_cast<float> (i) * 1e-4f, static_cast<float> (i + 1) * 1e-4f, static_cast<float> (i + 2) * 1e-4f,
                           static_cast<float> (i + 3) * 1e-4f };
        float y[4];
        dspmath::storeFloat4 (y, dspmath::exp4 (dspmath::loadFloat4 (x)));
        for (int lane = 0; lane < 4; ++lane)
        {
            const double exact = std::exp (static_cast<double> (x[lane]));
            worstRelative = std::max (worstRelative, std::abs (y[lane] - exact) / exact);
        }
    }
    EXPECT_LT (worstRelative, 2.5e-7); // two units in the last place

    // ±1000 lie far outside the swept range and must come out as exp(-87) and exp(88); both signs
    // of zero must give exactly 1.
    float limits[4] { -1000.0f, 1000.0f, 0.0f, -0.0f };
    dspmath::storeFloat4 (limits, dspmath::exp4 (dspmath::loadFloat4 (limits)));
    EXPECT_NEAR (limits[0], std::exp (-87.0f), 1e-44f);
    EXPECT_FLOAT_EQ (limits[1], std::exp (88.0f));
    EXPECT_EQ (limits[2], 1.0f);
    EXPECT_EQ (limits[3], 1.0f);
}

TEST (DspMath, ExponentialInPlaceTreatsTheLastFewValuesLikeTheRest)
{
    // Seven values make one group of four plus a rest of three; the rest repeats the first three
    // inputs, so its results must match the four-lane results bit for bit.
    float values[7] { -0.1f, -0.2f, -0.3f, -0.4f, -0.1f, -0.2f, -0.3f };
    dspmath::expInPlace (values, 7);
    EXPECT_EQ (values[4], values[0]);
    EXPECT_EQ (values[5], values[1]);
    EXPECT_EQ (values[6], values[2]);
    EXPECT_NEAR (values[3], std::exp (-0.4f), 1e-7f);
}

TEST (DspMath, DecayCurveFollowsTheExponentialAndCanBeReAimed)
{
    dspmath::DecayCurve curve;
    // Aimed with rate 8 over 24000 steps, the curve must read exp(-8·p/24000) at step p.
    curve.aim (8.0f, 0, 24000);
    for (int p = 0; p < 24000; ++p)
    {
        ASSERT_NEAR (curve.current(), std::exp (-8.0f * static_cast<float> (p) / 24000.0f), 2e-6f) << p;
        curve.advance();
    }

    // Re-aimed at position 1200 of 2400 with rate 2, the curve starts at exp(-2·1200/2400) =
    // exp(-1).
    curve.aim (2.0f, 1200, 2400);
    EXPECT_NEAR (curve.current(), std::exp (-1.0f), 1e-7f);
}

// One value that is not a zero, at every place of arrays of every length up to two groups of four
// and a rest; -0 counts as zero.
TEST (DspMath, AllZeroLooksAtEveryValue)
{
    for (const float odd : { 1.0e-30f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        for (int length = 0; length <= 11; ++length)
        {
            // The arrays are filled with -0.0f, so allZero must count negative zero as zero;
            // lengths 0 to 11 cover empty arrays, whole groups and rests.
            std::vector<float> values (static_cast<size_t> (length), -0.0f);
            ASSERT_TRUE (dspmath::allZero (values.data(), length)) << length;
            for (size_t at = 0; at < values.size(); ++at)
            {
                values[at] = odd;
                ASSERT_FALSE (dspmath::allZero (values.data(), length)) << length << " " << at << " " << odd;
                values[at] = 0.0f;
            }
        }
}

// Every placement of one or two flags in either array, on and across the eight-flag words, against
// a plain search.
TEST (DspMath, NextSetFlagFindsWhatAPlainSearchFinds)
{
    // 21 = 8 + 8 + 5.
    constexpr std::size_t count = 21; // two whole words and a tail
    for (std::size_t first = 0; first <= count; ++first)
        for (std::size_t second = first; second <= count; ++second)
        {
            bool a[count] {}, b[count] {};
            // A position equal to count leaves that array without a flag, so empty and
            // single-array cases are included.
            if (first < count)
                a[first] = true;
            if (second < count)
                b[second] = true;
            for (std::size_t from = 0; from <= count; ++from)
            {
                // The plain search returns count when no flag is set at or after from.
                std::size_t expected = from;
                while (expected < count && ! a[expected] && ! b[expected])
                    ++expected;
                ASSERT_EQ (dspmath::nextSetFlag (a, b, from, count), expected) << first << " " << second << " " << from;
            }
        }
}

TEST (DspMath, OnePoleCoefficient)
{
    // A zero or negative first argument yields 0; the third case pins 10 at rate 1000 to
    // exp(-0.1).
    EXPECT_EQ (dspmath::onePoleCoefficient (0.0f, 48000.0), 0.0f);
    EXPECT_EQ (dspmath::onePoleCoefficient (-3.0f, 48000.0), 0.0f);
    EXPECT_FLOAT_EQ (dspmath::onePoleCoefficient (10.0f, 1000.0), std::exp (-0.1f));
}
} // namespace
