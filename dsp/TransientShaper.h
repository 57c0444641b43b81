#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrevane::orvenna::dsp
{

/** One channel's transient detector and attack/sustain gain stage.

    The detector runs on a detector input shared by all channels (the loudest channel's magnitude),
    so every channel's shaper reaches the same decision at the same sample; the channel's own sample
    only passes through the gain stage. */
class TransientShaper
{
public:
    explicit TransientShaper (double sampleRate)
        : coefficients { coefficient (fastAttackMs, sampleRate),
                         coefficient (slowAttackMs, sampleRate),
                         coefficient (detectorReleaseMs, sampleRate),
                         coefficient (sustainAttackMs, sampleRate),
                         coefficient (sustainFastReleaseMs, sampleRate),
                         coefficient (sustainSlowReleaseMs, sampleRate),
                         transientGrowth (sampleRate),
                         transientSpacing (sampleRate) }
    {
    }

    void setAttackDb (float decibels) noexcept
    {
        const float clamped = std::clamp (decibels, -15.0f, 15.0f);
        if (dspmath::changeTo (attackDb, clamped))
            attackGain = std::pow (10.0f, attackDb / 20.0f);
    }

    void setSustainDb (float decibels) noexcept
    {
        const float clamped = std::clamp (decibels, -24.0f, 24.0f);
        if (dspmath::changeTo (sustainDb, clamped))
            sustainGain = std::pow (10.0f, sustainDb / 20.0f);
    }

    /** Runs the detector on `detectorInput`, then returns `x` shaped by the attack and sustain gains. */
    float process (float x, float detectorInput) noexcept
    {
        detect (detectorInput);
        return shapeSample (x, transientAmount, sustainAmount);
    }

    /** The detector half of process(): updates the followers, the decision and both amounts. */
    void detect (float detectorInput) noexcept
    {
        float transient = 0.0f, sustain = 0.0f;
        bool detected = false;
        detect (&detectorInput, 1, &transient, &sustain, &detected);
    }

    /** The detector over a run of samples, with each sample's transient amount, sustain amount and
        decision written out; returns the largest transient amount of the run. The latest sample's
        results stay readable afterwards. */
    float detect (const float* detectorInput, int numSamples, float* transientAmounts, float* sustainAmounts,
                  bool* transients) noexcept
    {
        auto d = detector; // kept in registers: the outputs cannot alias a local
        const auto k = coefficients;
        float largestAmount = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = std::abs (detectorInput[i]);
            d.fastEnvelope = follow (d.fastEnvelope, a, k.fastAttack, k.detectorRelease);
            d.slowEnvelope = follow (d.slowEnvelope, a, k.slowAttack, k.detectorRelease);

            const float difference = std::max (d.fastEnvelope - d.slowEnvelope, 0.0f);
            // Every sample at which the difference grows fast enough counts, but above 48 kHz at
            // most one per 48 kHz period is passed on, so a hit gives as many as it does at 48 kHz.
            const bool growing = (difference > k.growth * d.previousDifference) & (difference > 0.001f);
            const bool spaced = d.samplesSincePassed >= k.spacing;
            transients[i] = growing & spaced;
            d.samplesSincePassed = transients[i] ? 1 : std::min (d.samplesSincePassed, k.spacing - 1) + 1;
            d.previousDifference = difference;
            const float amount = d.slowEnvelope > 0.0001f ? std::min (difference / d.slowEnvelope, 1.0f) : 0.0f;
            transientAmounts[i] = amount;
            largestAmount = std::max (largestAmount, amount);

            d.sustainFastEnvelope = follow (d.sustainFastEnvelope, a, k.sustainAttack, k.sustainFastRelease);
            d.sustainSlowEnvelope = follow (d.sustainSlowEnvelope, a, k.sustainAttack, k.sustainSlowRelease);

            // It grows after a peak, while the short-release follower has fallen below the long one.
            sustainAmounts[i] =
                d.sustainSlowEnvelope > 0.0001f
                    ? std::min (std::max (d.sustainSlowEnvelope - d.sustainFastEnvelope, 0.0f) / d.sustainSlowEnvelope, 1.0f)
                    : 0.0f;
        }

        detector = d;
        if (numSamples > 0)
        {
            transientDetected = transients[numSamples - 1];
            transientAmount = transientAmounts[numSamples - 1];
            sustainAmount = sustainAmounts[numSamples - 1];
        }
        return largestAmount;
    }

    /** The gain half of process() over a run of samples: each `x` shaped with this shaper's gains and
        the amounts its detector (or one running in lockstep with it) found for that sample. */
    void shape (const float* x, const float* transientAmounts, const float* sustainAmounts, float* shaped,
                int numSamples) const noexcept
    {
        const Gains gains = activeGains();
        for (int i = 0; i < numSamples; ++i)
            shaped[i] = shapeSample (x[i], transientAmounts[i], sustainAmounts[i], gains);
    }

    /** True when both gains are within 0.01 dB of unity: the shaper then returns its input unchanged. */
    bool isTransparent() const noexcept
    {
        const Gains gains = activeGains();
        return gains.attackSlope == 0.0f && gains.sustainSlope == 0.0f;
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
               && a.previousDifference == b.previousDifference && a.samplesSincePassed == b.samplesSincePassed
               && coefficients == other.coefficients;
    }

    /** Takes over the detector's memory and latest results (not the gains). */
    void copyDetectorFrom (const TransientShaper& other) noexcept
    {
        detector = other.detector;
        transientDetected = other.transientDetected;
        transientAmount = other.transientAmount;
        sustainAmount = other.sustainAmount;
    }

    /** How much the detector difference must grow from one sample to the next to count as a
        transient: by half, up to 48 kHz. At higher rates a sample is shorter and the fast follower
        rises less in it, so the same growth is asked per 48 kHz sample period instead:
        1.5^(48000 / rate), about 1.2247 at 96 kHz. */
    static float transientGrowth (double sampleRate) noexcept
    {
        const double rate = dspmath::validSampleRate (sampleRate);
        return rate <= growthReferenceRate ? 1.5f : static_cast<float> (std::pow (1.5, growthReferenceRate / rate));
    }

    /** The fewest samples from one transient sample passed on to the next: 1 up to 48 kHz, else
        enough samples to span at least one 48 kHz period (2 at 88.2 and 96 kHz, 4 at 192 kHz). */
    static int transientSpacing (double sampleRate) noexcept
    {
        const double rate = dspmath::validSampleRate (sampleRate);
        return rate <= growthReferenceRate ? 1 : static_cast<int> (std::ceil (rate / growthReferenceRate));
    }

private:
    static constexpr double growthReferenceRate = 48000.0;

    static float coefficient (float milliseconds, double sampleRate) noexcept
    {
        return dspmath::onePoleCoefficient (milliseconds, dspmath::validSampleRate (sampleRate));
    }

    /** Both candidates are computed and one is chosen, so that the next sample waits only for a
        multiply-add rather than for the comparison too. */
    static float follow (float envelope, float input, float attackCoeff, float releaseCoeff) noexcept
    {
        const float attacking = (1.0f - attackCoeff) * input + attackCoeff * envelope;
        const float releasing = (1.0f - releaseCoeff) * input + releaseCoeff * envelope;
        return input > envelope ? attacking : releasing;
    }

    /** The amount by which each gain departs from 1 per unit of transient or sustain amount; 0 for a
        gain within 0.01 dB of unity, whose factor is then exactly 1. */
    struct Gains
    {
        float attackSlope;
        float sustainSlope;
    };

    Gains activeGains() const noexcept
    {
        return { std::abs (attackDb) > 0.01f ? attackGain - 1.0f : 0.0f,
                 std::abs (sustainDb) > 0.01f ? sustainGain - 1.0f : 0.0f };
    }

    float shapeSample (float x, float transient, float sustain) const noexcept
    {
        return shapeSample (x, transient, sustain, activeGains());
    }

    static float shapeSample (float x, float transient, float sustain, Gains gains) noexcept
    {
        const float attackFactor = gains.attackSlope * transient + 1.0f;
        const float sustainFactor = gains.sustainSlope * sustain + 1.0f;
        return attackFactor * x * sustainFactor;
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
        float previousDifference = 0.0f;                          // the detector difference of the previous sample
        int samplesSincePassed = std::numeric_limits<int>::max(); // since the last one passed on, up to the spacing
    };

    struct Coefficients
    {
        float fastAttack;
        float slowAttack;
        float detectorRelease;
        float sustainAttack;
        float sustainFastRelease;
        float sustainSlowRelease;
        float growth; // the factor a transient's difference must exceed
        int spacing;  // transientSpacing()

        bool operator== (const Coefficients& other) const noexcept
        {
            return fastAttack == other.fastAttack && slowAttack == other.slowAttack && detectorRelease == other.detectorRelease
                   && sustainAttack == other.sustainAttack && sustainFastRelease == other.sustainFastRelease
                   && sustainSlowRelease == other.sustainSlowRelease && growth == other.growth && spacing == other.spacing;
        }
    };

    DetectorState detector;
    Coefficients coefficients;
    float attackDb = 0.0f;
    float sustainDb = 0.0f;
    float attackGain = 1.0f;
    float sustainGain = 1.0f;
    float transientAmount = 0.0f;
    float sustainAmount = 0.0f;
    bool transientDetected = false;
};

} // namespace ostrevane::orvenna::dsp
