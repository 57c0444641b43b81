#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::dsp
{

/** Peak follower of the input loudness that scales the depth of the motion lanes. */
class EnvelopeFollower
{
public:
    explicit EnvelopeFollower (double sampleRate = 44100.0) : rate (dspmath::validSampleRate (sampleRate))
    {
        updateCoefficients();
    }

    void setSensitivity (float value) noexcept { sensitivity = std::clamp (value, 0.0f, 1.0f); }

    void setAttack (float milliseconds) noexcept
    {
        attackMs = std::max (milliseconds, 0.0f);
        attackCoeff = dspmath::onePoleCoefficient (attackMs, rate);
    }

    void setRelease (float milliseconds) noexcept
    {
        releaseMs = std::max (milliseconds, 0.0f);
        releaseCoeff = dspmath::onePoleCoefficient (releaseMs, rate);
    }

    /** Adopts a new sample rate; the envelope carries on from where it was. */
    void prepare (double sampleRate) noexcept
    {
        rate = dspmath::validSampleRate (sampleRate);
        updateCoefficients();
    }

    /** Follows |x| and returns the envelope scaled by the sensitivity, at most 1. */
    float process (float x) noexcept
    {
        float output = 0.0f;
        process (&x, &output, 1);
        return output;
    }

    /** process() over a run of samples, each result written to `outputs`. */
    void process (const float* x, float* outputs, int numSamples) noexcept
    {
        float e = envelope;
        const float attack = attackCoeff, release = releaseCoeff, sens = sensitivity;
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = std::abs (x[i]);
            const float k = a > e ? attack : release;
            e = (e - a) * k + a;
            outputs[i] = scaled (e, sens);
        }
        envelope = e;
    }

    /** The output for the envelope as it stands. */
    float output() const noexcept { return scaled (envelope, sensitivity); }

    float getEnvelope() const noexcept { return envelope; }

private:
    static float scaled (float level, float sens) noexcept { return std::min (level * sens * 2.0f, 1.0f); }

    void updateCoefficients() noexcept
    {
        attackCoeff = dspmath::onePoleCoefficient (attackMs, rate);
        releaseCoeff = dspmath::onePoleCoefficient (releaseMs, rate);
    }

    double rate;
    float sensitivity = 0.5f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float envelope = 0.0f;
};

} // namespace ostrevane::orvenna::dsp
