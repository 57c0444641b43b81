#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string_view>
#include <vector>

/** Loops and one-shots built from the recorded drum hits in tests/material. */
namespace test_support
{

/** The rate the recorded hits are stored at. */
inline constexpr double materialSampleRate = 44100.0;

/** The folder with the recorded hits. */
juce::File materialFolder();

/** A whole audio file as float samples, with its rate; an empty buffer when it cannot be read. */
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

AudioFile readAudioFile (const juce::File& file);
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample);

/** One hit of a loop: a file of tests/material, when it starts (a beat of the grid, moved by a few
    milliseconds where it is played off the grid), and its gain. */
struct LoopHit
{
    std::string_view file;
    double beat;
    float gain;
    double offsetSeconds = 0.0;
};

/** A drum pattern played from the recorded hits. `distinctHits` counts the onsets a listener hears
    (hits that start together count once). */
struct DrumLoop
{
    std::string_view name;
    double bpm;
    double lengthInBeats;
    std::vector<LoopHit> hits;
    int distinctHits() const;

    /** One hit a listener hears: where it starts in the loop and its loudest gain. */
    struct Onset
    {
        double seconds;
        float gain;
    };

    /** The hits a listener hears, in time order; hits starting within 5 ms of each other count
        once, at the first of them. */
    std::vector<Onset> onsets() const;
};

/** A rock beat in eighths, an acoustic groove in sixteenths and a West African pattern in triplets. */
const std::vector<DrumLoop>& drumLoops();

/** The loops a hit trigger is measured on: the three above, sixteenths with ghost notes 12 to 20 dB
    below the backbeat, and hand percussion with human timing, flams and a roll (strokes 40 ms apart). */
const std::vector<DrumLoop>& hitLoops();

/** The loop mixed at the material's rate, stereo. */
juce::AudioBuffer<float> renderLoop (const DrumLoop& loop);

/** The one-shot files of tests/material. */
std::vector<juce::File> oneShotFiles();

/** Resamples a file with sox (very high quality) into `destination`; false when sox fails. */
bool resampleWithSox (const juce::File& source, double sampleRate, const juce::File& destination);

} // namespace test_support
