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
        float level = 0.0f;
        follow (&x, &level, 1);
        return outputFor (level);
    }

    /** Follows |x| over a run of samples, the envelope after each written to `envelopes`. */
    void follow (const float* x, float* envelopes, int numSamples) noexcept
    {
        float e = envelope;
        const float attack = attackCoeff, release = releaseCoeff;
        const bool silent = dspmath::allZero (x, numSamples);
        if (silent && e == 0.0f)
            std::fill (envelopes, envelopes + numSamples, e); // at rest: +0 · release is +0
        else if (silent)
            for (int i = 0; i < numSamples; ++i)
                envelopes[i] = e *= release; // (e - 0) · release + 0, the envelope never being -0
        else
            for (int i = 0; i < numSamples; ++i)
            {
                const float a = std::abs (x[i]);
                const float k = a > e ? attack : release;
                e = (e - a) * k + a;
                envelopes[i] = e;
            }
        envelope = e;
    }

    /** The output for an envelope the follower reached: scaled by the sensitivity, at most 1. */
    float outputFor (float level) const noexcept { return std::min (level * sensitivity * 2.0f, 1.0f); }

    /** The output for the envelope as it stands. */
    float output() const noexcept { return outputFor (envelope); }

    float getEnvelope() const noexcept { return envelope; }

private:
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
