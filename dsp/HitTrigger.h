#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>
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
    static constexpr size_t lanes = 4; // the high-pass works out this many samples at once
    using Lanes = dspmath::Float4;

    struct State
    {
        Lanes followers {};  // the fast and the slow follower, in the first two lanes
        float recent = 0.0f; // the fast follower's recent peak
        bool armed = true;
        int samplesSinceHit = 0;
    };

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
        for (int done = 0; done < length; done += runLength)
        {
            const int count = std::min (runLength, length - done);
            std::array<float, runLength> magnitudes {};
            listen (channels, numChannels, offset + done, count, magnitudes.data());
            auto decisions = decisionsFor (magnitudes.data(), hits + done);
            for (size_t i = 0; i < static_cast<size_t> (count); ++i)
                decisions (i);
            keep (decisions);
        }
    }

    /** The first half of process(): the loudest channel's high-passed magnitude at each of `length`
        samples (each channel from `offset`), into `magnitudes`. */
    void listen (const float* const* channels, int numChannels, int offset, int length, float* magnitudes) noexcept
    {
        const auto heard = static_cast<size_t> (std::clamp (numChannels, 0, static_cast<int> (filters.size())));
        std::fill (magnitudes, magnitudes + std::max (length, 0), 0.0f);
        for (int done = 0; done < length; done += runLength)
        {
            const int count = std::min (runLength, length - done);
            for (size_t c = 0; c < heard; c += 2)
            {
                // A channel without a partner is paired with a copy of itself, whose results are its own.
                auto copy = filters[c];
                auto& partner = c + 1 < heard ? filters[c + 1] : copy;
                const float* input = channels[c] + offset + done;
                const float* partnerInput = channels[c + 1 < heard ? c + 1 : c] + offset + done;
                if (! restsOnSilence (filters[c], input, count) || ! restsOnSilence (partner, partnerInput, count))
                    highPassMagnitudes (filters[c], partner, input, partnerInput, count, magnitudes + done);
            }
        }
    }

    /** The second half of process(), one sample per call: decisions (i) decides whether a hit
        starts at sample i from magnitudes[i] and writes it to hits[i]. Samples must come in order.
        It works on its own copy of the trigger's memory (a loop that steps a copy of it keeps that
        memory in registers), which keep() takes back. */
    class Decisions
    {
    public:
        void operator() (size_t i) noexcept { hits[i] = trigger->decide (state, magnitudes[i]); }

    private:
        friend class HitTrigger;
        Decisions (const HitTrigger& t, const float* m, bool* h) noexcept
            : trigger (&t),
              state (t.state),
              magnitudes (m),
              hits (h)
        {
        }

        const HitTrigger* trigger;
        State state;
        const float* magnitudes;
        bool* hits;
    };

    Decisions decisionsFor (const float* magnitudes, bool* hits) const noexcept { return { *this, magnitudes, hits }; }
    void keep (const Decisions& decisions) noexcept { state = decisions.state; }

private:
    static constexpr int runLength = 64;

    static float decibelsToRatio (float decibels) noexcept { return std::pow (10.0f, decibels / 20.0f); }

    struct HighPassState
    {
        float x1 = 0.0f, x2 = 0.0f; // the last two inputs
        float y1 = 0.0f, y2 = 0.0f; // the last two outputs
    };

    /** A filter at rest given silence gives zeros and stays at rest: it may be skipped. (Its zeros
        may be -0 or +0, but a zero magnitude moves no decision either way.) */
    static bool restsOnSilence (const HighPassState& f, const float* x, int n) noexcept
    {
        return f.x1 == 0.0f && f.x2 == 0.0f && f.y1 == 0.0f && f.y2 == 0.0f && dspmath::allZero (x, n);
    }

    /** The high-pass's feed-forward sums of a run: u[i + lanes - 1] for sample i, after lanes - 1
        zeros, which are never weighted by more than 0 but must be finite. */
    using FeedForward = std::array<float, runLength + lanes - 1>;

    void feedForward (HighPassState& f, const float* x, size_t n, FeedForward& u) const noexcept
    {
        const auto& k = coefficients;
        std::array<float, runLength + 2> inputs; // the two inputs before the run, then the run's
        inputs[0] = f.x2;
        inputs[1] = f.x1;
        std::copy (x, x + n, inputs.begin() + 2);
        f.x2 = inputs[n];
        f.x1 = inputs[n + 1];

        std::fill (u.begin(), u.begin() + lanes - 1, 0.0f);
        float* feed = u.data() + lanes - 1;
        size_t i = 0;
        for (; i + lanes <= n; i += lanes)
        {
            const float* in = inputs.data() + i; // in[j + 2] is sample i + j
            dspmath::storeFloat4 (feed + i, k.b0 * (dspmath::loadFloat4 (in + 2) + dspmath::loadFloat4 (in))
                                                + k.b1 * dspmath::loadFloat4 (in + 1));
        }
        for (; i < n; ++i)
            feed[i] = k.b0 * (inputs[i + 2] + inputs[i]) + k.b1 * inputs[i + 1];
    }

    /** Output i to i + 3 of the high-pass, from their feed-forward sums and the two outputs before. */
    Lanes feedbackGroup (const FeedForward& u, size_t i, float previous, float beforePrevious) const noexcept
    {
        const auto& k = coefficients;
        const float* group = u.data() + i + lanes - 1; // *(group + j - d): the sum d samples before output j
        Lanes fed = k.impulse[0] * dspmath::loadFloat4 (group);
        for (size_t d = 1; d < lanes; ++d)
            fed += k.impulse[d] * dspmath::loadFloat4 (group - d);
        return fed + (k.fromPrevious * previous + k.fromBeforePrevious * beforePrevious);
    }

    static Lanes magnitudesOf (Lanes y) noexcept { return y < 0.0f ? -y : y; }
    static Lanes larger (Lanes a, Lanes b) noexcept { return a > b ? a : b; }

    /** Raises each of `magnitudes` to the magnitudes of two channels' high-passed samples.

        The feed-forward half goes over the whole run at once. The feedback half works out four
        samples at a time from the two outputs before them, so the chain from one output to the
        next is passed once per four samples instead of once per sample; the two channels' chains
        run side by side. */
    void highPassMagnitudes (HighPassState& fa, HighPassState& fb, const float* xa, const float* xb, int count,
                             float* magnitudes) const noexcept
    {
        const auto n = static_cast<size_t> (count);
        FeedForward ua, ub;
        feedForward (fa, xa, n, ua);
        feedForward (fb, xb, n, ub);

        auto a = fa, b = fb; // in registers for the chain
        size_t i = 0;
        for (; i + lanes <= n; i += lanes)
        {
            const Lanes ya = feedbackGroup (ua, i, a.y1, a.y2);
            const Lanes yb = feedbackGroup (ub, i, b.y1, b.y2);
            const Lanes loudest = larger (dspmath::loadFloat4 (magnitudes + i), larger (magnitudesOf (ya), magnitudesOf (yb)));
            dspmath::storeFloat4 (magnitudes + i, loudest);
            a.y1 = ya[lanes - 1];
            a.y2 = ya[lanes - 2];
            b.y1 = yb[lanes - 1];
            b.y2 = yb[lanes - 2];
        }
        for (; i < n; ++i)
            magnitudes[i] = std::max ({ magnitudes[i], std::abs (feedbackSample (a, ua[i + lanes - 1])),
                                        std::abs (feedbackSample (b, ub[i + lanes - 1])) });
        fa.y1 = a.y1;
        fa.y2 = a.y2;
        fb.y1 = b.y1;
        fb.y2 = b.y2;
    }

    float feedbackSample (HighPassState& f, float fed) const noexcept
    {
        const float y = fed - coefficients.a1 * f.y1 - coefficients.a2 * f.y2;
        f.y2 = f.y1;
        f.y1 = y;
        return y;
    }

    /** Both followers step side by side. */
    Lanes follow (Lanes envelopes, float magnitude) const noexcept
    {
        const auto& k = coefficients;
        return dspmath::followPeaks (envelopes, dspmath::everyLane (magnitude), k.attack, k.attackInput, k.release,
                                     k.releaseInput);
    }

    bool decide (State& s, float magnitude) const noexcept
    {
        if (magnitude == 0.0f && s.followers[0] == 0.0f && s.followers[1] == 0.0f)
            return stayQuiet (s);

        s.followers = follow (s.followers, magnitude);
        const float fast = s.followers[0], slow = s.followers[1];
        s.recent = std::max (fast, s.recent * coefficients.recentRelease);

        const bool rising = fast > thresholdRatio * slow;
        const bool loudEnough = fast > relativeFloor * s.recent && fast > absoluteFloor;
        const bool fire = s.armed && rising && loudEnough;
        if (fire)
        {
            s.armed = false;
            s.samplesSinceHit = 0;
        }
        else if (! s.armed)
        {
            s.samplesSinceHit = std::min (s.samplesSinceHit + 1, coefficients.rearmSamples);
            s.armed = s.samplesSinceHit >= coefficients.rearmSamples && fast < rearmRatio * slow;
        }
        return fire;
    }

    /** decide() for silence once both followers have fallen to 0, to the bit, without waiting on
        them: they stay at +0 (every lane of a follower step gives +0 there), the recent peak falls
        on (the maximum of +0 and a product that is never -0 is that product), nothing fires, and
        nothing re-arms (0 is not below 0 · +2 dB); only the re-arm clock runs. */
    bool stayQuiet (State& s) const noexcept
    {
        s.followers = Lanes {};
        s.recent *= coefficients.recentRelease;
        if (! s.armed)
            s.samplesSinceHit = std::min (s.samplesSinceHit + 1, coefficients.rearmSamples);
        return false;
    }

    static constexpr double highPassHz = 150.0;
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
        // Second-order Butterworth high-pass: b2 equals b0.
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        // impulse[d][j]: the weight of the feed-forward sum d samples before output j of a group of
        // four; fromPrevious and fromBeforePrevious: the weights of the two outputs before the group.
        std::array<Lanes, lanes> impulse {};
        Lanes fromPrevious {}, fromBeforePrevious {};
        Lanes attack {}, release {};           // the fast and the slow follower's, in the first two lanes
        Lanes attackInput {}, releaseInput {}; // 1 - attack, 1 - release
        float recentRelease = 0.0f;
        int rearmSamples = 1;

        static Coefficients forRate (double rate) noexcept
        {
            Coefficients k;
            const double w = std::tan (3.14159265358979 * std::min (highPassHz, 0.45 * rate) / rate);
            const double norm = 1.0 / (1.0 + std::sqrt (2.0) * w + w * w);
            const double first = 2.0 * (w * w - 1.0) * norm;
            const double second = (1.0 - std::sqrt (2.0) * w + w * w) * norm;
            k.b0 = static_cast<float> (norm);
            k.b1 = static_cast<float> (-2.0 * norm);
            k.a1 = static_cast<float> (first);
            k.a2 = static_cast<float> (second);
            k.setGroupWeights (first, second);

            k.attack = Lanes { dspmath::onePoleCoefficient (fastAttackMs, rate), dspmath::onePoleCoefficient (slowAttackMs, rate),
                               0.0f, 0.0f };
            k.release = Lanes { dspmath::onePoleCoefficient (fastReleaseMs, rate),
                                dspmath::onePoleCoefficient (slowReleaseMs, rate), 0.0f, 0.0f };
            k.attackInput = 1.0f - k.attack;
            k.releaseInput = 1.0f - k.release;
            k.recentRelease = dspmath::onePoleCoefficient (recentReleaseMs, rate);
            k.rearmSamples = std::max (1, static_cast<int> (std::ceil (rearmMs * 0.001 * rate)));
            return k;
        }

        /** Runs the feedback y[j] = e[j] - first y[j-1] - second y[j-2] over one group from the given start. */
        static std::array<double, lanes> feedback (double first, double second, std::array<double, lanes> e, double previous,
                                                   double beforePrevious) noexcept
        {
            std::array<double, lanes> y {};
            for (size_t j = 0; j < lanes; ++j)
            {
                y[j] = e[j] - first * previous - second * beforePrevious;
                beforePrevious = previous;
                previous = y[j];
            }
            return y;
        }

        /** The weights of a group of four outputs, for the feedback coefficients `first` and `second`. */
        void setGroupWeights (double first, double second) noexcept
        {
            const auto response = feedback (first, second, { 1.0, 0.0, 0.0, 0.0 }, 0.0, 0.0);
            for (size_t d = 0; d < lanes; ++d)
                for (size_t j = 0; j < lanes; ++j)
                    impulse[d][j] = j >= d ? static_cast<float> (response[d]) : 0.0f;
            const auto previous = feedback (first, second, {}, 1.0, 0.0);
            const auto beforePrevious = feedback (first, second, {}, 0.0, 1.0);
            for (size_t j = 0; j < lanes; ++j)
            {
                fromPrevious[j] = static_cast<float> (previous[j]);
                fromBeforePrevious[j] = static_cast<float> (beforePrevious[j]);
            }
        }
    };

    Coefficients coefficients = Coefficients::forRate (44100.0);
    std::vector<HighPassState> filters;
    State state;
    float sensitivity = -1.0f; // none yet: the first setSensitivity() computes the thresholds
    float thresholdRatio = 1.0f;
    float relativeFloor = 0.0f;
};

} // namespace ostrevane::orvenna::dsp
