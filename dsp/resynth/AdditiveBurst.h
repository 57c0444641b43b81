#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ostrevane::orvenna::dsp::resynth
{

/** Eight decaying partials of 440 Hz; higher partials die sooner. */
struct AdditiveBurst
{
    static constexpr int partialCount = 8;

    explicit AdditiveBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updatePartialLevels();
        updatePartialIncrements();
    }

    void setBrightness (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (dspmath::changeTo (brightness, clamped))
            updatePartialLevels();
    }

    void setInharmonicity (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (dspmath::changeTo (inharmonicity, clamped))
            updatePartialIncrements();
    }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelopes();
    }

    void trigger() noexcept
    {
        clock.start();
        for (size_t i = 0; i < phases.size(); ++i)
            phases[i] = std::fmod (static_cast<float> (3 + 7 * i) * 0.618034f, 1.0f);
        aimEnvelopes();
    }

    /** With c = -(8 - 6 · decay) · r, partial k weighs k^(brightness - 1) · exp((1 + (k - 1) · spread / 2) · c):
        that is the burst's amplitude exp(c) times exp(c · spread / 2) to the power k - 1. */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        const float amplitude = amplitudeCurve.current();
        const float partialFall = partialFallCurve.current();
        amplitudeCurve.advance();
        partialFallCurve.advance();

        std::array<float, partialCount> falls {};
        falls[0] = amplitude;
        for (size_t i = 1; i < falls.size(); ++i)
            falls[i] = falls[i - 1] * partialFall;

        // Independent per partial, so the compiler can work on several partials at once.
        std::array<float, partialCount> weights {};
        std::array<float, partialCount> terms {};
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            weights[i] = partialLevels[i] * falls[i];
            terms[i] = dspmath::sinCycles (phases[i]) * weights[i];
            phases[i] = advanceCycles (phases[i], partialIncrements[i]);
        }

        float sum = 0.0f;
        float weightSum = 0.0f;
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            sum += terms[i];
            weightSum += weights[i];
        }

        if (weightSum > 0.001f)
            sum /= std::max (1.0f, weightSum);

        ++clock.position;
        return sum * amplitude;
    }

    /** True when the next four samples all lie inside the burst. */
    bool hasFourLeft() const noexcept { return clock.active && clock.position + 4 <= clock.length; }

    /** next() for four samples inside the burst at once (each lane one sample, working out exactly
        what next() does for it), so that the sums run down the partials side by side. */
    void nextFour (float* out) noexcept
    {
        using dspmath::Float4;
        static_assert (partialCount == 8);
        std::array<Float4, partialCount> partialPhases; // partial i at each of the four samples
        stepPhasesOverFourSamples (partialPhases);

        float amplitudes[4], partialFalls[4];
        for (size_t s = 0; s < 4; ++s)
        {
            amplitudes[s] = amplitudeCurve.current();
            partialFalls[s] = partialFallCurve.current();
            amplitudeCurve.advance();
            partialFallCurve.advance();
        }
        const Float4 amplitude { amplitudes[0], amplitudes[1], amplitudes[2], amplitudes[3] };
        const Float4 partialFall { partialFalls[0], partialFalls[1], partialFalls[2], partialFalls[3] };

        Float4 fall = amplitude;
        Float4 sum = dspmath::everyLane (0.0f);
        Float4 weightSum = dspmath::everyLane (0.0f);
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            if (i > 0)
                fall = fall * partialFall;
            const Float4 weight = partialLevels[i] * fall;
            sum += dspmath::sinCycles (partialPhases[i]) * weight;
            weightSum += weight;
        }

        const Float4 one = dspmath::everyLane (1.0f);
        const Float4 divided = sum / (one < weightSum ? weightSum : one);
        sum = weightSum > 0.001f ? divided : sum;
        dspmath::storeFloat4 (out, sum * amplitude);
        clock.position += 4;
    }

    float rate;
    static constexpr float fundamentalHz = 440.0f;
    static constexpr float decaySpread = 0.5f;
    float inharmonicity = 0.0f;
    float brightness = 0.5f;
    static constexpr float durationMs = 100.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::array<float, 16> phases {};

private:
    /** Every partial's phase at each of the next four samples, stepped as next() steps them (four
        partials to a vector), then turned so that each vector holds one partial. */
    void stepPhasesOverFourSamples (std::array<dspmath::Float4, partialCount>& partialPhases) noexcept
    {
        using dspmath::Float4;
        Float4 low = dspmath::loadFloat4 (phases.data()), high = dspmath::loadFloat4 (phases.data() + 4);
        const Float4 lowStep = dspmath::loadFloat4 (partialIncrements.data());
        const Float4 highStep = dspmath::loadFloat4 (partialIncrements.data() + 4);
        for (size_t s = 0; s < 4; ++s)
        {
            partialPhases[s] = low;
            partialPhases[s + 4] = high;
            low = advanceCycles (low, lowStep);
            high = advanceCycles (high, highStep);
        }
        dspmath::storeFloat4 (phases.data(), low);
        dspmath::storeFloat4 (phases.data() + 4, high);
        dspmath::transpose (partialPhases[0], partialPhases[1], partialPhases[2], partialPhases[3]);
        dspmath::transpose (partialPhases[4], partialPhases[5], partialPhases[6], partialPhases[7]);
    }

    void aimEnvelopes() noexcept
    {
        if (! clock.active)
            return;

        const float rateOfFall = burstDecayRate (decay);
        amplitudeCurve.aim (rateOfFall, clock.position, clock.length);
        partialFallCurve.aim (rateOfFall * decaySpread * 0.5f, clock.position, clock.length);
    }

    /** 1 / k^(1 - brightness) = e^(-(1 - brightness) · ln k): 1/k at brightness 0, all equal at
        brightness 1. Motion may move the brightness at every push, so the exponentials go four at a time. */
    void updatePartialLevels() noexcept
    {
        static constexpr std::array<float, partialCount> logOfK { 0.0f,       0.6931472f, 1.0986123f, 1.3862944f,
                                                                  1.6094379f, 1.7917595f, 1.9459101f, 2.0794415f };
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
            partialLevels[i] = -(1.0f - brightness) * logOfK[i];
        dspmath::expInPlace (partialLevels.data(), partialCount);
    }

    /** Partial k moves k · 440 Hz stretched by sqrt(1 + 0.01 · inharmonicity · k²). */
    void updatePartialIncrements() noexcept
    {
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            const auto k = static_cast<float> (i + 1);
            partialIncrements[i] = std::sqrt (1.0f + inharmonicity * 0.01f * k * k) * k * fundamentalHz / rate;
        }
    }

    std::array<float, partialCount> partialLevels {};
    std::array<float, partialCount> partialIncrements {};
    dspmath::DecayCurve amplitudeCurve;
    dspmath::DecayCurve partialFallCurve;
};

} // namespace ostrevane::orvenna::dsp::resynth
