#pragma once

#include "dsp/ResynthVoice.h"
#include "tools/render/HitExport.h"
#include "tools/render/WaveformSummary.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

class OrvennaAudioProcessor;

namespace ostrevane::orvenna::render
{

/** Peak and RMS over every channel, as linear values. */
struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
};

/** Peak, RMS and the samples beyond full scale of a signal that streams past. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& block, int numSamples);
    Levels levels() const;
    /** Samples (of any channel) whose magnitude exceeds 1: an integer file clips each of them. */
    juce::int64 samplesOverFullScale() const { return overFullScale; }

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
    juce::int64 overFullScale = 0;
};

/** Transient samples closer together than this belong to one transient: the detector fires on a
    few samples within the first fraction of a millisecond of a hit, sometimes with short gaps. */
inline constexpr double transientMergeSeconds = 0.005;

/** What the engine did while a file went through it. */
struct RenderStats
{
    /** The first sample of each detected transient. */
    std::vector<juce::int64> transientStarts;
    /** Every trigger of the synthesized layer (each transient sample in "Every Sample", each hit in
        "Once Per Hit"), with the engine it played and the peak of the input after it. */
    std::vector<HitRecord> triggers;
    /** How often each engine was triggered, by engine index. */
    std::array<juce::int64, dsp::numResynthEngines> triggersPerEngine {};
    /** The range of the shaper's smoothed gain change, in units of 12 dB (-1..1). */
    float minGainChange = 0.0f;
    float maxGainChange = 0.0f;
    Levels input;
    Levels output;
    /** Output samples beyond full scale, which an integer file clips. */
    juce::int64 outputSamplesOverFullScale = 0;
    /** The output's length: the input's plus the tail. */
    juce::int64 outputLength = 0;
    /** The input (silence during the tail) and the output, for a picture. */
    WaveformSummary inputPicture;
    WaveformSummary outputPicture;
};

/** How long the processor runs on after the input, fed silence. */
struct TailSetting
{
    enum class Mode
    {
        fixed,     // exactly `seconds`
        untilQuiet // until the output stays below `quietLevel` for `quietSeconds`, at most `longestAutomatic`
    };

    static constexpr double quietDecibels = -90.0;
    static constexpr double quietSeconds = 0.05;
    static constexpr double longestAutomatic = 10.0;

    Mode mode = Mode::fixed;
    double seconds = 0.0;
};

/** How the processor is driven: the host tempo its play head reports, the block size, the tail and
    the song position (in beats) of the input's first sample. */
struct RenderSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    double bpm = 120.0;
    TailSetting tail;
    double songPositionBeats = 0.0;
};

/** Fills the start of the block with the next samples of the input; false when it cannot. */
using BlockSource = std::function<bool (juce::AudioBuffer<float>& block, int numSamples)>;
/** Takes the first samples of the block as the next output; false when it cannot. */
using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;

struct StreamResult
{
    enum class Status
    {
        done,
        readFailed,
        writeFailed
    };

    Status status = Status::done;
    RenderStats stats;
};

/** Streams `inputLength` stereo samples from the source through the processor, block by block as
    a host would, then the tail, into the sink, and collects what the engine detected and
    triggered. Only a few blocks are ever held. `progress`, when set, is told the fraction done. */
StreamResult renderStream (OrvennaAudioProcessor& processor, juce::int64 inputLength, const BlockSource& source,
                           const BlockSink& sink, const RenderSettings& settings,
                           const std::function<void (double)>& progress = {});

} // namespace ostrevane::orvenna::render
