#pragma once

#include "plugin/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The per-sample signal path. Until the stages exist, audio passes through unchanged. */
class TransientEngine
{
public:
    explicit TransientEngine (double sampleRate = 44100.0) : rate (sampleRate > 0.0 ? sampleRate : 44100.0) {}

    void prepare (double sampleRate, int maximumBlockSize, int numChannels)
    {
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        juce::ignoreUnused (maximumBlockSize, numChannels);
    }

    void process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot)
    {
        juce::ignoreUnused (buffer, snapshot);
    }

    int getCyclePosition() const noexcept { return 0; }
    float getTransientActivity() const noexcept { return 0.0f; }
    float getGainChangeAmount() const noexcept { return 0.0f; }

private:
    double rate;
};
