/*
 * Generates a short sine click. trigger() restarts the shared BurstClock, zeroes the phase and
 * aims two decay curves from sample 0. Each next() call then reads both curves to set the level
 * and the instantaneous pitch, and advances them together with the clock. The length is fixed at
 * construction from durationMs, and once it runs out next() returns silence until the next
 * trigger.
 */
#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>

namespace ostrevane::orvenna::dsp::resynth
{

/** A sine click whose pitch sweeps down toward its base pitch. */
struct ClickBurst
{
    explicit ClickBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
    }

    // Takes effect on the very next sample, because next() reads pitchHz and sweep on every call
    // instead of caching an increment.
    void setPitch (float hz) noexcept { pitchHz = std::clamp (hz, 50.0f, 500.0f); }
    void setSweep (float value) noexcept { sweep = std::clamp (value, 0.0f, 1.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
        {
            // The curve is re-aimed from the current clock position, so a mid-burst change bends
            // the remaining fall rather than restarting it. Decay 0 gives exponent 12 and decay 1
            // gives 4, so a larger decay rings longer.
            if (clock.active)
                amplitude.aim ((1.0f - decay) * 8.0f + 4.0f, clock.position, clock.length);
        }
    }

    void trigger() noexcept
    {
        clock.start();
        phase = 0.0f;
        // Aims from position 0 unconditionally, since clock.start() has just set the clock active.
        amplitude.aim ((1.0f - decay) * 8.0f + 4.0f, 0, clock.length);
        pitchFall.aim (8.0f, 0, clock.length);
    }

    /** The pitch starts at (1 + 4 · sweep) times pitchHz and falls toward it as exp(-8 · r). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        // The phase is read before it is advanced, so the first sample after a trigger is the sine
        // at phase 0.
        const float out = dspmath::sinCycles (phase) * amplitude.current();
        // Worked example: with sweep 0.5 and pitchHz 150, the pitch starts at 3 × 150 = 450 Hz,
        // which is about 0.0094 cycles per sample at 48 kHz, and it falls toward 150 Hz.
        phase = advanceCycles (phase, (pitchFall.current() * sweep * 4.0f + 1.0f) * pitchHz / rate);
        amplitude.advance();
        pitchFall.advance();
        ++clock.position;
        return out;
    }

    float rate;
    float pitchHz = 150.0f;
    float sweep = 0.5f;
    static constexpr float durationMs = 30.0f;
    float decay = 0.3f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    float phase = 0.0f;
    dspmath::DecayCurve amplitude;
    dspmath::DecayCurve pitchFall;
};

} // namespace ostrevane::orvenna::dsp::resynth
