#pragma once

// What the seven engines share: their index, the random steps and the burst clock.

#include <cstdint>

namespace ostrevane::orvenna::dsp
{

/** The engine index, in the order of the engine choice's labels. */
enum class ResynthEngine : int
{
    Noise = 0,
    Impulse = 1,
    FM = 2,
    Waveshape = 3,
    Additive = 4,
    Air = 5,
    Click = 6
};

inline constexpr int numResynthEngines = 7;

/** One step of the 13/17/5 xorshift generator. */
constexpr std::uint32_t xorshift32 (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

namespace resynth
{
/** A uniform value in [-1, 1) from 32 random bits. */
inline float uniformBipolar (std::uint32_t bits) noexcept
{
    return static_cast<float> (bits) * 0x1p-32f * 2.0f - 1.0f;
}

/** The linear congruential step that reseeds bursts. */
constexpr std::uint32_t lcgStep (std::uint32_t x) noexcept
{
    return x * 1103515245u + 12345u;
}

/** Position and length of a burst that runs for a fixed number of samples. */
struct BurstClock
{
    bool active = false;
    std::uint64_t position = 0;
    std::uint64_t length = 0;

    void start() noexcept
    {
        active = true;
        position = 0;
    }

    /** False once the burst is over (and then it stays over until the next start). */
    bool running() noexcept
    {
        if (! active)
            return false;

        if (position >= length)
        {
            active = false;
            return false;
        }
        return true;
    }
};

/** Exponent of the falling envelope shared by the FM, Waveshape and Additive bursts. */
inline float burstDecayRate (float decay) noexcept
{
    return 8.0f - decay * 6.0f;
}

/** Advances a phase in cycles, wrapping when it reaches 1. */
template <typename Value>
inline Value advanceCycles (Value phase, Value increment) noexcept
{
    phase += increment;
    const Value wrapped = phase - 1.0f;
    return phase >= 1.0f ? wrapped : phase;
}
} // namespace resynth

} // namespace ostrevane::orvenna::dsp
