#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ostrevane::orvenna::render
{

/** The lowest and highest sample of a stretch of audio, over every channel. */
struct SampleRange
{
    float low = 0.0f;
    float high = 0.0f;

    void include (float sample);
    void include (const SampleRange& other);
};

/** What a picture of a signal needs, gathered as the signal streams past: the range of each bin
    of samples. Memory stays fixed whatever the length: when the bins are full, neighbours merge
    and each bin covers twice as many samples from then on. */
class WaveformSummary
{
public:
    /** Enough bins for a few per pixel of the widest picture drawn from them. */
    static constexpr size_t maxBins = 8192;

    void add (const juce::AudioBuffer<float>& block, int numSamples);

    juce::int64 numSamples() const { return total; }

    /** The range of the samples from `first` up to (not including) `end`, to the resolution of the bins. */
    SampleRange rangeOf (juce::int64 first, juce::int64 end) const;

private:
    void startBin();
    void mergeNeighbours();

    std::vector<SampleRange> bins;
    juce::int64 samplesPerBin = 1;
    juce::int64 total = 0;
};

} // namespace ostrevane::orvenna::render
