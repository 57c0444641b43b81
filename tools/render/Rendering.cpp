/*
 * Drives the plugin processor over a whole file the way a host would. renderStream pulls chunks of
 * about 8192 samples from a source and cuts them into host-sized blocks. It processes each block
 * in place under a fixed-tempo play head, then hands the processed chunk to a sink. Around each
 * block, helpers gather one RenderStats: TriggerCounter reads the engine's per-sample trigger log,
 * measureInputPeaks records the input before processing overwrites it, LevelMeter and
 * GainChangeRange track levels and the meter range, and QuietEnd decides where an automatic tail
 * stops. The processor is prepared before the loop and released after it, with its trigger log and
 * play head detached.
 */
#include "tools/render/Rendering.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::render
{
namespace
{
/** A host transport that plays at one tempo from the file's first sample, which is at a given
    song position. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    // Beats per sample is tempo / 60 / rate. At 120 bpm and 48000 Hz that is 1/24000, so 24000
    // samples into a file that starts at beat 4 report beat 5.
    FixedTempoPlayHead (double tempo, double sampleRate, double startInBeats)
        : bpm (tempo),
          beatsPerSample (tempo / 60.0 / sampleRate),
          startBeats (startInBeats)
    {
    }

    // Set before each block so getPosition reports that block's first sample.
    void setTimeInSamples (juce::int64 time) { timeInSamples = time; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (timeInSamples);
        info.setPpqPosition (startBeats + static_cast<double> (timeInSamples) * beatsPerSample);
        info.setIsPlaying (true);
        return info;
    }

private:
    double bpm;
    double beatsPerSample;
    double startBeats;
    juce::int64 timeInSamples = 0;
};

/** Turns the engine's per-sample trigger log into transient starts, triggers and trigger counts;
    each trigger's level is the peak of the input from it over the next hitPeakSeconds. */
struct TriggerCounter
{
    RenderStats& stats;
    juce::int64 mergeWindow;
    juce::int64 peakWindow;
    juce::int64 lastTrigger = -1;

    /** `inputPeaks` holds the block's input magnitude (largest over the channels) at each sample. */
    void add (const std::int8_t* log, const float* inputPeaks, int numSamples, juce::int64 blockStart)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            if (log[n] == dsp::TransientEngine::noTrigger)
                continue;

            const auto sample = blockStart + n;
            stats.triggers.push_back ({ sample, log[n], 0.0f });
            ++stats.triggersPerEngine[static_cast<size_t> (log[n])];
            // A trigger more than mergeWindow samples after the previous trigger starts a new
            // transient; the gap is measured from the last trigger, not from the transient's
            // start. At 48000 Hz the window is 240 samples, so triggers at 100, 150 and 400 give
            // starts at 100 and 400.
            if (lastTrigger < 0 || sample - lastTrigger > mergeWindow)
                stats.transientStarts.push_back (sample);
            lastTrigger = sample;
        }

        const auto blockEnd = blockStart + numSamples;
        // Walks back from the newest trigger while its peak window still reaches into this block.
        // Triggers are appended in sample order, so older ones end earlier and the walk can stop
        // there. A window spanning several blocks keeps taking the maximum across calls, and
        // triggers just added take this block's samples from their own sample on.
        for (auto hit = stats.triggers.rbegin(); hit != stats.triggers.rend() && hit->sample + peakWindow > blockStart; ++hit)
        {
            const auto from = std::max (hit->sample, blockStart) - blockStart;
            const auto to = std::min (hit->sample + peakWindow, blockEnd) - blockStart;
            for (auto n = from; n < to; ++n)
                hit->peak = std::max (hit->peak, inputPeaks[n]);
        }
    }
};

/** The largest magnitude over the channels at each of the block's samples. */
void measureInputPeaks (const juce::AudioBuffer<float>& block, std::vector<float>& peaks)
{
    // Only the block's samples are reset; the vector is sized for a full block, and a short final
    // block uses just its front.
    std::fill (peaks.begin(), peaks.begin() + block.getNumSamples(), 0.0f);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const float* samples = block.getReadPointer (channel);
        for (int n = 0; n < block.getNumSamples(); ++n)
            peaks[static_cast<size_t> (n)] = std::max (peaks[static_cast<size_t> (n)], std::abs (samples[n]));
    }
}
/** The range of the gain change meter over the blocks. */
struct GainChangeRange
{
    float lowest = 0.0f;
    float highest = 0.0f;
    bool any = false;

    void add (float value)
    {
        // The first value sets both ends; with no values both stay 0.
        lowest = any ? std::min (lowest, value) : value;
        highest = any ? std::max (highest, value) : value;
        any = true;
    }
};

/** Finds where an automatic tail ends: the first sample, from the input's last one on, at which
    the output has stayed below the quiet level for the quiet time. */
struct QuietEnd
{
    juce::int64 inputLength;
    juce::int64 quietSamples;
    float quietLevel;
    juce::int64 quietRun = 0;

    /** How many of the chunk's samples belong to the output. */
    int samplesToKeep (const juce::AudioBuffer<float>& chunk, juce::int64 chunkStart, int chunkLength)
    {
        for (int n = 0; n < chunkLength; ++n)
        {
            bool quiet = true;
            // A sample counts as quiet only if every channel is below the level.
            for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
                quiet = quiet && std::abs (chunk.getSample (channel, n)) < quietLevel;
            // The run carries over between chunks and may have begun inside the input.
            quietRun = quiet ? quietRun + 1 : 0;
            // The tail may end only from the input's last sample on, and the output then stops at
            // the sample that completes the run, that sample included; at 48000 Hz the quiet time
            // is 2400 samples.
            if (chunkStart + n >= inputLength - 1 && quietRun >= quietSamples)
                return n + 1;
        }
        // No end found in this chunk, so all of it is kept.
        return chunkLength;
    }
};

/** Samples read from the file at a time: whole blocks, about this many. */
constexpr int samplesPerRead = 8192;
} // namespace

void LevelMeter::add (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const float* samples = block.getReadPointer (channel);
        for (int n = 0; n < numSamples; ++n)
        {
            const float magnitude = std::abs (samples[n]);
            peak = std::max (peak, magnitude);
            // Counted per channel sample, so one frame clipped on both channels counts twice.
            overFullScale += magnitude > 1.0f ? 1 : 0;
            sumOfSquares += static_cast<double> (samples[n]) * samples[n];
        }
    }
    // The count covers every channel, so the RMS is taken over all channel samples together.
    count += static_cast<juce::int64> (block.getNumChannels()) * numSamples;
}

Levels LevelMeter::levels() const
{
    // With nothing measured the RMS is 0 rather than a division by zero.
    return { peak, count > 0 ? static_cast<float> (std::sqrt (sumOfSquares / static_cast<double> (count))) : 0.0f };
}

StreamResult renderStream (OrvennaAudioProcessor& processor, juce::int64 inputLength, const BlockSource& source,
                           const BlockSink& sink, const RenderSettings& settings, const std::function<void (double)>& progress)
{
    StreamResult result;
    auto& stats = result.stats;

    const int blockSize = std::max (settings.blockSize, 1);
    // This is the largest multiple of the block size not above 8192, but never less than one
    // block: 512 gives 8192, 3000 gives 6000, 10000 gives 10000. Chunks hold whole blocks, so
    // every block but the very last has the full block size.
    const int chunkSize = blockSize * std::max (1, samplesPerRead / blockSize);
    const auto& tail = settings.tail;
    const bool untilQuiet = tail.mode == TailSetting::Mode::untilQuiet;
    // In untilQuiet mode the tail is capped at longestAutomatic seconds, and QuietEnd can stop it
    // earlier.
    const auto tailSamples = static_cast<juce::int64> (
        std::llround ((untilQuiet ? TailSetting::longestAutomatic : tail.seconds) * settings.sampleRate));
    const auto longest = inputLength + tailSamples;
    QuietEnd quietEnd { inputLength, static_cast<juce::int64> (std::llround (TailSetting::quietSeconds * settings.sampleRate)),
                        juce::Decibels::decibelsToGain (static_cast<float> (TailSetting::quietDecibels)) };

    FixedTempoPlayHead playHead (settings.bpm, settings.sampleRate, settings.songPositionBeats);
    std::vector<std::int8_t> triggerLog (static_cast<size_t> (blockSize), dsp::TransientEngine::noTrigger);
    std::vector<float> inputPeaks (static_cast<size_t> (blockSize));
    TriggerCounter counter { stats, juce::roundToInt (transientMergeSeconds * settings.sampleRate),
                             std::max (1, juce::roundToInt (hitPeakSeconds * settings.sampleRate)) };
    GainChangeRange gainChange;
    LevelMeter inputMeter, outputMeter;
    juce::AudioBuffer<float> chunk (2, chunkSize);
    juce::MidiBuffer noMidi;

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, blockSize);
    // The processor gets its play head, rate and block size before the first block.
    processor.prepareToPlay (settings.sampleRate, blockSize);
    processor.engine.setTriggerLog (triggerLog.data(), blockSize);

    for (juce::int64 chunkStart = 0; chunkStart < longest; chunkStart += chunkSize)
    {
        const auto chunkLength = static_cast<int> (std::min<juce::int64> (chunkSize, longest - chunkStart));
        // The samples of this chunk that still come from the input: all of them before the input's
        // end, part of them in the chunk that crosses it, none in the tail.
        const auto fromInput = static_cast<int> (std::clamp<juce::int64> (inputLength - chunkStart, 0, chunkLength));
        // The source is not called once the input is used up; a failed read stops the render with
        // the stats gathered so far.
        if (fromInput > 0 && ! source (chunk, fromInput))
        {
            result.status = StreamResult::Status::readFailed;
            break;
        }
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
            chunk.clear (channel, fromInput, chunkSize - fromInput); // the tail is fed silence

        // Input levels count only real input, while the input picture takes the whole chunk,
        // silence included, so both pictures share one timeline.
        inputMeter.add (chunk, fromInput);
        stats.inputPicture.add (chunk, chunkLength);

        for (int offset = 0; offset < chunkLength; offset += blockSize)
        {
            const int length = std::min (blockSize, chunkLength - offset);
            // The block aliases the chunk's memory, so processBlock leaves its output in the
            // chunk, which then goes to the sink.
            juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), chunk.getNumChannels(), offset, length);
            const auto start = chunkStart + offset;
            playHead.setTimeInSamples (start);
            // Measured before processing, since processBlock replaces the input samples.
            measureInputPeaks (block, inputPeaks);
            processor.processBlock (block, noMidi);
            counter.add (triggerLog.data(), inputPeaks.data(), length, start);
            // The meter is read once per block, after that block is processed.
            gainChange.add (processor.gainChangeAmount.load());
        }

        // Only an automatic tail is cut short; a fixed tail keeps every chunk whole.
        const int kept = untilQuiet ? quietEnd.samplesToKeep (chunk, chunkStart, chunkLength) : chunkLength;
        outputMeter.add (chunk, kept);
        stats.outputPicture.add (chunk, kept);
        stats.outputLength += kept;
        if (! sink (chunk, kept))
        {
            result.status = StreamResult::Status::writeFailed;
            break;
        }

        if (progress)
            progress (static_cast<double> (chunkStart + chunkLength) / static_cast<double> (longest));
        // QuietEnd cut this chunk short, so the tail is complete.
        if (kept < chunkLength)
            break;
    }

    // The trigger log and play head are locals, so the processor's pointers to them are cleared
    // before they go out of scope.
    processor.engine.setTriggerLog (nullptr, 0);
    processor.releaseResources();
    processor.setPlayHead (nullptr);

    stats.minGainChange = gainChange.lowest;
    stats.maxGainChange = gainChange.highest;
    stats.input = inputMeter.levels();
    stats.output = outputMeter.levels();
    stats.outputSamplesOverFullScale = outputMeter.samplesOverFullScale();
    return result;
}

} // namespace ostrevane::orvenna::render
