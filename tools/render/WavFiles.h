#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ostrevane::orvenna::render
{

/** What a WAV file's "fmt " chunk says about its samples, and where they are. */
struct WavLayout
{
    int formatTag = 0; // 1 integer PCM, 3 IEEE float; the sub-format's tag for extensible files
    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::int64 dataStart = -1;
    juce::int64 dataBytes = 0;

    bool isFloat() const { return formatTag == 3; }
};

/** Reads a RIFF/WAVE (or RF64) header: the format and the data chunk's extent. False when the
    stream holds no WAV header with both chunks. */
bool readWavLayout (juce::InputStream& input, WavLayout& layout);

/** A reader for the 64-bit float WAV files the framework refuses; nullptr for any other file.
    Takes ownership of the stream only when it returns a reader. */
std::unique_ptr<juce::AudioFormatReader> createFloat64WavReader (juce::InputStream* input);

/** A WAV writer that follows the format's rules for every depth: integer PCM of 8 and 16 bits
    with the plain format header, integer PCM of 24 and 32 bits with the extensible header, float
    samples of 32 and 64 bits with the float tag and its (empty) extension, and the sample count in
    a "fact" chunk for all but plain PCM. Files beyond 4 GB become RF64. Integer samples are
    quantised exactly as the framework's writers do. */
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (juce::OutputStream* output, double sampleRate, int numChannels,
                                                          int bitsPerSample, bool floatingPoint);

} // namespace ostrevane::orvenna::render
