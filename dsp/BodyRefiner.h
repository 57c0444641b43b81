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
    bool coefficientsReady = false; // whether the run's coefficients were worked out (silence needs none)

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

    /** Processes a run of samples in place. The damping clock of the run goes to `run`, and its
        low-pass coefficients to `coefficients`; a body whose clock agrees with `run` takes where
        the clock ends and those coefficients instead of computing them again (the bodies of all
        channels are retriggered together, so they usually do). Silence into filters at rest needs
        no coefficients: they are worked out when a body first needs them. */
    void process (float* samples, int numSamples, float* coefficients, DampingRun& run) noexcept
    {
        if (damping < 0.001f)
        {
            samplesSinceTrigger += static_cast<std::uint64_t> (numSamples);
            run = {};
            if (isFlat() && numSamples > 0)
                passFlat (samples, numSamples);
            else if (! passSilenceAtRest<false> (samples, numSamples))
                filter<false> (samples, numSamples, coefficients);
            return;
        }

        const DampingRun clock = followDampingClock (numSamples, run);
        if (! run.startsLike (clock))
            run = clock;
        if (passSilenceAtRest<true> (samples, numSamples))
            return;
        if (! run.coefficientsReady)
        {
            computeCoefficients (run, coefficients);
            run.coefficientsReady = true;
        }
        filter<true> (samples, numSamples, coefficients);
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

    /** One sample through the tilt filter and, when damped, the low-pass with coefficient c. */
    template <bool damped>
    struct Step
    {
        float b0, b1, a1, gain, wet;

        float operator() (Memory& m, float input, float c) const noexcept
        {
            const float g = input * gain;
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
        }
    };

    template <bool damped>
    Step<damped> step() const noexcept
    {
        return { tiltB0, tiltB1, tiltA1, gain, damping };
    }

    template <bool damped>
    void filter (float* samples, int numSamples, const float* coefficients) noexcept
    {
        // State in locals: the samples cannot alias them, so nothing is reloaded after each store.
        const auto next = step<damped>();
        Memory m = memory;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = next (m, samples[i], coefficients[i]);
        memory = m;
    }

    /** Silence into filters at rest: every value of a step is a zero, whose sign no coefficient can
        change from one sample to the next (the tilt's stay the same through the run, and every
        low-pass coefficient c lies in [0, 1], where c and 1 - c keep the sign of the zero they
        weigh). So when a step leaves the memory as it was, every sample of the run comes out as the
        first one does, whatever the low-pass coefficients: the run is filled with it. Returns
        whether it was. */
    template <bool damped>
    bool passSilenceAtRest (float* samples, int numSamples) noexcept
    {
        if (numSamples < 2 || ! memory.isZero() || samples[0] != 0.0f || ! dspmath::allSameBits (samples, numSamples))
            return false;

        Memory m = memory;
        const float first = step<damped>() (m, samples[0], 1.0f);
        if (! m.sameBitsAs (memory))
            return false;
        std::fill (samples, samples + numSamples, first);
        return true;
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

    /** Advances the damping clock over a run, or takes where it ends from `run` when that run
        started from the same clock, and returns the run's clock. */
    DampingRun followDampingClock (int numSamples, const DampingRun& run) noexcept
    {
        samplesSinceTrigger += static_cast<std::uint64_t> (numSamples);
        DampingRun mine { fall, fallPerSample, damping, rate, numSamples, fall };
        if (run.startsLike (mine))
            mine.fallAtEnd = run.fallAtEnd;
        else
            for (int i = 0; i < numSamples; ++i)
                mine.fallAtEnd = nextFall (mine.fallAtEnd, fallPerSample);
        fall = mine.fallAtEnd;
        return mine;
    }

    static double nextFall (double f, double perSample) noexcept
    {
        return f > 1e-30 ? f * perSample : 0.0; // far below what a float cutoff can show
    }

    /** The low-pass coefficient of each sample of a run of the damping clock. */
    static void computeCoefficients (const DampingRun& clock, float* coefficients) noexcept
    {
        const float floorHz = (1.0f - clock.damping) * 2000.0f + 200.0f;
        double f = clock.fallAtStart;
        for (int i = 0; i < clock.length; ++i)
        {
            f = nextFall (f, clock.fallPerSample);
            const float cutoff = static_cast<float> (f) * (0.45f * clock.rate - floorHz) + floorHz;
            coefficients[i] = -cutoff * dspmath::twoPi / clock.rate;
        }
        dspmath::expInPlace (coefficients, clock.length);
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
