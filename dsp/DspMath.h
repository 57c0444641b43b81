#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostrevane::orvenna::dsp
{

/** Numeric helpers shared by the DSP stages. All audio maths is single precision. */
namespace dspmath
{
inline constexpr float twoPi = 6.2831855f;
inline constexpr float pi = 3.1415927f;

/** Stores `value` in `field` and tells whether it changed, so a setter recomputes what depends on
    the field only when it has to. */
inline bool changeTo (float& field, float value) noexcept
{
    if (field == value)
        return false;

    field = value;
    return true;
}

/** Four floats worked on at once (SSE on x86-64). Each lane rounds exactly as the same operation on
    one float would, so a chain of stages can run side by side without changing a bit, and a choice
    between two results is made without a branch. */
using Float4 = float __attribute__ ((vector_size (4 * sizeof (float))));

inline Float4 loadFloat4 (const float* values) noexcept
{
    Float4 loaded;
    std::memcpy (&loaded, values, sizeof loaded);
    return loaded;
}

inline void storeFloat4 (float* values, Float4 lanes) noexcept
{
    std::memcpy (values, &lanes, sizeof lanes);
}

inline Float4 everyLane (float value) noexcept
{
    return Float4 { value, value, value, value };
}

/** The result of comparing two Float4: all bits set in a lane where the comparison holds. */
using Mask4 = std::int32_t __attribute__ ((vector_size (4 * sizeof (std::int32_t))));

inline bool anyLane (Mask4 mask) noexcept
{
    std::uint64_t halves[2];
    std::memcpy (halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

/** True when every one of `values` is +0 or -0. */
inline bool allZero (const float* values, int numValues) noexcept
{
    Mask4 nonZero {};
    int i = 0;
    for (; i + 4 <= numValues; i += 4)
        nonZero |= loadFloat4 (values + i) != 0.0f;
    bool zero = ! anyLane (nonZero);
    for (; i < numValues; ++i)
        zero &= values[i] == 0.0f;
    return zero;
}

/** The first index from `from` on where `a` or `b` is true, or `count` when there is none. Eight
    flags are looked at at once: runs of false flags are the usual case. */
inline std::size_t nextSetFlag (const bool* a, const bool* b, std::size_t from, std::size_t count) noexcept
{
    for (; from + 8 <= count; from += 8)
    {
        std::uint64_t wordA, wordB;
        std::memcpy (&wordA, a + from, sizeof wordA);
        std::memcpy (&wordB, b + from, sizeof wordB);
        if (const auto either = wordA | wordB; either != 0)
        {
            const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*> (&either);
            std::size_t i = 0;
            while (bytes[i] == 0)
                ++i;
            return from + i;
        }
    }
    for (; from < count; ++from)
        if (a[from] || b[from])
            return from;
    return count;
}

/** True when every value has the bits of the first (so -0 differs from +0). */
inline bool allSameBits (const float* values, int numValues) noexcept
{
    std::uint32_t first;
    std::memcpy (&first, values, sizeof (first));
    std::uint32_t differing = 0;
    for (int i = 1; i < numValues; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof (bits));
        differing |= bits ^ first;
    }
    return differing == 0;
}

/** Turns four vectors of four so that lane j of vector i becomes lane i of vector j. */
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const Float4 ab01 = __builtin_shufflevector (a, b, 0, 4, 1, 5);
    const Float4 ab23 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const Float4 cd01 = __builtin_shufflevector (c, d, 0, 4, 1, 5);
    const Float4 cd23 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab01, cd01, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab01, cd01, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab23, cd23, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab23, cd23, 2, 3, 6, 7);
}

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

// Selections below compute both candidates first: a choice between finished values is one the
// compiler may turn into straight-line code, working on several values at once.

/** The whole part of a value well inside the int range, by conversion (toward zero). */
inline float wholePart (float value) noexcept
{
    return static_cast<float> (static_cast<int> (value));
}

inline Float4 wholePart (Float4 value) noexcept
{
    return __builtin_convertvector(__builtin_convertvector(value, Mask4), Float4);
}

/** floor() for values well inside the int range, by conversion, which vectorises without SSE4.1.
    For a float or for four (each lane rounding as one float would). */
template <typename Value>
inline Value floorSmall (Value value) noexcept
{
    const Value truncated = wholePart (value);
    const Value below = truncated - 1.0f;
    return truncated > value ? below : truncated;
}

/** sin(2π · phase) for a phase in cycles (any value from -1 to 2), for a float or for four. A
    polynomial on the quarter wave replaces the library call; it agrees with it to within about 1e-7. */
template <typename Value>
inline Value sinCycles (Value phase) noexcept
{
    Value x = phase - floorSmall (phase + 0.5f); // -0.5 .. 0.5
    const Value upperFold = 0.5f - x;
    const Value lowerFold = -0.5f - x;
    x = x > 0.25f ? upperFold : (x < -0.25f ? lowerFold : x);
    const Value z = x * twoPi; // -π/2 .. π/2
    const Value z2 = z * z;
    return z
           * (1.0f
              + z2
                    * (-1.6666667e-1f
                       + z2 * (8.3333333e-3f + z2 * (-1.9841270e-4f + z2 * (2.7557319e-6f + z2 * -2.5052108e-8f)))));
}

/** One step of four one-pole peak followers: each lane moves toward `input` by its attack
    coefficient when the input is above it and by its release coefficient otherwise.
    `attackInput` and `releaseInput` are 1 minus the coefficients. Both candidates are computed and
    one is chosen without a branch, so that the next step waits only for a multiply-add, and the
    choice, which drums make hard to predict, costs nothing. */
inline Float4 followPeaks (Float4 envelope, Float4 input, Float4 attack, Float4 attackInput, Float4 release,
                           Float4 releaseInput) noexcept
{
    const Float4 attacking = attackInput * input + attack * envelope;
    const Float4 releasing = releaseInput * input + release * envelope;
    return input > envelope ? attacking : releasing;
}

/** e^x in each lane, for x from -87 to 88, within about one unit in the last place: x less a whole
    number n of ln 2 (taken in two parts, so that the remainder is exact) goes through a polynomial
    of degree 7, then 2^n is put into the exponent. Each lane rounds as the same steps on one float
    would, so four lanes cost little more than one. */
inline Float4 exp4 (Float4 x) noexcept
{
    x = x < -87.0f ? everyLane (-87.0f) : x;
    x = x > 88.0f ? everyLane (88.0f) : x;
    const Float4 roundingShift = everyLane (12582912.0f); // 1.5 · 2^23: adding it rounds to a whole number
    const Float4 n = (x * 1.44269504f + roundingShift) - roundingShift;
    Float4 r = x - n * 0.693359375f;
    r = r - n * -2.12194440e-4f;

    Float4 p = r * 1.9875691500e-4f + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    const Float4 y = p * (r * r) + r + 1.0f;

    const Mask4 exponent = (__builtin_convertvector(n, Mask4) + 127) << 23;
    Float4 twoToTheN;
    std::memcpy (&twoToTheN, &exponent, sizeof twoToTheN);
    return y * twoToTheN;
}

/** Replaces each of `values` by e to its power (exp4), four at a time. */
inline void expInPlace (float* values, int numValues) noexcept
{
    int i = 0;
    for (; i + 4 <= numValues; i += 4)
        storeFloat4 (values + i, exp4 (loadFloat4 (values + i)));
    if (i == numValues)
        return;

    float rest[4] {};
    std::memcpy (rest, values + i, sizeof (float) * static_cast<size_t> (numValues - i));
    storeFloat4 (rest, exp4 (loadFloat4 (rest)));
    std::memcpy (values + i, rest, sizeof (float) * static_cast<size_t> (numValues - i));
}

/** exp(-rate · position / length) along a burst, followed by one multiplication per sample.
    The running value is kept in double precision, so that it stays exact to single precision over
    the longest burst; it is re-aimed whenever the rate or the length changes. */
struct DecayCurve
{
    double value = 1.0;
    double factor = 1.0;

    void aim (float rate, std::uint64_t position, std::uint64_t length) noexcept
    {
        if (length == 0)
            return;

        const double perSample = -static_cast<double> (rate) / static_cast<double> (length);
        factor = std::exp (perSample);
        value = std::exp (perSample * static_cast<double> (position));
    }

    float current() const noexcept { return static_cast<float> (value); }
    void advance() noexcept { value *= factor; }
};
} // namespace dspmath

} // namespace ostrevane::orvenna::dsp
