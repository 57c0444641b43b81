#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
        NothingAlongside nothing;
        return detect (detectorInput, numSamples, transientAmounts, sustainAmounts, transients, nothing);
    }

    /** For detect(): no work alongside the followers. */
    struct NothingAlongside
    {
        void operator() (size_t) const noexcept {}
    };

    /** detect(), with `alongside (i)` called for each sample i in order, in the loop that steps the
        followers: a chain of work that waits on its previous sample as they do (another trigger's
        followers) then runs side by side with theirs instead of after them. The loop steps a copy
        of `alongside`, whose state can then stay in registers, and assigns it back. */
    template <typename PerSample>
    float detect (const float* detectorInput, int numSamples, float* transientAmounts, float* sustainAmounts, bool* transients,
                  PerSample& alongside) noexcept
    {
        float largestAmount = 0.0f;
        for (int done = 0; done < numSamples; done += followerRunLength)
        {
            const int count = std::min (followerRunLength, numSamples - done);
            largestAmount =
                std::max (largestAmount, detectRun (detectorInput + done, count, transientAmounts + done, sustainAmounts + done,
                                                    transients + done, alongside, static_cast<size_t> (done)));
        }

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
    static constexpr int followerRunLength = 64;
    static constexpr float envelopeFloor = 0.0001f; // below it an envelope gives no amount

    /** The followers' envelopes at each sample of a run. */
    struct Envelopes
    {
        std::array<float, followerRunLength> fast, slow, sustainFast, sustainSlow;
    };

    /** detect() over at most followerRunLength samples. The followers depend on their previous
        sample and go one sample at a time; everything worked out from their envelopes does not, and
        goes over the whole run at once. */
    template <typename PerSample>
    float detectRun (const float* detectorInput, int numSamples, float* transientAmounts, float* sustainAmounts, bool* transients,
                     PerSample& alongside, size_t firstIndex) noexcept
    {
        Envelopes e;
        followRun (detectorInput, numSamples, e, alongside, firstIndex);

        // differences[i + 1] is the detector difference at sample i, differences[0] the one before the run.
        std::array<float, followerRunLength + 1> differences;
        differences[0] = detector.previousDifference;
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            differences[i + 1] = std::max (e.fast[i] - e.slow[i], 0.0f);
        detector.previousDifference = differences[static_cast<size_t> (numSamples)];

        // The quotients are taken for every sample (over a floor that keeps them finite) and kept
        // only where the envelope is above it, so that no sample branches.
        const float growth = coefficients.growth;
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            const float difference = differences[i + 1];
            transients[i] = (difference > growth * differences[i]) & (difference > 0.001f); // growing
            const float ratio = std::min (difference / std::max (e.slow[i], envelopeFloor), 1.0f);
            transientAmounts[i] = e.slow[i] > envelopeFloor ? ratio : 0.0f;
        }

        // It grows after a peak, while the short-release follower has fallen below the long one.
        // (The envelopes are never -0, so the drop is not either and a cap of 0 gives +0.)
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            const float drop = std::max (e.sustainSlow[i] - e.sustainFast[i], 0.0f);
            const float cap = e.sustainSlow[i] > envelopeFloor ? 1.0f : 0.0f;
            sustainAmounts[i] = std::min (drop / std::max (e.sustainSlow[i], envelopeFloor), cap);
        }

        passSpacedTransients (transients, numSamples);
        return largestAmountOf (transientAmounts, numSamples);
    }

    /** The largest of amounts that are finite and not below -0, compared as the bits of their
        magnitudes, which order as the amounts do (a float maximum would not be worked on several
        at once). */
    static float largestAmountOf (const float* amounts, int numSamples) noexcept
    {
        std::int32_t largest = 0;
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            std::int32_t bits = 0;
            std::memcpy (&bits, amounts + i, sizeof bits);
            largest = std::max (largest, bits);
        }
        float amount = 0.0f;
        std::memcpy (&amount, &largest, sizeof amount);
        return amount;
    }

    /** The four followers go side by side, one per lane: fast, slow, sustain fast, sustain slow. */
    template <typename PerSample>
    void followRun (const float* detectorInput, int numSamples, Envelopes& e, PerSample& alongside, size_t firstIndex) noexcept
    {
        auto step = alongside;
        using dspmath::Float4;
        const auto& k = coefficients;
        const Float4 attack { k.fastAttack, k.slowAttack, k.sustainAttack, k.sustainAttack };
        const Float4 release { k.detectorRelease, k.detectorRelease, k.sustainFastRelease, k.sustainSlowRelease };
        const Float4 attackInput = 1.0f - attack, releaseInput = 1.0f - release;
        auto& d = detector;
        Float4 envelope { d.fastEnvelope, d.slowEnvelope, d.sustainFastEnvelope, d.sustainSlowEnvelope };
        // In silence every follower releases, and the input's weight adds +0 (the envelopes are
        // never -0): the step is the multiplication alone, exactly.
        const bool silent = dspmath::allZero (detectorInput, numSamples);
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            if (silent)
                envelope = release * envelope;
            else
                envelope = dspmath::followPeaks (envelope, dspmath::everyLane (std::abs (detectorInput[i])), attack, attackInput,
                                                 release, releaseInput);
            e.fast[i] = envelope[0];
            e.slow[i] = envelope[1];
            e.sustainFast[i] = envelope[2];
            e.sustainSlow[i] = envelope[3];
            step (firstIndex + i);
        }
        alongside = step;
        d.fastEnvelope = envelope[0];
        d.slowEnvelope = envelope[1];
        d.sustainFastEnvelope = envelope[2];
        d.sustainSlowEnvelope = envelope[3];
    }

    /** Every sample at which the difference grows fast enough counts, but above 48 kHz at most one
        per 48 kHz period is passed on, so a hit gives as many as it does at 48 kHz. `transients`
        holds the growing samples and is left with those passed on. */
    void passSpacedTransients (bool* transients, int numSamples) noexcept
    {
        const int spacing = coefficients.spacing;
        if (spacing == 1)
            return; // every growing sample is passed on
        int since = detector.samplesSincePassed;
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            transients[i] = transients[i] & (since >= spacing);
            since = transients[i] ? 1 : std::min (since, spacing - 1) + 1;
        }
        detector.samplesSincePassed = since;
    }

    static float coefficient (float milliseconds, double sampleRate) noexcept
    {
        return dspmath::onePoleCoefficient (milliseconds, dspmath::validSampleRate (sampleRate));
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
