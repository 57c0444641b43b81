#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrevane::orvenna::dsp
{

/** The damping clock a run of low-pass coefficients was computed from, and where it ended. */
struct DampingRun
{
    double fallAtStart = 0.0;
    double fallPerSample = 0.0;
    float damping = -1.0f; // no run
    float rate = 0.0f;
    int length = 0;
    double fallAtEnd = 0.0;

    bool startsLike (const DampingRun& other) const noexcept
    {
        return damping >= 0.0f && damping == other.damping && fallAtStart == other.fallAtStart
               && fallPerSample == other.fallPerSample && rate == other.rate && length == other.length;
    }
};

/** One channel's body layer: linear gain, a first-order tilt around 1 kHz and a damping low-pass
    whose cutoff opens near 0.45·fs at every transient and closes toward a floor as the note decays. */
class BodyRefiner
{
public:
    explicit BodyRefiner (double sampleRate)
        : rate (static_cast<float> (dspmath::validSampleRate (sampleRate))),
          pivot (std::tan (0.5f * 6283.1855f / rate)) // 1 kHz, prewarped
    {
        updateTiltCoefficients();
        updateFall();
    }

    void setGain (float value) noexcept { gain = std::max (value, 0.0f); }

    void setTilt (float decibels) noexcept
    {
        const float clamped = std::clamp (decibels, -12.0f, 12.0f);
        if (dspmath::changeTo (tiltDb, clamped))
            updateTiltCoefficients();
    }

    void setDamping (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (dspmath::changeTo (damping, clamped))
            updateFall();
    }

    /** Restarts the damping clock and empties the low-pass; the tilt filter keeps its memory. */
    void retrigger() noexcept
    {
        samplesSinceTrigger = 0;
        memory.lowpass = 0.0f;
        fall = 1.0;
    }

    float process (float input) noexcept
    {
        float coefficient = 0.0f;
        DampingRun unshared;
        process (&input, 1, &coefficient, unshared);
        return input;
    }

    /** Processes a run of samples in place. The damping low-pass coefficients of the run go to
        `coefficients`, with the damping clock they came from in `run`; a body whose clock agrees with
        `run` takes those coefficients instead of computing them again (the bodies of all channels
        are retriggered together, so they usually do). */
    void process (float* samples, int numSamples, float* coefficients, DampingRun& run) noexcept
    {
        const bool damped = damping >= 0.001f;
        if (damped)
            followDampingClock (numSamples, coefficients, run);
        else
        {
            samplesSinceTrigger += static_cast<std::uint64_t> (numSamples);
            run = {};
        }

        if (damped)
            process<true> (samples, numSamples, coefficients);
        else if (isFlat() && numSamples > 0)
            passFlat (samples, numSamples);
        else
            process<false> (samples, numSamples, coefficients);
    }

private:
    /** The tilt filter's and the low-pass's memory. */
    struct Memory
    {
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
        float lowpass = 0.0f;

        bool isZero() const noexcept { return previousInput == 0.0f && previousOutput == 0.0f && lowpass == 0.0f; }
        bool sameBitsAs (const Memory& other) const noexcept { return std::memcmp (this, &other, sizeof (Memory)) == 0; }
    };

    template <bool damped>
    void process (float* samples, int numSamples, const float* coefficients) noexcept
    {
        // State in locals: the samples cannot alias them, so nothing is reloaded after each store.
        const float b0 = tiltB0, b1 = tiltB1, a1 = tiltA1, g0 = gain, wet = damping;
        Memory m = memory;
        const auto step = [&] (float input, float c) noexcept
        {
            const float g = input * g0;
            const float u = b0 * g + b1 * m.previousInput - a1 * m.previousOutput;
            m.previousInput = g;
            m.previousOutput = u;
            if constexpr (damped)
            {
                m.lowpass = c * m.lowpass + (1.0f - c) * u; // the next sample waits for one multiply-add
                return (1.0f - wet) * u + wet * m.lowpass;
            }
            else
                return u;
        };

        int i = 0;
        if (numSamples > 1 && m.isZero() && dspmath::allSameBits (samples, numSamples) && samples[0] == 0.0f)
        {
            // Silence into a filter at rest: every value of a step is a zero, whose sign no coefficient
            // (all of them finite, the low-pass ones positive) can change from one sample to the next.
            // Once a step leaves the memory as it was, every later sample comes out as this one.
            const Memory before = m;
            samples[0] = step (samples[0], coefficients[0]);
            i = 1;
            if (m.sameBitsAs (before))
            {
                std::fill (samples + 1, samples + numSamples, samples[0]);
                i = numSamples;
            }
        }
        for (; i < numSamples; ++i)
            samples[i] = step (samples[i], coefficients[i]);
        memory = m;
    }

    /** A flat tilt passes each sample times the gain: 1 · g + 0 · x1 - 0 · y1 is g (up to the sign
        of a zero, which the layer's addition makes +0 after this stage anyway). Without the
        filter's memory to wait for, the samples are worked on several at once. */
    void passFlat (float* samples, int numSamples) noexcept
    {
        const float g0 = gain;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * g0 + 0.0f;
        memory.previousInput = samples[numSamples - 1];
        memory.previousOutput = samples[numSamples - 1];
    }

    bool isFlat() const noexcept { return tiltB0 == 1.0f && tiltB1 == 0.0f && tiltA1 == 0.0f; }

    /** Advances the damping clock over a run and leaves the low-pass coefficient of each sample in
        `coefficients`: computed, or taken from `run` when that run started from the same clock. */
    void followDampingClock (int numSamples, float* coefficients, DampingRun& run) noexcept
    {
        samplesSinceTrigger += static_cast<std::uint64_t> (numSamples);
        const DampingRun mine { fall, fallPerSample, damping, rate, numSamples, fall };
        if (run.startsLike (mine))
        {
            fall = run.fallAtEnd;
            return;
        }

        const float floorHz = (1.0f - damping) * 2000.0f + 200.0f;
        double f = fall;
        for (int i = 0; i < numSamples; ++i)
        {
            f = f > 1e-30 ? f * fallPerSample : 0.0; // far below what a float cutoff can show
            const float cutoff = static_cast<float> (f) * (0.45f * rate - floorHz) + floorHz;
            coefficients[i] = -cutoff * dspmath::twoPi / rate;
        }
        dspmath::expInPlace (coefficients, numSamples);
        fall = f;
        run = mine;
        run.fallAtEnd = f;
    }

    /** The cutoff approaches its floor as exp(-t / T), T = 2 / max(0.1, damping) seconds. That curve
        is followed by one multiplication per sample (in double precision, so that it stays exact to
        single precision over minutes); it is re-aimed whenever the damping changes. */
    void updateFall() noexcept
    {
        const double timeConstant = 2.0 / std::max (0.1, static_cast<double> (damping));
        fallPerSample = std::exp (-1.0 / (timeConstant * rate));
        fall = std::exp (-static_cast<double> (samplesSinceTrigger) / (timeConstant * rate));
    }

    void updateTiltCoefficients() noexcept
    {
        if (std::abs (tiltDb) < 0.01f)
        {
            tiltB0 = 1.0f;
            tiltB1 = 0.0f;
            tiltA1 = 0.0f;
            return;
        }

        const float k = pivot;
        const float a = (k - 1.0f) / (k + 1.0f);
        const float s = std::sqrt (std::pow (10.0f, tiltDb / 20.0f));
        tiltB0 = (a * s + 1.0f) * 0.5f;
        tiltB1 = (s + a) * 0.5f - tiltB0;
        tiltA1 = a;

        // Only raised tilts are brought back to unity gain at 0 Hz; lowered tilts keep their own.
        const float dc = (tiltB0 + tiltB1) / (a + 1.0f);
        if (std::abs (dc) > 0.001f && tiltDb > 0.0f)
        {
            tiltB0 /= dc;
            tiltB1 /= dc;
        }
    }

    float rate;
    float pivot;
    float gain = 1.0f;
    float tiltDb = 0.0f;
    float damping = 0.0f;
    float tiltA1 = 0.0f;
    float tiltB0 = 1.0f;
    float tiltB1 = 0.0f;
    Memory memory;
    std::uint64_t samplesSinceTrigger = 0;
    double fall = 1.0;          // exp(-t / T) at samplesSinceTrigger
    double fallPerSample = 1.0; // its factor from one sample to the next
};

} // namespace ostrevane::orvenna::dsp
