/*
 * Mixes white noise with a fixed 200 Hz sine, passes the mix through a one-pole low-pass, and
 * blends the filtered and unfiltered signals by tone. The blend is then multiplied by drive,
 * saturated through tanh and scaled by a decay envelope. trigger() clears the phase and filter
 * state and steps the seed with lcgStep, so each burst starts a fresh noise run. next() then steps
 * xorshift32 once per sample.
 */
#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::dsp::resynth
{

/** Saturated noise-and-tone burst. */
struct WaveshapeBurst
{
    // toneIncrement is computed from rate in the initializer list. This works only because rate is
    // declared before toneIncrement, since members initialise in declaration order.
    explicit WaveshapeBurst (double sampleRate) : rate (static_cast<float> (sampleRate)), toneIncrement (toneHz / rate)
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
    }

    void setDrive (float value) noexcept { drive = std::clamp (value, 1.0f, 20.0f); }
    void setTone (float value) noexcept { tone = std::clamp (value, 0.0f, 1.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelope();
    }

    /** Where the random sequence of the next bursts starts. */
    void reseed (std::uint32_t seed) noexcept { randomState = seed; }

    void trigger() noexcept
    {
        clock.start();
        phase = 0.0f;
        lowpassState = 0.0f;
        randomState = lcgStep (randomState);
        aimEnvelope();
    }

    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        // The envelope value is taken before the curve advances, so sample 0 uses the curve's
        // starting value.
        const float envelope = envelopeCurve.current();
        envelopeCurve.advance();
        randomState = xorshift32 (randomState);
        const float noise = uniformBipolar (randomState);
        const float sine = dspmath::sinCycles (phase);
        phase = advanceCycles (phase, toneIncrement);

        // Example at tone 0: the mix is pure noise, the low-pass coefficient is 0.1, and only the
        // dark filtered noise reaches the shaper. At tone 1 the mix is 0.3 × noise + 0.5 × sine,
        // sent unfiltered. At tone 0.5 it is 0.65 × noise + 0.25 × sine, half filtered with
        // coefficient 0.5.
        const float mixed = (1.0f - 0.7f * tone) * noise + 0.5f * tone * sine;
        lowpassState = (0.8f * tone + 0.1f) * (mixed - lowpassState) + lowpassState;
        const float u = ((1.0f - tone) * lowpassState + tone * mixed) * drive;
        ++clock.position;
        // tanh keeps the driven value inside (−1, 1) before the envelope, so a drive of 20 squares
        // the signal off instead of raising its peak.
        return std::tanh (u) * envelope;
    }

    float rate;
    float drive = 4.0f;
    float tone = 0.5f;
    static constexpr float durationMs = 30.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 0x12345678u;
    float phase = 0.0f;
    static constexpr float toneHz = 200.0f;
    float toneIncrement;
    float lowpassState = 0.0f;
    dspmath::DecayCurve envelopeCurve;

private:
    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelopeCurve.aim (burstDecayRate (decay), clock.position, clock.length);
    }
};

} // namespace ostrevane::orvenna::dsp::resynth
