#include "tools/render/Rendering.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::render
{
namespace
{
/** A host transport that is always playing at one tempo. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo) : bpm (tempo) {}

    void setTimeInSamples (juce::int64 time) { timeInSamples = time; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (timeInSamples);
        info.setIsPlaying (true);
        return info;
    }

private:
    double bpm;
    juce::int64 timeInSamples = 0;
};

/** Turns the engine's per-sample trigger log into transient starts and trigger counts. */
struct TriggerCounter
{
    RenderStats& stats;
    juce::int64 mergeWindow;
    juce::int64 lastTrigger = -1;

    void add (const std::int8_t* log, int numSamples, juce::int64 blockStart)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            if (log[n] == dsp::TransientEngine::noTrigger)
                continue;

            const auto sample = blockStart + n;
            ++stats.transientSamples;
            ++stats.triggersPerEngine[static_cast<size_t> (log[n])];
            if (lastTrigger < 0 || sample - lastTrigger > mergeWindow)
                stats.transientStarts.push_back (sample);
            lastTrigger = sample;
        }
    }
};
} // namespace

Levels measureLevels (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* samples = audio.getReadPointer (channel);
        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            levels.peak = std::max (levels.peak, std::abs (samples[n]));
            sumOfSquares += static_cast<double> (samples[n]) * samples[n];
        }
    }
    const auto count = static_cast<double> (audio.getNumChannels()) * audio.getNumSamples();
    levels.rms = count > 0.0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
    return levels;
}

RenderStats renderThroughProcessor (OrvennaAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                                    const RenderSettings& settings, const std::function<void (double)>& progress)
{
    RenderStats stats;
    stats.input = measureLevels (audio);

    const int blockSize = std::max (settings.blockSize, 1);
    FixedTempoPlayHead playHead (settings.bpm);
    std::vector<std::int8_t> triggerLog (static_cast<size_t> (blockSize), dsp::TransientEngine::noTrigger);
    TriggerCounter counter { stats, juce::roundToInt (transientMergeSeconds * settings.sampleRate) };
    juce::MidiBuffer noMidi;

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, blockSize);
    processor.prepareToPlay (settings.sampleRate, blockSize);
    processor.engine.setTriggerLog (triggerLog.data(), blockSize);

    const int total = audio.getNumSamples();
    bool firstBlock = true;
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        playHead.setTimeInSamples (start);
        processor.processBlock (block, noMidi);
        counter.add (triggerLog.data(), length, start);

        const float gainChange = processor.gainChangeAmount.load();
        stats.minGainChange = firstBlock ? gainChange : std::min (stats.minGainChange, gainChange);
        stats.maxGainChange = firstBlock ? gainChange : std::max (stats.maxGainChange, gainChange);
        firstBlock = false;

        if (progress)
            progress (static_cast<double> (start + length) / total);
    }

    processor.engine.setTriggerLog (nullptr, 0);
    processor.releaseResources();
    processor.setPlayHead (nullptr);

    stats.output = measureLevels (audio);
    return stats;
}

} // namespace ostrevane::orvenna::render
