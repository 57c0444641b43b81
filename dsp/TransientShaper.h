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
        const float clamped = std::clamp (decibels, -15.0f, 15.0f);
        if (clamped != attackDb)
        {
            attackDb = clamped;
            attackGain = std::pow (10.0f, attackDb / 20.0f);
        }
    }

    void setSustainDb (float decibels) noexcept
    {
        const float clamped = std::clamp (decibels, -24.0f, 24.0f);
        if (clamped != sustainDb)
        {
            sustainDb = clamped;
            sustainGain = std::pow (10.0f, sustainDb / 20.0f);
        }
    }

    /** Runs the detector on `detectorInput`, then returns `x` shaped by the attack and sustain gains. */
    float process (float x, float detectorInput) noexcept
    {
        detect (detectorInput);
        return shape (x, *this);
    }

    /** The detector half of process(): updates the followers, the decision and both amounts. */
    void detect (float detectorInput) noexcept
    {
        const float a = std::abs (detectorInput);
        auto& d = detector;

        d.fastEnvelope = follow (d.fastEnvelope, a, fastAttackCoeff, detectorReleaseCoeff);
        d.slowEnvelope = follow (d.slowEnvelope, a, slowAttackCoeff, detectorReleaseCoeff);

        const float difference = std::max (d.fastEnvelope - d.slowEnvelope, 0.0f);
        // No hold-off: every sample at which the difference grows by more than half counts.
        transientDetected = difference > 1.5f * d.previousDifference && difference > 0.001f;
        d.previousDifference = difference;
        transientAmount = d.slowEnvelope > 0.0001f ? std::min (difference / d.slowEnvelope, 1.0f) : 0.0f;

        d.sustainFastEnvelope = follow (d.sustainFastEnvelope, a, sustainAttackCoeff, sustainFastReleaseCoeff);
        d.sustainSlowEnvelope = follow (d.sustainSlowEnvelope, a, sustainAttackCoeff, sustainSlowReleaseCoeff);

        // It grows after a peak, while the short-release follower has fallen below the long one.
        sustainAmount = d.sustainSlowEnvelope > 0.0001f
                            ? std::min (std::max (d.sustainSlowEnvelope - d.sustainFastEnvelope, 0.0f) / d.sustainSlowEnvelope, 1.0f)
                            : 0.0f;
    }

    /** The gain half of process(): `x` shaped with this shaper's gains and the amounts of `source`,
        whose detector has just run (this shaper, or one whose detector runs in lockstep with it). */
    float shape (float x, const TransientShaper& source) const noexcept
    {
        const float attackFactor = std::abs (attackDb) > 0.01f ? (attackGain - 1.0f) * source.transientAmount + 1.0f : 1.0f;
        const float sustainFactor = std::abs (sustainDb) > 0.01f ? (sustainGain - 1.0f) * source.sustainAmount + 1.0f : 1.0f;
        return attackFactor * x * sustainFactor;
    }

    bool isTransient() const noexcept { return transientDetected; }

    /** How far the detector is into an attack, 0..1. Depends only on the envelopes, which change
        only in detect(), so the amount computed there is the answer. */
    float activity() const noexcept { return transientAmount; }

    /** True when both detectors will reach the same decisions from the same input. */
    bool detectsLike (const TransientShaper& other) const noexcept
    {
        const auto& a = detector;
        const auto& b = other.detector;
        return a.fastEnvelope == b.fastEnvelope && a.slowEnvelope == b.slowEnvelope
            && a.sustainFastEnvelope == b.sustainFastEnvelope && a.sustainSlowEnvelope == b.sustainSlowEnvelope
            && a.previousDifference == b.previousDifference && fastAttackCoeff == other.fastAttackCoeff
            && slowAttackCoeff == other.slowAttackCoeff && detectorReleaseCoeff == other.detectorReleaseCoeff;
    }

    /** Takes over the detector's memory and latest results (not the gains). */
    void copyDetectorFrom (const TransientShaper& other) noexcept
    {
        detector = other.detector;
        transientDetected = other.transientDetected;
        transientAmount = other.transientAmount;
        sustainAmount = other.sustainAmount;
    }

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

    struct DetectorState
    {
        float fastEnvelope = 0.0f;
        float slowEnvelope = 0.0f;
        float sustainFastEnvelope = 0.0f;
        float sustainSlowEnvelope = 0.0f;
        float previousDifference = 0.0f; // the detector difference of the previous sample
    };

    DetectorState detector;
    float fastAttackCoeff;
    float slowAttackCoeff;
    float detectorReleaseCoeff;
    float sustainAttackCoeff;
    float sustainFastReleaseCoeff;
    float sustainSlowReleaseCoeff;
    float attackDb = 0.0f;
    float sustainDb = 0.0f;
    float attackGain = 1.0f;
    float sustainGain = 1.0f;
    float transientAmount = 0.0f;
    float sustainAmount = 0.0f;
    bool transientDetected = false;
};
