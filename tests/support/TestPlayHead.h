#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A play head that reports a fixed tempo, or no tempo, or no position at all. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    enum class Mode
    {
        noPosition,
        positionWithoutTempo,
        positionWithTempo
    };

    explicit TestPlayHead (Mode m, double tempo = 120.0) : mode (m), bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (mode == Mode::noPosition)
            return {};

        PositionInfo info;
        if (mode == Mode::positionWithTempo)
            info.setBpm (bpm);
        return info;
    }

private:
    Mode mode;
    double bpm;
};
