#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ostrevane::orvenna::dsp
{

/** The largest gain change of one channel in a block and the first sample that reached it. */
struct GainChangeTracker
{
    float bestRatio = 1.0f; // |shaped| / |input| at that sample; 1 while there is none
    float bestDeviation = 1.0f;
    float bestChange = 0.0f;
    bool bestChangeKnown = true;
    int sample = 0;

    /** Takes in the shaper's input x and output y, the first of them being sample firstSample of the
        block. Quiet input samples say nothing about the gain and count as 0. On one side of unity
        the size of a change grows with the ratio (downward with it below unity), so there ratios
        are compared, with no logarithm: the larger ratio has the larger or the same change. Across
        unity the deviations max(ratio, 1 / ratio) are compared, and logarithms decide only where
        rounding could (deviations within 0.01 % of each other, or near the clamp). Of equal changes
        the first one stays. */
    void add (const float* x, const float* y, int numSamples, int firstSample) noexcept
    {
        if (bestDeviation > surelyClamped)
            return; // a change of full size is only ever matched, never beaten

        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = std::abs (x[i]);
            const float shaped = std::abs (y[i]);
            if (magnitude <= 0.0001f || shaped == magnitude)
                continue;

            const float ratio = std::max (shaped / magnitude, 0.001f);
            const bool raised = ratio >= 1.0f;
            const float deviation = raised ? ratio : 1.0f / ratio;
            if (deviation < bestDeviation * 0.9999f)
                continue;

            if (bestRatio != 1.0f)
            {
                if (raised == (bestRatio >= 1.0f))
                {
                    if (raised ? ratio <= bestRatio : ratio >= bestRatio)
                        continue;
                }
                else if (! (deviation > bestDeviation * 1.0001f && bestDeviation < surelyUnclamped)
                         && ! (std::abs (changeOf (ratio)) > std::abs (largest())))
                    continue;
            }

            bestRatio = ratio;
            bestDeviation = deviation;
            bestChangeKnown = false;
            sample = firstSample + i;
            if (bestDeviation > surelyClamped)
                return;
        }
    }

    /** The change at that sample, in units of 12 dB clamped to -1..1. */
    float largest() noexcept
    {
        if (! bestChangeKnown)
        {
            bestChange = bestRatio == 1.0f ? 0.0f : changeOf (bestRatio);
            bestChangeKnown = true;
        }
        return bestChange;
    }

private:
    /** A gain change in units of 12 dB, clamped to -1..1. */
    static float changeOf (float ratio) noexcept { return std::clamp (20.0f * std::log10 (ratio) / 12.0f, -1.0f, 1.0f); }

    /** Ratios whose change is surely below the clamp, and surely at it (10^0.6 lies between). */
    static constexpr float surelyUnclamped = 3.98f;
    static constexpr float surelyClamped = 3.99f;
};

/** The block's gain change, in units of 12 dB clamped to -1..1: the largest of the first `channels`
    trackers, and of equal ones the first in sample order (then channel order) keeps its sign. */
inline float largestGainChange (std::vector<GainChangeTracker>& trackers, int channels) noexcept
{
    float best = trackers[0].largest();
    int bestSample = trackers[0].sample;
    for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
    {
        const float candidate = trackers[c].largest();
        const float size = std::abs (candidate);
        const float bestSize = std::abs (best);
        if (size > bestSize || (size == bestSize && size > 0.0f && trackers[c].sample < bestSample))
        {
            best = candidate;
            bestSample = trackers[c].sample;
        }
    }
    return best;
}

} // namespace ostrevane::orvenna::dsp
