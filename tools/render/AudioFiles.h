#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ostrevane::orvenna::render
{

/** How the samples of a file are stored. */
struct SampleEncoding
{
    int bitsPerSample = 16;
    bool floatingPoint = false;
};

/** A file's audio as stereo (mono is copied to both channels) with what the report and the
    writer need to know about it. */
struct AudioFileContent
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    int fileChannels = 2;
    SampleEncoding encoding;
    juce::String formatName;
};

struct AudioReadResult
{
    AudioFileContent content;
    juce::String error;
};

/** Reads a WAV, AIFF or FLAC file. Missing, unreadable, truncated and non-audio files, and files
    of more than two channels, give a one-line error naming the file. */
AudioReadResult readAudioFile (const juce::File& file);

/** True for the extensions the renderer reads and writes: .wav, .aif, .aiff, .flac. */
bool hasAudioFileExtension (const juce::File& file);

/** An empty string when the file's format (from its extension) can store the encoding, else why not. */
juce::String checkOutputEncoding (const juce::File& file, SampleEncoding encoding);

/** Writes the audio in the format of the file's extension. The data goes to a hidden temporary
    file next to the target, which replaces the target only once complete, so a failed write
    leaves no partial file. Returns an empty string on success, else a one-line error. */
juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                             double sampleRate, SampleEncoding encoding);

/** Lets `write` fill a hidden temporary file next to the target, which replaces the target only
    when `write` succeeded. Returns an empty string on success, else a one-line error. */
juce::String writeFileAtomically (const juce::File& file, const std::function<bool (const juce::File& temporary)>& write);

/** True when both paths name the same file (through links too). */
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace ostrevane::orvenna::render
