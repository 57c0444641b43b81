#pragma once

#include "dsp/ResynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

class OrvennaAudioProcessor;

namespace ostrevane::orvenna::render
{

/** Peak and RMS over every channel of a buffer, as linear values. */
struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
};

Levels measureLevels (const juce::AudioBuffer<float>& audio);

/** Transient samples closer together than this belong to one transient: the detector fires on a
    few samples within the first fraction of a millisecond of a hit, sometimes with short gaps. */
inline constexpr double transientMergeSeconds = 0.005;

/** What the engine did while a file went through it. */
struct RenderStats
{
    /** The first sample of each detected transient. */
    std::vector<juce::int64> transientStarts;
    /** Every sample at which a transient was detected; each retriggers the synthesized layer. */
    juce::int64 transientSamples = 0;
    /** How often each engine was triggered, by engine index. */
    std::array<juce::int64, dsp::numResynthEngines> triggersPerEngine {};
    /** The range of the shaper's smoothed gain change, in units of 12 dB (-1..1). */
    float minGainChange = 0.0f;
    float maxGainChange = 0.0f;
    Levels input;
    Levels output;
};

/** How the processor is driven: the host tempo its play head reports and the block size. */
struct RenderSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    double bpm = 120.0;
};

/** Runs the stereo audio through the processor in place, block by block, as a host would, and
    collects what the engine detected and triggered. `progress`, when set, is told the fraction done. */
RenderStats renderThroughProcessor (OrvennaAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                                    const RenderSettings& settings,
                                    const std::function<void (double)>& progress = {});

} // namespace ostrevane::orvenna::render
