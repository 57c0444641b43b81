/*
 * Checks that SongClock takes the host's song position only when playback starts or the position
 * jumps, and otherwise counts on from its own samples. Each host block calls startBlock with the
 * transport, tempo and rate; the call returns whether the clock is following. While following,
 * getTime gives the beat of the block's first sample. endBlock then advances the clock by the
 * block's length, and the next startBlock compares the host's figure against that count.
 */
#include "dsp/SongClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ostrevane::orvenna::dsp;
using ostrevane::orvenna::parameters::TransportPosition;

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 120.0;
// At 120 bpm and 48 kHz one beat is 24000 samples, so this is 1/24000 beat.
constexpr double beatsPerSample = bpm / 60.0 / rate;
constexpr int block = 480; // 0.02 beats

/** One block as the host reports it, and where the clock must then put the block's first sample. */
struct HostBlock
{
    TransportPosition transport;
    double tempo;
    bool following;
    // This is checked only when following is true.
    double expectedBeats;
};

struct ClockCase
{
    const char* name;
    std::vector<HostBlock> blocks;
};

class SongClockBlocks : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P (SongClockBlocks, TakesTheHostPositionOnlyAtStartsAndJumps)
{
    SongClock clock;
    int index = 0;
    for (const auto& host : GetParam().blocks)
    {
        // The return value of startBlock says whether the clock is following the song at all.
        EXPECT_EQ (clock.startBlock (host.transport, host.tempo, rate), host.following) << "block " << index;
        if (host.following)
        {
            EXPECT_NEAR (clock.getTime().beats(), host.expectedBeats, 1e-12) << "block " << index;
        }
        // endBlock advances the clock's own count by the block length; the next startBlock decides
        // whether the host's position is a jump from that count.
        clock.endBlock (block);
        ++index;
    }
}

// 480 samples times 1/24000 beat is 0.02 beats.
const double step = block * beatsPerSample;
const double nan = std::numeric_limits<double>::quiet_NaN();

// Rounding to ticks of 1/1920 beat changes 1.02 by about 0.0002 beat and must be counted through.
// A jump of 0.01 beat is still taken. A NaN or 1e12 position, or a tempo of zero or NaN, leaves
// the clock not following.
INSTANTIATE_TEST_SUITE_P (
    Transports, SongClockBlocks,
    ::testing::Values (ClockCase { "StartsWhereThePlaybackStarts",
                                   { { { true, 4.0 }, bpm, true, 4.0 }, { { true, 4.0 + step }, bpm, true, 4.0 + step } } },
                       // A host's figure rounded to ticks of 1/1920 beat is not a jump: the clock counts on.
                       ClockCase { "CountsOnThroughPositionsRoundedToTicks",
                                   { { { true, 1.0 }, bpm, true, 1.0 },
                                     { { true, std::round ((1.0 + step) * 1920.0) / 1920.0 }, bpm, true, 1.0 + step } } },
                       ClockCase { "JumpsForward", { { { true, 1.0 }, bpm, true, 1.0 }, { { true, 9.5 }, bpm, true, 9.5 } } },
                       ClockCase { "LoopsBack",
                                   { { { true, 7.0 }, bpm, true, 7.0 },
                                     { { true, 7.0 + step }, bpm, true, 7.0 + step },
                                     { { true, 2.0 }, bpm, true, 2.0 } } },
                       ClockCase {
                           "JumpOfAHundredthOfABeat",
                           { { { true, 1.0 }, bpm, true, 1.0 }, { { true, 1.0 + step + 0.01 }, bpm, true, 1.0 + step + 0.01 } } },
                       // An LV2 host tells the position when it jumps and leaves it standing in between.
                       ClockCase { "RepeatedPositionContinues",
                                   { { { true, 3.0 }, bpm, true, 3.0 },
                                     { { true, 3.0 }, bpm, true, 3.0 + step },
                                     { { true, 3.0 }, bpm, true, 3.0 + 2.0 * step } } },
                       ClockCase { "StoppedDoesNotFollowAndRestartsAtTheNewPosition",
                                   { { { true, 3.0 }, bpm, true, 3.0 },
                                     { { false, 3.0 + step }, bpm, false, 0.0 },
                                     { { true, 3.0 + 2.0 * step }, bpm, true, 3.0 + 2.0 * step } } },
                       ClockCase { "TempoChangeCountsOnAtTheNewTempo",
                                   { { { true, 2.0 }, bpm, true, 2.0 },
                                     { { true, 2.0 + step }, 2.0 * bpm, true, 2.0 + step },
                                     { { true, 2.0 + 3.0 * step }, 2.0 * bpm, true, 2.0 + 3.0 * step } } },
                       ClockCase { "NoUsablePositionOrTempo",
                                   { { { true, nan }, bpm, false, 0.0 },
                                     { { true, 1.0e12 }, bpm, false, 0.0 },
                                     { { true, 1.0 }, 0.0, false, 0.0 },
                                     { { true, 1.0 }, nan, false, 0.0 } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SongClock, CountsSamplesFromTheSongsStartForThePacing)
{
    SongClock clock;
    clock.startBlock ({ true, 1.0 }, bpm, rate); // one beat: 24000 samples
    // One beat at 120 bpm and 48 kHz is 24000 samples from the song's start.
    EXPECT_EQ (clock.sampleIndex(), 24000);
    clock.endBlock (37);
    // The host reports the position 37 samples later, so the index counts on to 24037.
    clock.startBlock ({ true, 1.0 + 37 * beatsPerSample }, bpm, rate);
    EXPECT_EQ (clock.sampleIndex(), 24037);
}
} // namespace
