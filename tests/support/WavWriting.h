#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace test_support
{

/** Writes the audio as a WAV file (32 bits: float), replacing the file; false when that failed. */
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    // JUCE 8 prefers an options record here; this form exists in JUCE 7 and 8 alike.
    juce::WavAudioFormat wav;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitsPerSample, {}, 0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

} // namespace test_support
