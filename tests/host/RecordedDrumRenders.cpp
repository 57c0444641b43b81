/*
 * Builds a two-bar drum pattern from recorded kit files and renders it through a plug-in instance
 * for one factory program, so renders from different builds can be compared.
 * readRecordedDrumPattern returns the audio together with the rate it was read at, and
 * renderFactoryProgram prepares the instance at that rate. referenceRenderName, writeFloatWav and
 * readWav name, store and load the resulting renders.
 */
#include "RecordedDrumRenders.h"

#include "support/WavWriting.h"

namespace orvenna::testing
{
namespace
{
constexpr int blockSize = 512;
// Two beats per second is 120 BPM, so each eighth note lasts a quarter of a second.
constexpr double beatsPerSecond = 2.0;

// On success sampleRate is overwritten with the file's rate; an unreadable file gives an empty
// buffer and leaves sampleRate unchanged.
juce::AudioBuffer<float> readFile (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}
} // namespace

RecordedDrums readRecordedDrumPattern()
{
    const juce::File kit (ORVENNA_DRUM_KIT_DIR);
    struct Voice
    {
        const char* file;
        float gain;
    };
    const Voice kick { "bassdrum-4mics-br-stereo-normal3.flac", 1.0f };
    const Voice snare { "snare-opaque-normal-mic-normal_shot2.flac", 0.9f };
    const Voice hat { "hihat-closed-1.flac", 0.5f };

    // Eighth notes over two bars: kick on 1 and the "and" of 3, snare on 2 and 4, hats throughout.
    struct Hit
    {
        const Voice* voice;
        int eighth;
    };
    std::vector<Hit> hits;
    // Each bar adds 8 hats, 2 kicks and 2 snares, so the two bars give 24 hits.
    for (int bar = 0; bar < 2; ++bar)
    {
        for (int eighth = 0; eighth < 8; ++eighth)
            hits.push_back ({ &hat, bar * 8 + eighth });
        for (const auto eighth : { 0, 5 })
            hits.push_back ({ &kick, bar * 8 + eighth });
        for (const auto eighth : { 2, 6 })
            hits.push_back ({ &snare, bar * 8 + eighth });
    }

    RecordedDrums drums;
    std::map<const Voice*, juce::AudioBuffer<float>> recordings;
    for (const auto* voice : { &kick, &snare, &hat })
    {
        // Every read overwrites drums.sampleRate, so the pattern takes the rate of the last file
        // read (the hat). The recordings are mixed without resampling.
        recordings[voice] = readFile (kit.getChildFile (voice->file), drums.sampleRate);
        // If any file is missing or unreadable, the result is a default RecordedDrums with empty
        // audio and a rate of 0.
        if (recordings[voice].getNumSamples() == 0)
            return {};
    }

    // At 44100 Hz this gives 44100 / 2 / 2 = 11025 samples per eighth, so the 16 eighths make
    // 176400 samples, four seconds.
    const auto samplesPerEighth = static_cast<int> (drums.sampleRate / beatsPerSecond / 2.0);
    drums.audio.setSize (2, samplesPerEighth * 16);
    drums.audio.clear();
    for (const auto& hit : hits)
    {
        const auto& recording = recordings[hit.voice];
        const auto start = hit.eighth * samplesPerEighth;
        // Hits near the end are cut off at the buffer's end. Long recordings overlap later hits
        // and add to them.
        const auto length = std::min (recording.getNumSamples(), drums.audio.getNumSamples() - start);
        for (int channel = 0; channel < 2; ++channel)
            drums.audio.addFrom (channel, start, recording, channel, 0, length, hit.voice->gain);
    }
    return drums;
}

juce::AudioBuffer<float> renderFactoryProgram (juce::AudioPluginInstance& instance, int program, const RecordedDrums& drums)
{
    juce::MidiBuffer midi;
    // A silent block lets the plug-in act on the program change during processing, and the 100 ms
    // message loop delivers what it posts. Releasing and preparing again then starts playback from
    // a fresh state.
    instance.setCurrentProgram (program);
    instance.prepareToPlay (drums.sampleRate, blockSize);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    instance.processBlock (silence, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    instance.releaseResources();

    instance.prepareToPlay (drums.sampleRate, blockSize);
    // Processing works on a copy, so the shared drum pattern stays unchanged for the next program.
    auto audio = drums.audio;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                        std::min (blockSize, audio.getNumSamples() - start));
        instance.processBlock (block, midi);
    }
    instance.releaseResources();
    return audio;
}

juce::String referenceRenderName (int program)
{
    // For example, program 3 gives "program-3.wav".
    return "program-" + juce::String (program) + ".wav";
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    return test_support::writeWav (file, audio, sampleRate, 32);
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    double sampleRate = 0.0;
    // The file's rate is read but not returned.
    return readFile (file, sampleRate);
}

} // namespace orvenna::testing
