#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::dsp::resynth
{

/** A struck state-variable resonator that rings until its energy dies or two seconds pass. */
struct ImpulseResonator
{
    explicit ImpulseResonator (double sampleRate)
        : rate (static_cast<float> (sampleRate)),
          maximumLength (static_cast<std::uint64_t> (2.0 * sampleRate))
    {
        updateTuning();
    }

    void setFrequency (float hz) noexcept
    {
        frequency = std::clamp (hz, 100.0f, 10000.0f);
        updateTuning();
    }

    void setResonance (float value) noexcept
    {
        resonance = std::clamp (value, 0.0f, 0.99f);
        updateTuning();
    }

    /** The filter states are kept, so a retrigger excites a still-ringing resonator again. */
    void trigger() noexcept
    {
        active = true;
        position = 0;
        excitePending = true;
    }

    float next() noexcept
    {
        if (! active)
            return 0.0f;

        const float excitation = excitePending ? resonance * 9.0f + 1.0f : 0.0f;
        excitePending = false;
        ++position;

        low += tuning * band;
        high = excitation - low - (1.0f - 0.99f * resonance) * band;
        band += tuning * high;

        if ((position > 100 && low * low + band * band + high * high < silenceThreshold) || position >= maximumLength)
            active = false;

        return band;
    }

    bool isActive() const noexcept { return active; }

    float rate;
    float frequency = 1000.0f;
    float resonance = 0.5f;
    float tuning = 0.0f;
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
    bool active = false;
    std::uint64_t position = 0;
    bool excitePending = false;
    std::uint64_t maximumLength;
    static constexpr float silenceThreshold = 0.00001f;

private:
    /** The resonator only stays stable while tuning² + 2·tuning·damping < 4. A high frequency at a low
        sample rate, or near the Nyquist frequency with little resonance, passes that bound, and the
        filter would grow without limit until it turned to infinity and NaN. The frequency is held at
        the Nyquist frequency and the tuning just inside the bound; every stable setting is unchanged. */
    void updateTuning() noexcept
    {
        const float damping = 1.0f - 0.99f * resonance;
        const float stableLimit = 0.999f * (std::sqrt (damping * damping + 4.0f) - damping);
        const float belowNyquist = std::min (frequency, 0.5f * rate);
        tuning = std::min (2.0f * std::sin (0.5f * belowNyquist * dspmath::twoPi / rate), stableLimit);
    }
};

} // namespace ostrevane::orvenna::dsp::resynth
