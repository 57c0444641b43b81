#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

/** One channel's transient detector and attack/sustain gain stage.

    The detector runs on a detector input shared by all channels (the loudest channel's magnitude),
    so every channel's shaper reaches the same decision at the same sample; the channel's own sample
    only passes through the gain stage. */
class TransientShaper
{
public:
    explicit TransientShaper (double sampleRate)
        : fastAttackCoeff (coefficient (fastAttackMs, sampleRate)),
          slowAttackCoeff (coefficient (slowAttackMs, sampleRate)),
          detectorReleaseCoeff (coefficient (detectorReleaseMs, sampleRate)),
          sustainAttackCoeff (coefficient (sustainAttackMs, sampleRate)),
          sustainFastReleaseCoeff (coefficient (sustainFastReleaseMs, sampleRate)),
          sustainSlowReleaseCoeff (coefficient (sustainSlowReleaseMs, sampleRate))
    {
    }

    void setAttackDb (float decibels) noexcept
    {
        attackDb = std::clamp (decibels, -15.0f, 15.0f);
        attackGain = std::pow (10.0f, attackDb / 20.0f);
    }

    void setSustainDb (float decibels) noexcept
    {
        sustainDb = std::clamp (decibels, -24.0f, 24.0f);
        sustainGain = std::pow (10.0f, sustainDb / 20.0f);
    }

    /** Runs the detector on `detectorInput`, then returns `x` shaped by the attack and sustain gains. */
    float process (float x, float detectorInput) noexcept
    {
        const float a = std::abs (detectorInput);

        fastEnvelope = follow (fastEnvelope, a, fastAttackCoeff, detectorReleaseCoeff);
        slowEnvelope = follow (slowEnvelope, a, slowAttackCoeff, detectorReleaseCoeff);

        const float difference = std::max (fastEnvelope - slowEnvelope, 0.0f);
        // No hold-off: every sample at which the difference grows by more than half counts.
        transientDetected = difference > 1.5f * previousDifference && difference > 0.001f;
        previousDifference = difference;
        transientAmount = slowEnvelope > 0.0001f ? std::min (difference / slowEnvelope, 1.0f) : 0.0f;

        sustainFastEnvelope = follow (sustainFastEnvelope, a, sustainAttackCoeff, sustainFastReleaseCoeff);
        sustainSlowEnvelope = follow (sustainSlowEnvelope, a, sustainAttackCoeff, sustainSlowReleaseCoeff);

        const float sustainAmount =
            sustainSlowEnvelope > 0.0001f
                ? std::min (std::max (sustainSlowEnvelope - sustainFastEnvelope, 0.0f) / sustainSlowEnvelope, 1.0f)
                : 0.0f;

        const float attackFactor = std::abs (attackDb) > 0.01f ? (attackGain - 1.0f) * transientAmount + 1.0f : 1.0f;
        const float sustainFactor = std::abs (sustainDb) > 0.01f ? (sustainGain - 1.0f) * sustainAmount + 1.0f : 1.0f;
        return attackFactor * x * sustainFactor;
    }

    bool isTransient() const noexcept { return transientDetected; }

    /** How far the detector is into an attack, 0..1. Depends only on the envelopes, which change
        only in process(), so the amount computed there is the answer. */
    float activity() const noexcept { return transientAmount; }

private:
    static float coefficient (float milliseconds, double sampleRate) noexcept
    {
        return dspmath::onePoleCoefficient (milliseconds, dspmath::validSampleRate (sampleRate));
    }

    static float follow (float envelope, float input, float attackCoeff, float releaseCoeff) noexcept
    {
        const float k = input > envelope ? attackCoeff : releaseCoeff;
        return (1.0f - k) * input + k * envelope;
    }

    static constexpr float fastAttackMs = 0.1f;
    static constexpr float slowAttackMs = 15.0f;
    static constexpr float detectorReleaseMs = 20.0f;
    static constexpr float sustainAttackMs = 0.1f;
    static constexpr float sustainFastReleaseMs = 50.0f;
    static constexpr float sustainSlowReleaseMs = 300.0f;

    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float fastAttackCoeff;
    float slowAttackCoeff;
    float detectorReleaseCoeff;
    float sustainFastEnvelope = 0.0f;
    float sustainSlowEnvelope = 0.0f;
    float sustainAttackCoeff;
    float sustainFastReleaseCoeff;
    float sustainSlowReleaseCoeff;
    float attackDb = 0.0f;
    float sustainDb = 0.0f;
    float attackGain = 1.0f;
    float sustainGain = 1.0f;
    float previousDifference = 0.0f;
    float transientAmount = 0.0f;
    bool transientDetected = false;
};
