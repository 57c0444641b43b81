#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** One channel's body layer: linear gain, a first-order tilt around 1 kHz and a damping low-pass
    whose cutoff opens near 0.45·fs at every transient and closes toward a floor as the note decays. */
class BodyRefiner
{
public:
    explicit BodyRefiner (double sampleRate)
        : rate (static_cast<float> (dspmath::validSampleRate (sampleRate)))
    {
        updateTiltCoefficients();
        updateFall();
    }

    void setGain (float value) noexcept { gain = std::max (value, 0.0f); }

    void setTilt (float decibels) noexcept
    {
        const float clamped = std::clamp (decibels, -12.0f, 12.0f);
        if (clamped != tiltDb)
        {
            tiltDb = clamped;
            updateTiltCoefficients();
        }
    }

    void setDamping (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (clamped != damping)
        {
            damping = clamped;
            updateFall();
        }
    }

    /** Restarts the damping clock and empties the low-pass; the tilt filter keeps its memory. */
    void retrigger() noexcept
    {
        samplesSinceTrigger = 0;
        lowpassState = 0.0f;
        fall = 1.0;
    }

    float process (float input) noexcept
    {
        ++samplesSinceTrigger;
        const float g = input * gain;
        const float u = tiltB0 * g + tiltB1 * previousInput - tiltA1 * previousOutput;
        previousInput = g;
        previousOutput = u;

        if (damping < 0.001f)
            return u;

        fall = fall > 1e-30 ? fall * fallPerSample : 0.0; // far below what a float cutoff can show
        const float floorHz = (1.0f - damping) * 2000.0f + 200.0f;
        const float cutoff = static_cast<float> (fall) * (0.45f * rate - floorHz) + floorHz;
        const float c = std::exp (-cutoff * dspmath::twoPi / rate);
        lowpassState = (1.0f - c) * (u - lowpassState) + lowpassState;
        return (1.0f - damping) * u + damping * lowpassState;
    }

private:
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

        const float k = std::tan (0.5f * 6283.1855f / rate); // pivot at 1 kHz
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
    float gain = 1.0f;
    float tiltDb = 0.0f;
    float damping = 0.0f;
    float tiltA1 = 0.0f;
    float tiltB0 = 1.0f;
    float tiltB1 = 0.0f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
    float lowpassState = 0.0f;
    std::uint64_t samplesSinceTrigger = 0;
    double fall = 1.0;           // exp(-t / T) at samplesSinceTrigger
    double fallPerSample = 1.0;  // its factor from one sample to the next
};
