#pragma once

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

    /** Takes in the shaper's input x and output y for samples firstSample onward of the block. */
    void add (const float* x, const float* y, int numSamples, int firstSample) noexcept;
    float largest() noexcept; // the change at that sample, in units of 12 dB clamped to -1..1
};

/** The block's gain change, in units of 12 dB clamped to -1..1: the largest of the first `channels`
    trackers, and of equal ones the first in sample order (then channel order) keeps its sign. */
float largestGainChange (std::vector<GainChangeTracker>& trackers, int channels) noexcept;

} // namespace ostrevane::orvenna::dsp
