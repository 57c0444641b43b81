#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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

/** A transport at one tempo that the test moves: playing or stopped, at a song position in beats
    (with the matching time in samples). */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (double tempo, double rate) : bpm (tempo), sampleRate (rate) {}

    void moveTo (double beats, bool isPlaying = true)
    {
        songPosition = beats;
        playing = isPlaying;
    }

    double beatsPerSample() const { return bpm / 60.0 / sampleRate; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (songPosition);
        info.setTimeInSamples (static_cast<juce::int64> (std::llround (songPosition / beatsPerSample())));
        return info;
    }

private:
    double bpm;
    double sampleRate;
    double songPosition = 0.0;
    bool playing = false;
};
