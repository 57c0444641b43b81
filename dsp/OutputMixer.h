#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::dsp
{

/** A setting that moves to each new value along a straight line of a fixed number of samples,
    starting from where it stands when the value changes. The line is counted in samples from the
    change, so it is the same however the samples are cut into blocks. The first value it is given
    is taken at once. */
class LinearGlide
{
public:
    LinearGlide (float initial, int lengthInSamples) noexcept
        : start (initial),
          target (initial),
          length (std::max (lengthInSamples, 1)),
          position (length)
    {
    }

    void setTarget (float value) noexcept
    {
        if (! hasTarget)
        {
            start = target = value;
            hasTarget = true;
            return;
        }

        if (value == target)
            return;

        start = current();
        target = value;
        position = 0;
    }

    bool isGliding() const noexcept { return position < length; }
    float getTarget() const noexcept { return target; }

    float current() const noexcept
    {
        return isGliding() ? start + (target - start) * (static_cast<float> (position) / static_cast<float> (length)) : target;
    }

    void advance() noexcept { position += isGliding() ? 1 : 0; }

private:
    float start;
    float target;
    int length;
    int position;
    bool hasTarget = false;
};

/** One channel's last stage: linear dry/wet crossfade, output gain and a soft clipper with its
    knee at -1 dBFS. A change of dry/wet or output gain glides there in glideSeconds. */
class OutputMixer
{
public:
    static constexpr double glideSeconds = 0.02;

    explicit OutputMixer (double sampleRate = 44100.0) noexcept
        : dryWet (1.0f, glideLengthFor (sampleRate)),
          outputGain (1.0f, glideLengthFor (sampleRate))
    {
    }

    void setDryWet (float value) noexcept { dryWet.setTarget (std::clamp (value, 0.0f, 1.0f)); }
    void setOutputGain (float value) noexcept { outputGain.setTarget (std::max (value, 0.0f)); }

    bool isGliding() const noexcept { return dryWet.isGliding() || outputGain.isGliding(); }

    /** Mixes one sample and moves the settings one sample on. */
    float process (float dry, float wet) noexcept
    {
        const float v = mix (dry, wet, dryWet.current(), outputGain.current());
        dryWet.advance();
        outputGain.advance();
        return v;
    }

    /** Mixes a run of samples; `out` may be `dry` itself. */
    void process (const float* dry, const float* wet, float* out, int numSamples) noexcept
    {
        int i = 0;
        for (; i < numSamples && isGliding(); ++i)
            out[i] = process (dry[i], wet[i]);

        if (i < numSamples)
            mixSteady (dry + i, wet + i, out + i, numSamples - i);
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

    static int glideLengthFor (double sampleRate) noexcept
    {
        return static_cast<int> (std::lround (glideSeconds * dspmath::validSampleRate (sampleRate)));
    }

    static constexpr float clipThreshold = 0.8912509f; // -1 dB

private:
    /** mix() at settings that stay put: the crossfade and the gain over the whole run first, then
        the clipper where a sample needs it. */
    void mixSteady (const float* dry, const float* wet, float* out, int numSamples) const noexcept
    {
        const float amount = dryWet.getTarget(); // in registers while `out` is written
        const float gain = outputGain.getTarget();
        if (amount >= 1.0f)
            for (int i = 0; i < numSamples; ++i)
                out[i] = wet[i] * gain;
        else if (amount <= 0.0f)
            for (int i = 0; i < numSamples; ++i)
                out[i] = dry[i] * gain;
        else
            for (int i = 0; i < numSamples; ++i)
                out[i] = ((1.0f - amount) * dry[i] + amount * wet[i]) * gain;

        clipWhereNeeded (out, numSamples);
    }

    /** softClip() on the samples above the knee, found four at a time. */
    static void clipWhereNeeded (float* samples, int numSamples) noexcept
    {
        const auto knee = dspmath::everyLane (clipThreshold);
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto group = dspmath::loadFloat4 (samples + i);
            if (dspmath::anyLane ((group > knee) | (-group > knee)))
                for (int j = i; j < i + 4; ++j)
                    samples[j] = softClip (samples[j]);
        }
        for (; i < numSamples; ++i)
            samples[i] = softClip (samples[i]);
    }

    static float mix (float dry, float wet, float dryWetAmount, float gain) noexcept
    {
        float v = dryWetAmount >= 1.0f ? wet : (dryWetAmount <= 0.0f ? dry : (1.0f - dryWetAmount) * dry + dryWetAmount * wet);
        v *= gain;
        return softClip (v);
    }

    LinearGlide dryWet;
    LinearGlide outputGain;
};

} // namespace ostrevane::orvenna::dsp
