#include "dsp/MotionLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
struct RateCase
{
    int rateIndex;
    float bpm;
    float expectedHz;
};

class LfoRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (LfoRate, FollowsTheTempo)
{
    MotionLfo lfo (48000.0);
    lfo.setRate (GetParam().rateIndex);
    lfo.setBpm (GetParam().bpm);
    EXPECT_NEAR (lfo.getFrequencyHz(), GetParam().expectedHz, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (Divisions, LfoRate,
                          ::testing::Values (RateCase { 5, 120.0f, 4.0f }, RateCase { 0, 120.0f, 0.125f },
                                             RateCase { 10, 120.0f, 12.0f }, RateCase { 11, 120.0f, 1.3333333f },
                                             RateCase { 8, 120.0f, 3.0f }, RateCase { 13, 120.0f, 4.0f },
                                             RateCase { -1, 120.0f, 4.0f }, RateCase { 4, 400.0f, 5.0f },
                                             RateCase { 4, 10.0f, 1.0f / 3.0f }));

/** An oscillator of 1 Hz at 8 Hz sampling: eight ticks per cycle, phases 0, 1/8, 2/8... */
MotionLfo eighthStepLfo (LfoShape shape)
{
    MotionLfo lfo (8.0);
    lfo.setRate (4);
    lfo.setBpm (60.0f);
    lfo.setShape (static_cast<int> (shape));
    lfo.setDepth (1.0f);
    lfo.setEnabled (true);
    return lfo;
}

struct ShapeCase
{
    LfoShape shape;
    std::vector<float> cycle;
};

class LfoShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P (LfoShapes, ProduceTheirWaveOverOneCycle)
{
    auto lfo = eighthStepLfo (GetParam().shape);
    for (size_t n = 0; n < GetParam().cycle.size(); ++n)
        EXPECT_NEAR (lfo.offset (1.0f), GetParam().cycle[n], 1e-6f) << n;
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, LfoShapes,
    ::testing::Values (ShapeCase { LfoShape::Sine,
                                   { 0.0f, 0.70710677f, 1.0f, 0.70710677f, 0.0f, -0.70710677f, -1.0f, -0.70710677f } },
                       ShapeCase { LfoShape::Triangle, { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f } },
                       ShapeCase { LfoShape::Saw, { -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f } },
                       ShapeCase { LfoShape::Square, { 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f } }));

TEST (MotionLfo, UnknownShapeIsSine)
{
    auto lfo = eighthStepLfo (LfoShape::Sine);
    lfo.setShape (9);
    lfo.offset (1.0f);
    EXPECT_NEAR (lfo.offset (1.0f), 0.70710677f, 1e-6f);
}

TEST (MotionLfo, SampleAndHoldDrawsOnlyAtTheWrap)
{
    MotionLfo lfo (10.0); // increments of 0.1, so the phase after the wrap is a rounding remainder
    lfo.setRate (4);
    lfo.setBpm (60.0f);
    lfo.setShape (static_cast<int> (LfoShape::SampleAndHold));
    lfo.setDepth (1.0f);
    lfo.setEnabled (true);

    float previousPhase = 0.0f;
    float held = 0.0f;
    for (int n = 0; n < 25; ++n)
    {
        EXPECT_EQ (lfo.offset (1.0f), held) << n;
        if (lfo.getPhase() < previousPhase)
        {
            const float h = std::sin (lfo.getPhase() * 12345.679f) * 43758.547f;
            held = 2.0f * (h - std::floor (h)) - 1.0f;
        }
        EXPECT_EQ (lfo.getHeldValue(), held) << n;
        previousPhase = lfo.getPhase();
    }
}

TEST (MotionLfo, DisabledLaneNeitherMovesNorSteps)
{
    auto lfo = eighthStepLfo (LfoShape::Saw);
    lfo.setEnabled (false);
    EXPECT_EQ (lfo.modulate (3.0f, -15.0f, 15.0f, 1.0f), 3.0f);
    EXPECT_EQ (lfo.offset (1.0f), 0.0f);
    EXPECT_EQ (lfo.getPhase(), 0.0f);
}

TEST (MotionLfo, SwingIsAFractionOfTheRangeWidth)
{
    MotionLfo lfo (48000.0);
    lfo.setEnabled (true);
    lfo.setDepth (1.0f);
    float quietPeak = 0.0f;
    for (int n = 0; n < 12000; ++n)
        quietPeak = std::max (quietPeak, std::abs (lfo.modulate (0.0f, -15.0f, 15.0f, 0.25f)));
    EXPECT_NEAR (quietPeak, 7.5f, 1e-3f);

    float loudPeak = 0.0f;
    for (int n = 0; n < 12000; ++n)
        loudPeak = std::max (loudPeak, lfo.modulate (0.0f, -15.0f, 15.0f, 3.0f));
    EXPECT_EQ (loudPeak, 15.0f);
}

TEST (MotionLfo, SquareDampingAlternatesBetweenItsEnds)
{
    auto lfo = eighthStepLfo (LfoShape::Square);
    lfo.setDepth (0.5f);
    std::vector<float> values;
    for (int n = 0; n < 8; ++n)
        values.push_back (lfo.modulate (0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ (values, (std::vector<float> { 1, 1, 1, 1, 0, 0, 0, 0 }));
}

class LfoSkipping : public ::testing::TestWithParam<LfoShape>
{
};

TEST_P (LfoSkipping, StepsExactlyLikeReadingTheValue)
{
    MotionLfo read (48000.0);
    MotionLfo skipped (48000.0);
    for (auto* lfo : { &read, &skipped })
    {
        lfo->setEnabled (true);
        lfo->setRate (10);
        lfo->setShape (static_cast<int> (GetParam()));
    }

    for (int n = 0; n < 48000; ++n)
    {
        const float value = read.modulate (0.5f, 0.0f, 1.0f, 0.6f);
        if (n % 32 == 0)
            ASSERT_EQ (skipped.modulate (0.5f, 0.0f, 1.0f, 0.6f), value) << n;
        else
            skipped.skip();
    }
    EXPECT_EQ (skipped.getPhase(), read.getPhase());
}

INSTANTIATE_TEST_SUITE_P (Shapes, LfoSkipping, ::testing::Values (LfoShape::Sine, LfoShape::Saw, LfoShape::SampleAndHold));

TEST (MotionLfo, PrepareKeepsThePhaseAndAdoptsTheRate)
{
    auto lfo = eighthStepLfo (LfoShape::Saw);
    lfo.offset (1.0f);
    lfo.prepare (16.0);
    EXPECT_EQ (lfo.getPhase(), 0.125f);
    EXPECT_NEAR (lfo.offset (1.0f), -0.75f, 1e-6f);
    EXPECT_NEAR (lfo.offset (1.0f), -0.625f, 1e-6f);
}
} // namespace
