/*
 * Produces a decaying white-noise burst whose length can change. setDuration recomputes the clock
 * length and re-aims the envelope over the new length, even in the middle of a burst. trigger()
 * restarts the clock and aims the envelope but leaves the random state running on. Consecutive
 * bursts therefore draw different noise unless reseed() sets where the sequence starts.
 */
#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>
#include <cstdint>

namespace ostrevane::orvenna::dsp::resynth
{

/** A decaying white-noise burst. */
struct NoiseBurst
{
    explicit NoiseBurst (double sampleRate) : rate (sampleRate)
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, rate);
    }

    void setDuration (float milliseconds) noexcept
    {
        const float clamped = std::clamp (milliseconds, 1.0f, 500.0f);
        if (dspmath::changeTo (durationMs, clamped))
        {
            // The length is updated before aimEnvelope so the curve spans the new length from the
            // current position. If the new length is at or below that position, clock.running()
            // ends the burst on the next sample.
            clock.length = dspmath::burstLengthInSamples (durationMs, rate);
            aimEnvelope();
        }
    }

    void setDecay (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.1f, 1.0f);
        if (dspmath::changeTo (decay, clamped))
            aimEnvelope();
    }

    /** Where the random sequence of the next bursts starts. */
    void reseed (std::uint32_t seed) noexcept { randomState = seed; }

    void trigger() noexcept
    {
        clock.start();
        aimEnvelope();
    }

    /** white · exp(-k · r), k from 8 (decay 0.1) down to 1.5 (decay 1). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        randomState = lcgStep (randomState);
        // Reading the 32-bit state as signed and scaling it by 2^-31 maps it into [-1, 1).
        const float white = static_cast<float> (static_cast<std::int32_t> (randomState)) * 0x1p-31f;
        const float out = white * envelope.current();
        envelope.advance();
        ++clock.position;
        return out;
    }

    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelope.aim (8.0f - (decay - 0.1f) * 7.2222223f, clock.position, clock.length);
    }

    double rate;
    float durationMs = 50.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 12345u;
    dspmath::DecayCurve envelope;
};

} // namespace ostrevane::orvenna::dsp::resynth
