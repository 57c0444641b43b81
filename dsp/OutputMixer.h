#pragma once

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::dsp
{

/** One channel's last stage: linear dry/wet crossfade, output gain and a soft clipper with its
    knee at -1 dBFS. */
class OutputMixer
{
public:
    OutputMixer() = default;

    void setDryWet (float value) noexcept { dryWet = std::clamp (value, 0.0f, 1.0f); }
    void setOutputGain (float value) noexcept { outputGain = std::max (value, 0.0f); }

    float process (float dry, float wet) const noexcept
    {
        float v = dryWet >= 1.0f ? wet : (dryWet <= 0.0f ? dry : (1.0f - dryWet) * dry + dryWet * wet);
        v *= outputGain;
        return softClip (v);
    }

    /** Mixes a run of samples; `out` may be `dry` itself. */
    void process (const float* dry, const float* wet, float* out, int numSamples) const noexcept
    {
        const OutputMixer settings = *this; // in registers while `out` is written
        for (int i = 0; i < numSamples; ++i)
            out[i] = settings.process (dry[i], wet[i]);
    }

    /** Linear below the knee; above it the slope falls from 0.5 toward 0 and the magnitude
        approaches 1.5 times the knee. */
    static float softClip (float v) noexcept
    {
        const float magnitude = std::abs (v);
        if (magnitude <= clipThreshold)
            return v;

        const float over = magnitude / clipThreshold - 1.0f;
        const float r = 1.0f + 0.5f * over / std::sqrt (over * over + 1.0f);
        return std::copysign (clipThreshold * r, v);
    }

    static constexpr float clipThreshold = 0.8912509f; // -1 dB

private:
    float dryWet = 1.0f;
    float outputGain = 1.0f;
};

} // namespace ostrevane::orvenna::dsp
