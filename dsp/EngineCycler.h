#pragma once

#include "dsp/resynth/ResynthCommon.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrevane::orvenna::dsp
{

/** The order in which the engine cycler moves: the index of the cycle mode choice. */
enum class CycleMode : int
{
    Sequential = 0,
    Random = 1,
    PingPong = 2
};

/** Wraps any integer into an engine index 0..6 (-1 gives 6, 9 gives 2). */
constexpr int wrapEngineIndex (int index) noexcept
{
    return ((index % numResynthEngines) + numResynthEngines) % numResynthEngines;
}

/** The engine cycler: which engine the next transient plays while cycling is on. It is never reset. */
struct EngineCycler
{
    int position = 0;
    int holdCount = 0;
    bool pingPongAscending = true;
    std::uint32_t randomState = 12345u;

    /** Transients per engine, by the index of the hold choice ("1", "2", "4", "8"). */
    static int holdLength (int holdIndex) noexcept
    {
        constexpr std::array<int, 4> lengths { 1, 2, 4, 8 };
        return (holdIndex >= 0 && holdIndex < 4) ? lengths[static_cast<size_t> (holdIndex)] : 1;
    }

    /** Counts one transient sample and moves on once the hold is reached. */
    void advance (int mode, int holdIndex) noexcept
    {
        if (++holdCount < holdLength (holdIndex))
            return;

        holdCount = 0;
        switch (static_cast<CycleMode> (mode))
        {
            case CycleMode::Random:
                randomState = xorshift32 (randomState);
                position = static_cast<int> (randomState % static_cast<std::uint32_t> (numResynthEngines));
                break;
            case CycleMode::PingPong: stepPingPong(); break;
            case CycleMode::Sequential:
            default: position = (position + 1) % numResynthEngines; break;
        }
    }

private:
    /** Each end is visited once per sweep: 0 1 2 3 4 5 6 5 4 3 2 1 0 1 ... */
    void stepPingPong() noexcept
    {
        constexpr int last = numResynthEngines - 1;
        if (pingPongAscending)
        {
            if (position < last)
                ++position;
            else
            {
                pingPongAscending = false;
                position = last - 1;
            }
        }
        else
        {
            if (position != 0)
                --position;
            else
            {
                pingPongAscending = true;
                position = 1;
            }
        }
    }
};

} // namespace ostrevane::orvenna::dsp
