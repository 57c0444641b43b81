/*
 * Gathers the min/max range of each fixed-size bin of samples as audio streams through add,
 * keeping at most maxBins bins. startBin merges neighbouring pairs and doubles samplesPerBin
 * before the list would overflow. rangeOf maps a sample span onto bin indices and unions their
 * ranges.
 */
#include "tools/render/WaveformSummary.h"

#include <algorithm>

namespace ostrevane::orvenna::render
{

void SampleRange::include (float sample)
{
    low = std::min (low, sample);
    high = std::max (high, sample);
}

void SampleRange::include (const SampleRange& other)
{
    low = std::min (low, other.low);
    high = std::max (high, other.high);
}

void WaveformSummary::startBin()
{
    // Merging before appending keeps the count at most maxBins. Bin edges stay aligned: with one
    // sample per bin, sample 8192 arrives with 8192 bins, which merge to 4096 two-sample bins, so
    // the new bin starts exactly at 4096 × 2.
    if (bins.size() == maxBins)
        mergeNeighbours();
    bins.emplace_back();
}

void WaveformSummary::mergeNeighbours()
{
    // In place is fine because slot i is written only after slots 2i and 2i+1 have been read; the
    // size is always maxBins here, so no odd bin is left over.
    for (size_t i = 0; i < bins.size() / 2; ++i)
    {
        bins[i] = bins[2 * i];
        bins[i].include (bins[2 * i + 1]);
    }
    bins.resize (bins.size() / 2);
    samplesPerBin *= 2;
}

void WaveformSummary::add (const juce::AudioBuffer<float>& block, int numSamples)
{
    // One reservation up front means later emplace_back calls never reallocate.
    if (bins.capacity() < maxBins)
        bins.reserve (maxBins);

    for (int n = 0; n < numSamples; ++n, ++total)
    {
        // total runs across calls, so a bin can span two blocks.
        if (total % samplesPerBin == 0)
            startBin();
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            bins.back().include (block.getSample (channel, n));
    }
}

SampleRange WaveformSummary::rangeOf (juce::int64 first, juce::int64 end) const
{
    SampleRange range;
    // With no samples yet the result is the default range of zero to zero.
    if (bins.empty())
        return range;

    const auto lastBin = static_cast<juce::int64> (bins.size()) - 1;
    // Example with four samples per bin: first 10, end 18 covers bins 2 to 4, which is samples 8
    // to 19. Clamping keeps requests past the end on the last bin, and an end at or before first
    // counts as one sample.
    const auto from = std::clamp<juce::int64> (first / samplesPerBin, 0, lastBin);
    const auto to = std::clamp<juce::int64> ((std::max (end, first + 1) - 1) / samplesPerBin, from, lastBin);
    for (auto bin = from; bin <= to; ++bin)
        range.include (bins[static_cast<size_t> (bin)]);
    return range;
}

} // namespace ostrevane::orvenna::render
