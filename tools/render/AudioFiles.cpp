#include "tools/render/AudioFiles.h"
#include "tools/render/FlacIntegrity.h"

#include <filesystem>
#include <memory>

namespace ostrevane::orvenna::render
{
namespace
{
/** Passes reads through and remembers whether one came back short once armed: WAV and AIFF
    readers ask only for bytes their header promises, so a short read means the file was cut. */
class ShortReadDetector : public juce::InputStream
{
public:
    explicit ShortReadDetector (std::unique_ptr<juce::InputStream> source, bool& shortReadFlag)
        : input (std::move (source)), shortRead (shortReadFlag) {}

    void arm() { armed = true; }

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    juce::int64 getPosition() override { return input->getPosition(); }
    bool setPosition (juce::int64 position) override { return input->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const int got = input->read (destination, bytes);
        if (armed && got < bytes)
            shortRead = true;
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> input;
    bool& shortRead;
    bool armed = false;
};

std::unique_ptr<juce::AudioFormat> makeFormatFor (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif" || extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream> stream)
{
    // Every format gets the chance to recognise the data, whatever the file's extension says.
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    for (juce::AudioFormat* format : std::initializer_list<juce::AudioFormat*> { &wav, &aiff, &flac })
    {
        stream->setPosition (0);
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            stream.release();
            return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
    }
    return nullptr;
}

juce::String describeEncoding (SampleEncoding encoding)
{
    return juce::String (encoding.bitsPerSample) + "-bit" + (encoding.floatingPoint ? " float" : "");
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, juce::OutputStream* stream,
                                                       double sampleRate, int numChannels, int bitsPerSample)
{
    // JUCE 8 prefers an options record here; this form exists in JUCE 7 and 8 alike.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return std::unique_ptr<juce::AudioFormatWriter> (format.createWriterFor (stream, sampleRate,
                                                                             static_cast<unsigned int> (numChannels),
                                                                             bitsPerSample, {}, 0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
} // namespace

bool hasAudioFileExtension (const juce::File& file)
{
    return makeFormatFor (file) != nullptr;
}

AudioReadResult readAudioFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
        return { {}, "input file does not exist: " + path };

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return { {}, "cannot read input file: " + path + " (" + stream->getStatus().getErrorMessage() + ")" };

    bool shortRead = false;
    auto detector = std::make_unique<ShortReadDetector> (std::move (stream), shortRead);
    auto* detectorView = detector.get();
    const auto reader = createReader (std::move (detector));
    if (reader == nullptr)
        return { {}, "not a WAV, AIFF or FLAC audio file: " + path };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { {}, "input file has " + juce::String (reader->numChannels) + " channels, only mono and stereo can be rendered: " + path };
    if (reader->lengthInSamples > std::numeric_limits<int>::max() - 1)
        return { {}, "input file is too long: " + path };

    AudioReadResult result;
    auto& content = result.content;
    const int length = static_cast<int> (reader->lengthInSamples);
    content.audio.setSize (2, length);
    content.sampleRate = reader->sampleRate;
    content.fileChannels = static_cast<int> (reader->numChannels);
    content.encoding = { static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData };
    content.formatName = reader->getFormatName();

    detectorView->arm();
    // Mono is read into both channels: the plug-in is a stereo effect.
    const bool readOk = reader->read (&content.audio, 0, length, 0, true, true);
    const bool complete = content.formatName.containsIgnoreCase ("flac") ? flacStreamIsComplete (file) : ! shortRead;
    if (! readOk || ! complete)
        return { {}, "input file is truncated or damaged: " + path };

    return result;
}

juce::String checkOutputEncoding (const juce::File& file, SampleEncoding encoding)
{
    const auto format = makeFormatFor (file);
    if (format == nullptr)
        return "cannot tell the output format from the name " + file.getFileName() + ": use .wav, .aif, .aiff or .flac";

    // WAV stores 32 bits as float; the other formats have no float form.
    const bool storable = format->getPossibleBitDepths().contains (encoding.bitsPerSample)
                       && (! encoding.floatingPoint || encoding.bitsPerSample == 32);
    if (! storable)
        return format->getFormatName() + " cannot store " + describeEncoding (encoding) + " samples (" + file.getFileName()
             + "); write a .wav file for 32-bit float";
    return {};
}

juce::String writeFileAtomically (const juce::File& file, const std::function<bool (const juce::File&)>& write)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (write (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary())
        return {};
    return "cannot write output file: " + file.getFullPathName();
}

juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                             double sampleRate, SampleEncoding encoding)
{
    if (const auto problem = checkOutputEncoding (file, encoding); problem.isNotEmpty())
        return problem;

    const auto format = makeFormatFor (file);
    return writeFileAtomically (file, [&] (const juce::File& temporary) {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary);
        if (stream->failedToOpen())
            return false;

        auto writer = createWriter (*format, stream.get(), sampleRate, audio.getNumChannels(), encoding.bitsPerSample);
        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now and closes it when it is destroyed
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    });
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pathA (a.getFullPathName().toStdString());
    const std::filesystem::path pathB (b.getFullPathName().toStdString());
    if (std::filesystem::exists (pathA, error) && std::filesystem::exists (pathB, error))
        return std::filesystem::equivalent (pathA, pathB, error);
    return a == b;
}

} // namespace ostrevane::orvenna::render
