/*
 * Tests a tempo-synced modulation oscillator: its frequency for each rate index and tempo, the
 * value of each shape over a cycle, sample-and-hold draws, how a lane swings a value inside a
 * range, and how it follows a song position. Most tests construct a MotionLfo with a sample rate
 * and then set rate, tempo, shape, depth and enabled before reading. offset and modulate return
 * the value at the current phase and then advance it, while skip advances without reading.
 * followSong places the phase from a beat position, and runFree lets it run on from there.
 */
#include "dsp/MotionLfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
// One rate index and tempo, with the frequency the oscillator must report for them.
struct RateCase
{
    int rateIndex;
    float bpm;
    float expectedHz;
};

// Runs FollowsTheTempo once for each RateCase below.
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

// At 120 bpm a beat lasts 0.5 s, so index 0 (0.125 Hz) is a 16-beat cycle and index 5 (4 Hz) is
// half a beat. Indices 13 and -1 give index 5's 4 Hz. Index 4 is one cycle per beat, and its 5 Hz
// at 400 bpm and 1/3 Hz at 10 bpm match tempos of 300 and 20 bpm.
INSTANTIATE_TEST_SUITE_P (Divisions, LfoRate,
                          ::testing::Values (RateCase { 5, 120.0f, 4.0f }, RateCase { 0, 120.0f, 0.125f },
                                             RateCase { 10, 120.0f, 12.0f }, RateCase { 11, 120.0f, 1.3333333f },
                                             RateCase { 8, 120.0f, 3.0f }, RateCase { 13, 120.0f, 4.0f },
                                             RateCase { -1, 120.0f, 4.0f }, RateCase { 4, 400.0f, 5.0f },
                                             RateCase { 4, 10.0f, 1.0f / 3.0f }));

/** An oscillator of 1 Hz at 8 Hz sampling: eight ticks per cycle, phases 0, 1/8, 2/8... */
MotionLfo eighthStepLfo (LfoShape shape)
{
    // A sample rate of 8 with rate index 4 at 60 bpm gives 1 Hz, so each tick advances the phase
    // by exactly 1/8 and the expected cycles need no rounding.
    MotionLfo lfo (8.0);
    lfo.setRate (4);
    lfo.setBpm (60.0f);
    lfo.setShape (static_cast<int> (shape));
    lfo.setDepth (1.0f);
    lfo.setEnabled (true);
    return lfo;
}

// A shape and its eight values, one for each phase step of eighthStepLfo.
struct ShapeCase
{
    LfoShape shape;
    std::vector<float> cycle;
};

class LfoShapes : public ::testing::TestWithParam<ShapeCase>
{
};

// The first expected value is the one at phase 0, so offset reads the wave before it advances.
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

// Shape 9 is outside the enum. The second read, at phase 1/8, gives sin(pi/4), as the Sine case
// does.
TEST (MotionLfo, UnknownShapeIsSine)
{
    auto lfo = eighthStepLfo (LfoShape::Sine);
    lfo.setShape (9);
    lfo.offset (1.0f);
    EXPECT_NEAR (lfo.offset (1.0f), 0.70710677f, 1e-6f);
}

// Recomputes the expected held value from the phase just after each wrap with the same hash. A
// read returns the value held before the wrap, and the newly drawn value shows from the next read
// on.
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

// With the lane disabled, modulate returns the base value unchanged, offset gives 0 and the phase
// stays at 0.
TEST (MotionLfo, DisabledLaneNeitherMovesNorSteps)
{
    auto lfo = eighthStepLfo (LfoShape::Saw);
    lfo.setEnabled (false);
    EXPECT_EQ (lfo.modulate (3.0f, -15.0f, 15.0f, 1.0f), 3.0f);
    EXPECT_EQ (lfo.offset (1.0f), 0.0f);
    EXPECT_EQ (lfo.getPhase(), 0.0f);
}

// With depth 1 the swing is amount times the range width: 0.25 of the width of -15..15 (30) gives
// a peak of 7.5. An amount of 3 would reach 90, but the output is held at the top of the range,
// 15.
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

// Depth 0.5 over the range 0..1 swings 0.5 each way, so a square around 0.5 lands exactly on 1 and
// 0.
TEST (MotionLfo, SquareDampingAlternatesBetweenItsEnds)
{
    auto lfo = eighthStepLfo (LfoShape::Square);
    lfo.setDepth (0.5f);
    std::vector<float> values;
    for (int n = 0; n < 8; ++n)
        values.push_back (lfo.modulate (0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ (values, (std::vector<float> { 1, 1, 1, 1, 0, 0, 0, 0 }));
}

// Runs the skipping test for the sine, saw and sample-and-hold shapes.
class LfoSkipping : public ::testing::TestWithParam<LfoShape>
{
};

// One lane reads every sample while the other reads only every 32nd and skips the rest. Equal
// values and an equal final phase show that skip advances the phase, and makes the sample-and-hold
// draw, just as a read does.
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

// One tick at 8 Hz leaves the phase at 0.125. prepare(16) keeps that phase, so the saw reads
// -0.75. The step then halves to 1/16, and the next read, at phase 0.1875, gives -0.625.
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

// ---------------------------------------------------------------------------------------------
// Following the song, a lane's phase and held values are functions of the song position.

namespace
{
constexpr double songRate = 48000.0;
// 120 bpm is 2 beats per second, so 1/24000 beats per sample at 48 kHz.
constexpr double beatsPerSample = 120.0 / 60.0 / songRate;

MotionLfo songLfo (int rateIndex, LfoShape shape)
{
    MotionLfo lfo (songRate);
    lfo.setEnabled (true);
    lfo.setDepth (1.0f);
    lfo.setRate (rateIndex);
    lfo.setShape (static_cast<int> (shape));
    return lfo;
}

struct SongPlacement
{
    int rateIndex;
    double beats;
    float expectedPhase;
};

class LfoOnTheSong : public ::testing::TestWithParam<SongPlacement>
{
};

// The earlier offset call moves the phase first, so the result must come from the song position
// alone and lie in [0, 1).
TEST_P (LfoOnTheSong, TakesThePhaseOfTheSongPosition)
{
    auto lfo = songLfo (GetParam().rateIndex, LfoShape::Saw);
    lfo.offset (1.0f); // wherever it ran before
    lfo.followSong ({ GetParam().beats, beatsPerSample, 0 });
    EXPECT_NEAR (lfo.getPhase(), GetParam().expectedPhase, 1e-6f);
    EXPECT_GE (lfo.getPhase(), 0.0f);
    EXPECT_LT (lfo.getPhase(), 1.0f);
}

// Index 5 is half a beat, so 0.75 beats is 1.5 cycles and phase 0.5. Index 0 is 16 beats, so 20
// beats is 1.25 cycles. The far position keeps its quarter beat through the double arithmetic.
INSTANTIATE_TEST_SUITE_P (Positions, LfoOnTheSong,
                          ::testing::Values (SongPlacement { 5, 0.0, 0.0f },             // 1/8 at the song's start
                                             SongPlacement { 5, 0.75, 0.5f },            // 1/8: half a cycle in
                                             SongPlacement { 0, 20.0, 0.25f },           // 4 bars: beat 4 of the second cycle
                                             SongPlacement { 8, 1.0, 0.5f },             // 1/4T: one beat is 1.5 cycles
                                             SongPlacement { 11, 9.0, 0.0f },            // 1/4D: exactly six cycles
                                             SongPlacement { 2, -1.0, 0.75f },           // a count-in before beat 0
                                             SongPlacement { 4, 1.0e6 + 0.25, 0.25f })); // far into the song

// Index 6 is a quarter beat. After placement the saw must equal 2·frac((3.1 + n/24000)/0.25) − 1
// at each sample n.
TEST (LfoOnTheSong, RunsOnFromThePositionSampleBySample)
{
    auto lfo = songLfo (6, LfoShape::Saw); // 1/16: 0.25 beats
    lfo.followSong ({ 3.1, beatsPerSample, 0 });
    for (int n = 0; n < 10000; ++n)
    {
        const double cycles = (3.1 + n * beatsPerSample) / 0.25;
        ASSERT_NEAR (lfo.offset (1.0f), 2.0f * static_cast<float> (cycles - std::floor (cycles)) - 1.0f, 2e-6f) << n;
    }
}

// The placed lane starts from a different past (skip(12345)) and is then put n samples past beat
// 0. Its held value must match the playing lane's value at sample n, so the draw depends on the
// song position and not on history. Checks come every 1500 samples, half a cycle, across 20
// cycles.
TEST (LfoOnTheSong, SampleAndHoldHoldsTheSameValueAtTheSamePosition)
{
    // One lane plays from the song's start; another is placed at each position directly.
    auto playing = songLfo (7, LfoShape::SampleAndHold); // 1/32: 0.125 beats, 3000 samples
    playing.followSong ({ 0.0, beatsPerSample, 0 });
    std::vector<float> values;
    for (int n = 0; n < 60000; ++n)
    {
        const float value = playing.offset (1.0f);
        if (n % 1500 == 0)
        {
            auto placed = songLfo (7, LfoShape::SampleAndHold);
            placed.skip (12345); // a different past
            placed.followSong ({ 0.0, beatsPerSample, n });
            ASSERT_EQ (placed.offset (1.0f), value) << n;
            values.push_back (value);
        }
    }
    std::sort (values.begin(), values.end());
    EXPECT_GT (std::unique (values.begin(), values.end()) - values.begin(), 15) << "a new value in every cycle";
}

// Index 5 at 120 bpm is 4 Hz, so 100 free-running samples move the phase on by 100·4/48000 from
// where following left it.
TEST (LfoOnTheSong, RunningFreeAgainCarriesOnFromTheLastPhase)
{
    auto lfo = songLfo (5, LfoShape::Saw);
    lfo.followSong ({ 0.25, beatsPerSample, 0 });
    lfo.runFree();
    const float phase = lfo.getPhase();
    lfo.skip (100);
    EXPECT_NEAR (lfo.getPhase(), phase + 100.0f * 4.0f / 48000.0f, 1e-5f);
}
} // namespace
