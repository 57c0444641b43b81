#include "support/DrumMaterial.h"
#include "support/WavWriting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace test_support
{

juce::File materialFolder()
{
    return juce::File (ORVENNA_MATERIAL_DIR);
}

AudioFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    return writeWav (file, audio, sampleRate, bitsPerSample);
}

int DrumLoop::distinctHits() const
{
    std::set<double> starts;
    for (const auto& hit : hits)
        starts.insert (hit.beat);
    return static_cast<int> (starts.size());
}

namespace
{
DrumLoop rockEighths()
{
    DrumLoop loop { "rock-eighths", 120.0, 8.0, {} };
    for (int eighth = 0; eighth < 16; ++eighth)
    {
        const double beat = eighth * 0.5;
        loop.hits.push_back ({ "hat.wav", beat, eighth % 2 == 0 ? 0.7f : 0.45f });
        if (eighth % 4 == 0)
            loop.hits.push_back ({ "dununba.wav", beat, 0.9f });
        if (eighth % 4 == 2)
            loop.hits.push_back ({ "snare.wav", beat, 0.8f });
    }
    return loop;
}

DrumLoop acousticSixteenths()
{
    DrumLoop loop { "acoustic-sixteenths", 100.0, 8.0, {} };
    constexpr std::string_view pattern[] = { "tom-low.wav", "hat.wav", "noise-tom.wav", "hat.wav",
                                             "snare.wav",   "hat.wav", "tom-high.wav",  "hat.wav" };
    for (int sixteenth = 0; sixteenth < 32; ++sixteenth)
    {
        const auto& file = pattern[sixteenth % 8];
        const float accent = sixteenth % 4 == 0 ? 0.9f : 0.55f;
        loop.hits.push_back ({ file, sixteenth * 0.25, accent });
    }
    return loop;
}

DrumLoop westAfricanTriplets()
{
    DrumLoop loop { "west-african-triplets", 110.0, 8.0, {} };
    constexpr std::string_view pattern[] = { "djembe-bass.wav", "djembe-tone.wav", "djembe-slap.wav",
                                             "djembe-tone.wav", "djembe-slap.wav", "djembe-slap.wav" };
    for (int triplet = 0; triplet < 24; ++triplet)
    {
        loop.hits.push_back ({ pattern[triplet % 6], triplet / 3.0, triplet % 3 == 0 ? 0.9f : 0.6f });
        if (triplet % 6 == 0)
            loop.hits.push_back ({ "dununba.wav", triplet / 3.0, 0.6f });
    }
    return loop;
}
} // namespace

const std::vector<DrumLoop>& drumLoops()
{
    static const std::vector<DrumLoop> loops { rockEighths(), acousticSixteenths(), westAfricanTriplets() };
    return loops;
}

juce::AudioBuffer<float> renderLoop (const DrumLoop& loop)
{
    const double samplesPerBeat = materialSampleRate * 60.0 / loop.bpm;
    const int length = static_cast<int> (std::lround (loop.lengthInBeats * samplesPerBeat));
    juce::AudioBuffer<float> mix (2, length);
    mix.clear();

    std::map<std::string_view, AudioFile> hits;
    for (const auto& hit : loop.hits)
    {
        auto& sound = hits[hit.file];
        if (sound.audio.getNumSamples() == 0)
            sound = readAudioFile (materialFolder().getChildFile (juce::String (hit.file.data(), hit.file.size())));

        const int start = static_cast<int> (std::lround (hit.beat * samplesPerBeat));
        const int count = std::min (sound.audio.getNumSamples(), length - start);
        for (int channel = 0; channel < 2 && count > 0; ++channel)
            mix.addFrom (channel, start, sound.audio, std::min (channel, sound.audio.getNumChannels() - 1), 0, count, hit.gain);
    }
    return mix;
}

std::vector<juce::File> oneShotFiles()
{
    auto files = materialFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    std::sort (files.begin(), files.end());
    return { files.begin(), files.end() };
}

bool resampleWithSox (const juce::File& source, double sampleRate, const juce::File& destination)
{
    juce::ChildProcess sox;
    const juce::StringArray command { "sox",
                                      source.getFullPathName(),
                                      "-b",
                                      "32",
                                      "-e",
                                      "floating-point",
                                      destination.getFullPathName(),
                                      "rate",
                                      "-v",
                                      juce::String (juce::roundToInt (sampleRate)) };
    if (! sox.start (command, juce::ChildProcess::wantStdErr))
        return false;
    sox.readAllProcessOutput();
    return sox.waitForProcessToFinish (60000) && sox.getExitCode() == 0 && destination.existsAsFile();
}

} // namespace test_support
