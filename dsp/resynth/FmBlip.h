/*
 * Builds a two-operator FM burst in which a sine modulator at 440 × ratio Hz bends the phase of a
 * 440 Hz sine carrier. trigger() restarts the clock, zeroes both radian phases and aims the index
 * and amplitude curves. next() reads both curves, advances them and the two phases, and returns
 * silence once the clock ends. The increments depend only on the ratio and the fixed rate, so they
 * are recomputed only in setRatio.
 */
#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::dsp::resynth
{

/** A two-operator FM blip with a fixed 440 Hz carrier. */
struct FmBlip
{
    explicit FmBlip (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updateIncrements();
    }

    void setRatio (float value) noexcept
    {
        // Example: ratio 2 at 48 kHz gives a modulator increment of 880 × 2π / 48000 ≈ 0.115 rad
        // per sample.
        ratio = std::clamp (value, 0.5f, 16.0f);
        updateIncrements();
    }

    // No recalculation is needed, because next() multiplies the index in on every sample.
    void setIndex (float value) noexcept { index = std::clamp (value, 0.0f, 10.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelopes();
    }

    void trigger() noexcept
    {
        clock.start();
        carrierPhase = 0.0f;
        modulatorPhase = 0.0f;
        aimEnvelopes();
    }

    /** The index falls as exp(-(e + 3) · r), the amplitude as exp(-e · r). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        // The index curve times the index gives the peak phase deviation in radians. Because that
        // curve falls faster than the amplitude, the blip turns from bright toward a plain 440 Hz
        // sine as it fades.
        const float out =
            std::sin (indexEnvelope.current() * index * std::sin (modulatorPhase) + carrierPhase) * amplitude.current();
        indexEnvelope.advance();
        amplitude.advance();

        carrierPhase = advancePhase (carrierPhase, carrierIncrement);
        modulatorPhase = advancePhase (modulatorPhase, modulatorIncrement);
        ++clock.position;
        return out;
    }

    float rate;
    static constexpr float carrierHz = 440.0f;
    float ratio = 2.0f;
    float index = 3.0f;
    static constexpr float durationMs = 50.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    float carrierPhase = 0.0f;
    float modulatorPhase = 0.0f;

private:
    void aimEnvelopes() noexcept
    {
        if (! clock.active)
            return;

        // Example: decay 0.5 gives e = 5, so the index falls with exponent 8 and the amplitude
        // with exponent 5.
        const float e = burstDecayRate (decay);
        indexEnvelope.aim (e + 3.0f, clock.position, clock.length);
        amplitude.aim (e, clock.position, clock.length);
    }

    /** Radians; a phase of exactly 2π stays. */
    static float advancePhase (float phase, float increment) noexcept
    {
        phase += increment;
        // A single subtraction keeps the phase within (0, 2π] only while the increment stays below
        // 2π.
        return phase > dspmath::twoPi ? phase - dspmath::twoPi : phase;
    }

    void updateIncrements() noexcept
    {
        carrierIncrement = carrierHz * dspmath::twoPi / rate;
        modulatorIncrement = carrierHz * ratio * dspmath::twoPi / rate;
    }

    float carrierIncrement = 0.0f;
    float modulatorIncrement = 0.0f;
    dspmath::DecayCurve indexEnvelope;
    dspmath::DecayCurve amplitude;
};

} // namespace ostrevane::orvenna::dsp::resynth
