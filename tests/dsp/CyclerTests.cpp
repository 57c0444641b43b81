/*
 * Google tests for EngineCycler::advance in each cycle mode, with and without a hold, and for
 * wrapEngineIndex. The expected sequences use positions 0 to 6. Sequential wraps 6 to 0, ping-pong
 * turns at each end, and random is pinned by the exact generator states it produces.
 */
#include "dsp/EngineCycler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
// Records the position after each advance, so the first entry already reflects one step.
std::vector<int> advanceMany (EngineCycler& cycler, CycleMode mode, int holdIndex, int steps)
{
    std::vector<int> positions;
    for (int n = 0; n < steps; ++n)
    {
        cycler.advance (static_cast<int> (mode), holdIndex);
        positions.push_back (cycler.position);
    }
    return positions;
}

TEST (EngineCycler, RandomOrderFromAFreshEngine)
{
    EngineCycler cycler;
    // Exact states pin the generator: any change to it, or to how a state maps to a position,
    // fails here.
    const std::vector<std::uint32_t> states { 3336926330u, 1697253807u, 2816511904u, 1955480042u,
                                              718842323u,  3283620450u, 4285686168u, 3680911160u };
    const std::vector<int> positions { 3, 4, 3, 5, 3, 5, 1, 3 };
    for (size_t n = 0; n < states.size(); ++n)
    {
        cycler.advance (static_cast<int> (CycleMode::Random), 0);
        EXPECT_EQ (cycler.randomState, states[n]) << n;
        EXPECT_EQ (cycler.position, positions[n]) << n;
    }
}

TEST (EngineCycler, PingPongVisitsEachEndOncePerSweep)
{
    EngineCycler cycler;
    // Each end appears once per turn: 6 and 0 are not repeated.
    EXPECT_EQ (advanceMany (cycler, CycleMode::PingPong, 0, 14), (std::vector<int> { 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 1, 2 }));
}

TEST (EngineCycler, SequentialWrapsAndUnknownModesAreSequential)
{
    EngineCycler cycler;
    EXPECT_EQ (advanceMany (cycler, CycleMode::Sequential, 0, 8), (std::vector<int> { 1, 2, 3, 4, 5, 6, 0, 1 }));
    // Mode 7 continues from position 1, where the previous run stopped, and steps as Sequential to
    // 2 and 3.
    EXPECT_EQ (advanceMany (cycler, static_cast<CycleMode> (7), 0, 2), (std::vector<int> { 2, 3 }));
}

struct HoldCase
{
    int holdIndex;
    int transientsPerEngine;
};

class CyclerHold : public ::testing::TestWithParam<HoldCase>
{
};

// With `per` transients per engine, the nth advance lands on n / per: for 2, advances 1 to 4 give
// 0, 1, 1, 2.
TEST_P (CyclerHold, MovesOnAfterTheHold)
{
    EngineCycler cycler;
    const int per = GetParam().transientsPerEngine;
    for (int n = 1; n <= per * 3; ++n)
    {
        cycler.advance (static_cast<int> (CycleMode::Sequential), GetParam().holdIndex);
        EXPECT_EQ (cycler.position, n / per) << n;
    }
}

// Hold indices 0 to 3 give 1, 2, 4 and 8 transients per engine; 4 and -1 behave like 1.
INSTANTIATE_TEST_SUITE_P (Holds, CyclerHold,
                          ::testing::Values (HoldCase { 0, 1 }, HoldCase { 1, 2 }, HoldCase { 2, 4 }, HoldCase { 3, 8 },
                                             HoldCase { 4, 1 }, HoldCase { -1, 1 }));

// Wraps modulo 7 in both directions: -15 + 21 gives 6, and 9 - 7 gives 2.
TEST (WrapEngineIndex, WrapsBothWays)
{
    EXPECT_EQ (wrapEngineIndex (-1), 6);
    EXPECT_EQ (wrapEngineIndex (9), 2);
    EXPECT_EQ (wrapEngineIndex (-15), 6);
    EXPECT_EQ (wrapEngineIndex (6), 6);
}
} // namespace
