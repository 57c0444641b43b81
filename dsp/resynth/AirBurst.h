#pragma once

#include "dsp/DspMath.h"
#include "dsp/resynth/ResynthCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::dsp::resynth
{

/** Band-passed noise. */
struct AirBurst
{
    explicit AirBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updateCoefficients();
    }

    void setFrequency (float hz) noexcept
    {
        centreHz = std::clamp (hz, 100.0f, 8000.0f);
        updateCoefficients();
    }

    void setBandwidth (float value) noexcept
    {
        bandwidth = std::clamp (value, 0.0f, 1.0f);
        updateCoefficients();
    }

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
        x1 = x2 = y1 = y2 = 0.0f;
        randomState = lcgStep (randomState);
        aimEnvelope();
    }

    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        randomState = xorshift32 (randomState);
        const float x = uniformBipolar (randomState);
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const float out = y * envelope.current();
        envelope.advance();
        ++clock.position;
        return out;
    }

    /** Band-pass biquad with 0 dB at the centre; Q runs from 8 (bandwidth 0) to 0.5 (bandwidth 1).
        At low sample rates the centre can reach the Nyquist frequency, where sin(w) turns negative and
        the poles leave the unit circle, so the burst would grow into infinity and NaN; the centre is
        held at 0.45 times the sample rate, which leaves every rate from 17.8 kHz up unchanged. */
    void updateCoefficients() noexcept
    {
        const float w = std::min (centreHz, highestCentre * rate) * dspmath::twoPi / rate;
        const float q = (1.0f - bandwidth) * 7.5f + 0.5f;
        const float alpha = std::sin (w) / (2.0f * q);
        b0 = alpha / (1.0f + alpha);
        b1 = 0.0f;
        b2 = -alpha / (1.0f + alpha);
        a1 = -2.0f * std::cos (w) / (1.0f + alpha);
        a2 = (1.0f - alpha) / (1.0f + alpha);
    }

    float rate;
    static constexpr float highestCentre = 0.45f; // of the sample rate
    float centreHz = 2000.0f;
    float bandwidth = 0.5f;
    static constexpr float durationMs = 100.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 0xcafebabeu;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    dspmath::DecayCurve envelope;

private:
    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelope.aim (6.0f - decay * 4.0f, clock.position, clock.length);
    }
};

} // namespace ostrevane::orvenna::dsp::resynth
