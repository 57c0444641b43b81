#pragma once

#include <cmath>
#include <cstdint>

/** Numeric helpers shared by the DSP stages. All audio maths is single precision. */
namespace dspmath
{
inline constexpr float twoPi = 6.2831855f;
inline constexpr float pi = 3.1415927f;

/** A sample rate that is not above zero is replaced by 44.1 kHz. */
inline double validSampleRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : 44100.0;
}

/** Per-sample coefficient of a one-pole smoother whose time constant is `milliseconds`. */
inline float onePoleCoefficient (float milliseconds, double sampleRate) noexcept
{
    if (milliseconds <= 0.0f)
        return 0.0f;

    return std::exp (-1.0f / (milliseconds * 0.001f * static_cast<float> (sampleRate)));
}

/** Length of a burst in samples, rounded half away from zero; bursts shorter than a sample are empty. */
inline std::uint64_t burstLengthInSamples (float durationMs, double sampleRate) noexcept
{
    const float samples = std::round (durationMs / 1000.0f * static_cast<float> (sampleRate));
    return samples < 1.0f ? 0u : static_cast<std::uint64_t> (samples);
}

} // namespace dspmath
