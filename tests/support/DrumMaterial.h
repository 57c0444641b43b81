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

/** One hit of a loop: a file of tests/material, when it starts, and its gain. */
struct LoopHit
{
    std::string_view file;
    double beat;
    float gain;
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
};

/** A rock beat in eighths, an acoustic groove in sixteenths and a West African pattern in triplets. */
const std::vector<DrumLoop>& drumLoops();

/** The loop mixed at the material's rate, stereo. */
juce::AudioBuffer<float> renderLoop (const DrumLoop& loop);

/** The one-shot files of tests/material. */
std::vector<juce::File> oneShotFiles();

/** Resamples a file with sox (very high quality) into `destination`; false when sox fails. */
bool resampleWithSox (const juce::File& source, double sampleRate, const juce::File& destination);

} // namespace test_support
