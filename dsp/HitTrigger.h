#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrevane::orvenna::dsp
{

/** A drum trigger that fires once per hit, without look-ahead.

    Every channel is high-passed (the detector's copy only) so that the long low ring of a kick or a
    tom does not hide the hits over it; the loudest channel's magnitude feeds a fast and a slow peak
    follower. A hit starts when the fast one rises above the slow one by the threshold and is not
    far below the level of the recent hits; the trigger then waits until the ratio has fallen back
    (hysteresis) and the re-arm time has passed before it fires again. The ratio makes it
    level-independent: a ghost note from quiet is a hit, the decay of a loud hit is not. Every time
    is in milliseconds, so the decisions are the same at every sample rate. */
class HitTrigger
{
public:
    HitTrigger() noexcept { setSensitivity (0.5f); }

    /** Allocates the filter memory for `numChannels`; resets everything. */
    void prepare (double sampleRate, int numChannels)
    {
        const double rate = dspmath::validSampleRate (sampleRate);
        coefficients = Coefficients::forRate (rate);
        filters.assign (static_cast<size_t> (std::max (numChannels, 0)), HighPassState {});
        state = {};
    }

    /** 0 finds only the accented hits, 1 the softest ghost notes; 0.5 is the default. */
    void setSensitivity (float value) noexcept
    {
        const float s = std::clamp (value, 0.0f, 1.0f);
        if (! dspmath::changeTo (sensitivity, s))
            return;
        thresholdRatio = decibelsToRatio (thresholdDbAtNoSensitivity - thresholdDbRange * s);
        relativeFloor = decibelsToRatio (relativeFloorDbAtNoSensitivity - relativeFloorDbRange * s);
    }

    /** Runs `length` samples of `numChannels` channels (each from `offset`), writing for every
        sample whether a hit starts there. Channels beyond the prepared ones are not heard. */
    void process (const float* const* channels, int numChannels, int offset, int length, bool* hits) noexcept
    {
        const int heard = std::min (numChannels, static_cast<int> (filters.size()));
        auto s = state;
        const auto& k = coefficients;
        for (int i = 0; i < length; ++i)
        {
            float magnitude = 0.0f;
            for (size_t c = 0; c < static_cast<size_t> (heard); ++c)
                magnitude = std::max (magnitude, std::abs (highPass (filters[c], channels[c][offset + i])));

            s.fast = follow (s.fast, magnitude, k.fastAttack, k.fastRelease);
            s.slow = follow (s.slow, magnitude, k.slowAttack, k.slowRelease);
            s.recent = std::max (s.fast, s.recent * k.recentRelease);

            const bool rising = s.fast > thresholdRatio * s.slow;
            const bool loudEnough = s.fast > relativeFloor * s.recent && s.fast > absoluteFloor;
            const bool fire = s.armed && rising && loudEnough;
            if (fire)
            {
                s.armed = false;
                s.samplesSinceHit = 0;
            }
            else if (! s.armed)
            {
                s.samplesSinceHit = std::min (s.samplesSinceHit + 1, k.rearmSamples);
                s.armed = s.samplesSinceHit >= k.rearmSamples && s.fast < rearmRatio * s.slow;
            }
            hits[i] = fire;
        }
        state = s;
    }

private:
    static float decibelsToRatio (float decibels) noexcept { return std::pow (10.0f, decibels / 20.0f); }

    static float follow (float envelope, float input, float attackCoeff, float releaseCoeff) noexcept
    {
        const float k = input > envelope ? attackCoeff : releaseCoeff;
        return (1.0f - k) * input + k * envelope;
    }

    struct HighPassState
    {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    /** Second-order Butterworth high-pass, transposed direct form II. */
    float highPass (HighPassState& f, float x) const noexcept
    {
        const auto& k = coefficients;
        const float y = k.b0 * x + f.z1;
        f.z1 = k.b1 * x - k.a1 * y + f.z2;
        f.z2 = k.b0 * x - k.a2 * y;
        return y;
    }

    static constexpr float highPassHz = 150.0f;
    static constexpr float fastAttackMs = 0.3f;
    static constexpr float fastReleaseMs = 10.0f;
    static constexpr float slowAttackMs = 15.0f;
    static constexpr float slowReleaseMs = 40.0f;
    static constexpr float recentReleaseMs = 1000.0f; // how long the level of past hits is remembered
    static constexpr double rearmMs = 30.0;
    static constexpr float thresholdDbAtNoSensitivity = 8.0f;
    static constexpr float thresholdDbRange = 4.0f; // +8 dB at 0 %, +6 dB at 50 %, +4 dB at 100 %
    static constexpr float relativeFloorDbAtNoSensitivity = -6.0f;
    static constexpr float relativeFloorDbRange = 30.0f; // -6 dB at 0 %, -21 dB at 50 %, -36 dB at 100 %
    static constexpr float absoluteFloor = 1.0e-4f;      // -80 dBFS: below it nothing is a hit
    static constexpr float rearmRatio = 1.2589254f;      // +2 dB: the ratio must fall below it to re-arm

    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, a2 = 0.0f; // b2 equals b0
        float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f, recentRelease = 0.0f;
        int rearmSamples = 1;

        static Coefficients forRate (double rate) noexcept
        {
            Coefficients k;
            const double w = std::tan (3.14159265358979 * std::min (static_cast<double> (highPassHz), 0.45 * rate) / rate);
            const double norm = 1.0 / (1.0 + std::sqrt (2.0) * w + w * w);
            k.b0 = static_cast<float> (norm);
            k.b1 = static_cast<float> (-2.0 * norm);
            k.a1 = static_cast<float> (2.0 * (w * w - 1.0) * norm);
            k.a2 = static_cast<float> ((1.0 - std::sqrt (2.0) * w + w * w) * norm);
            k.fastAttack = dspmath::onePoleCoefficient (fastAttackMs, rate);
            k.fastRelease = dspmath::onePoleCoefficient (fastReleaseMs, rate);
            k.slowAttack = dspmath::onePoleCoefficient (slowAttackMs, rate);
            k.slowRelease = dspmath::onePoleCoefficient (slowReleaseMs, rate);
            k.recentRelease = dspmath::onePoleCoefficient (recentReleaseMs, rate);
            k.rearmSamples = std::max (1, static_cast<int> (std::ceil (rearmMs * 0.001 * rate)));
            return k;
        }
    };

    struct State
    {
        float fast = 0.0f;
        float slow = 0.0f;
        float recent = 0.0f; // the fast follower's recent peak
        bool armed = true;
        int samplesSinceHit = 0;
    };

    Coefficients coefficients = Coefficients::forRate (44100.0);
    std::vector<HighPassState> filters;
    State state;
    float sensitivity = -1.0f; // none yet: the first setSensitivity() computes the thresholds
    float thresholdRatio = 1.0f;
    float relativeFloor = 0.0f;
};

} // namespace ostrevane::orvenna::dsp
