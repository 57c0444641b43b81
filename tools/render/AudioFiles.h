#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ostrevane::orvenna::render
{

/** How the samples of a file are stored. */
struct SampleEncoding
{
    int bitsPerSample = 16;
    bool floatingPoint = false;
};

/** What the report and the writer need to know about an input file. */
struct AudioFileInfo
{
    double sampleRate = 44100.0;
    int fileChannels = 2;
    SampleEncoding encoding;
    juce::String formatName;
    juce::int64 lengthInSamples = 0;
};

/** A WAV, AIFF or FLAC file opened for reading block by block, as stereo (mono is copied to both
    channels): only one block is ever in memory. */
class AudioFileSource
{
public:
    struct OpenResult
    {
        std::unique_ptr<AudioFileSource> source;
        juce::String error;
    };

    /** Missing, unreadable, damaged and non-audio files, unsupported sample formats and files of
        more than two channels give a one-line error naming the file. */
    static OpenResult open (const juce::File& file);

    const AudioFileInfo& info() const { return fileInfo; }

    /** Reads the next samples into the start of the two-channel block. False when the file turns
        out to be cut short. */
    bool readNext (juce::AudioBuffer<float>& block, int numSamples);

    /** The one-line error for a file that turned out to be cut short while it was read. */
    juce::String truncatedError() const;

private:
    AudioFileSource() = default;

    juce::File file;
    AudioFileInfo fileInfo;
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool shortRead = false;
    juce::int64 position = 0;
};

/** An output file written block by block into a hidden temporary sibling, which replaces the
    target only when commit() succeeds: a failed or abandoned write leaves nothing behind. */
class AudioFileSink
{
public:
    struct OpenResult
    {
        std::unique_ptr<AudioFileSink> sink;
        juce::String error;
    };

    static OpenResult open (const juce::File& target, double sampleRate, SampleEncoding encoding, int numChannels = 2);

    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Completes the file and moves it onto the target. Empty string on success, else a one-line error. */
    juce::String commit();

private:
    explicit AudioFileSink (const juce::File& target);

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
};

/** A whole file's audio as stereo with what is known about the file. */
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

/** Reads a whole WAV, AIFF or FLAC file, with the errors of AudioFileSource. */
AudioReadResult readAudioFile (const juce::File& file);

/** True for the extensions the renderer reads and writes: .wav, .aif, .aiff, .flac. */
bool hasAudioFileExtension (const juce::File& file);

/** An empty string when the file's format (from its extension) can store the encoding, else why not. */
juce::String checkOutputEncoding (const juce::File& file, SampleEncoding encoding);

/** Writes the audio in the format of the file's extension through an AudioFileSink. Returns an
    empty string on success, else a one-line error. */
juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                             SampleEncoding encoding);

/** Lets `write` fill a hidden temporary file next to the target, which replaces the target only
    when `write` succeeded. Returns an empty string on success, else a one-line error. */
juce::String writeFileAtomically (const juce::File& file, const std::function<bool (const juce::File& temporary)>& write);

/** An empty string when a file can be created at the path (its folder exists and is writable and
    the path is not a folder), else a one-line error that starts with `what`. */
juce::String checkWritablePath (const juce::File& file, const juce::String& what);

/** True when both paths name the same file (through links too). */
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace ostrevane::orvenna::render
