/*
 * Opens WAV, AIFF and FLAC files for reading block by block as stereo, and writes audio files into
 * a hidden temporary file that replaces the target only on success. On the read side,
 * AudioFileSource::open wraps the file stream in a ShortReadDetector and lets each JUCE format,
 * then a 64-bit float WAV reader, try to recognise it. It then checks the channel count and, for
 * FLAC, the whole stream; readNext pulls blocks and reports a cut file through the flag the
 * detector shares with the source. On the write side, AudioFileSink::open checks the extension and
 * encoding, write feeds blocks, and commit completes the header before the move. readAudioFile and
 * writeAudioFile are one-shot wrappers over the two classes, and the remaining helpers check
 * paths.
 */
#include "tools/render/AudioFiles.h"

#include "tools/render/FlacIntegrity.h"
#include "tools/render/WavFiles.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <unistd.h>

namespace ostrevane::orvenna::render
{
namespace
{
/** Passes reads through and remembers whether one came back short once armed: WAV and AIFF
    readers ask only for bytes their header promises, so a short read means the file was cut. */
class ShortReadDetector : public juce::InputStream
{
public:
    // shortReadFlag must outlive the detector; AudioFileSource passes its own member, and the
    // detector ends up owned by that source's reader.
    explicit ShortReadDetector (std::unique_ptr<juce::InputStream> source, bool& shortReadFlag)
        : input (std::move (source)),
          shortRead (shortReadFlag)
    {
    }

    // Until armed, short reads are ignored, so reads made while the formats in createReader probe
    // the header never set the flag, and for FLAC no read ever does.
    void arm() { armed = true; }

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    juce::int64 getPosition() override { return input->getPosition(); }
    bool setPosition (juce::int64 position) override { return input->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const int got = input->read (destination, bytes);
        // The flag is sticky: once a read returns fewer bytes than asked, e.g. 400 of 512 at the
        // end of a cut file, it stays set for every later readNext.
        if (armed && got < bytes)
            shortRead = true;
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> input;
    bool& shortRead;
    bool armed = false;
};

// Chooses by extension only, ignoring case, so ".WAV" counts; a null result means the name is not
// one the renderer handles, which hasAudioFileExtension and checkOutputEncoding rely on.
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
        // Rewinds before each attempt because a format that rejected the data has already read
        // part of it.
        stream->setPosition (0);
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            // A successful reader was created with deleteStreamIfOpeningFails false and now holds
            // the stream, so the unique_ptr gives it up rather than deleting it.
            stream.release();
            return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
    }

    // The last resort for data none of the three formats accepts; when it also returns null, the
    // stream is deleted on return.
    auto reader = createFloat64WavReader (stream.get());
    if (reader != nullptr)
        stream.release();
    return reader;
}

juce::String describeEncoding (SampleEncoding encoding)
{
    return juce::String (encoding.bitsPerSample) + "-bit" + (encoding.floatingPoint ? " float" : "");
}

/** Why a file no reader accepts was refused: a WAV or AIFF header around samples stored in a way
    we cannot read, or no audio file at all. */
juce::String describeRefusedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    juce::FileInputStream input (file);
    WavLayout layout;
    if (input.openedOk() && readWavLayout (input, layout))
        return "unsupported sample format (WAV format tag " + juce::String (layout.formatTag) + ", "
               + juce::String (layout.bitsPerSample) + "-bit): " + path;

    char header[12] {};
    // Rewinds because readWavLayout may have moved the stream; if the file did not open, the
    // 12-byte read comes back short and the generic message is used.
    input.setPosition (0);
    // An AIFF or AIFF-C file starts with a FORM chunk id and carries its form type at byte 8.
    if (input.read (header, 12) == 12 && std::memcmp (header, "FORM", 4) == 0
        && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0))
        return "unsupported sample format (AIFF compression or sample size): " + path;

    return "not a WAV, AIFF or FLAC audio file: " + path;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file, juce::OutputStream* stream, double sampleRate,
                                                       SampleEncoding encoding, int numChannels)
{
    // WAV goes through createWavWriter, which takes the float flag; the other formats get only the
    // bit depth, since checkOutputEncoding allows float only for WAV.
    if (file.hasFileExtension ("wav"))
        return createWavWriter (stream, sampleRate, numChannels, encoding.bitsPerSample, encoding.floatingPoint);

    // On the sink's path this is never null, because AudioFileSink::open refuses names
    // makeFormatFor does not know before it gets here.
    const auto format = makeFormatFor (file);
    // JUCE 8 prefers an options record here; this form exists in JUCE 7 and 8 alike.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return std::unique_ptr<juce::AudioFormatWriter> (
        format->createWriterFor (stream, sampleRate, static_cast<unsigned int> (numChannels), encoding.bitsPerSample, {}, 0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
} // namespace

bool hasAudioFileExtension (const juce::File& file)
{
    return makeFormatFor (file) != nullptr;
}

AudioFileSource::OpenResult AudioFileSource::open (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
        return { nullptr, "input file does not exist: " + path };

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return { nullptr, "cannot read input file: " + path + " (" + stream->getStatus().getErrorMessage() + ")" };

    // The constructor is private, hence new rather than make_unique.
    std::unique_ptr<AudioFileSource> source (new AudioFileSource());
    source->file = file;
    auto detector = std::make_unique<ShortReadDetector> (std::move (stream), source->shortRead);
    // Kept as a raw view because the detector is moved into createReader and, on success, owned by
    // the reader; it stays valid while source->reader lives.
    auto* detectorView = detector.get();
    source->reader = createReader (std::move (detector));
    const auto& reader = source->reader;
    if (reader == nullptr)
        return { nullptr, describeRefusedFile (file) };

    // Rendering is stereo, so e.g. a 6-channel file is refused here with its channel count in the
    // message.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { nullptr, "input file has " + juce::String (reader->numChannels)
                              + " channels, only mono and stereo can be rendered: " + path };

    source->fileInfo = { reader->sampleRate,
                         static_cast<int> (reader->numChannels),
                         { static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData },
                         reader->getFormatName(),
                         reader->lengthInSamples };

    // The FLAC reader fills a cut stream up with silence (and reads ahead past the end of a whole
    // one), so a FLAC stream is checked whole first, decoded without keeping the samples.
    if (source->fileInfo.formatName.containsIgnoreCase ("flac"))
    {
        // The detector is never armed for FLAC, so a cut FLAC stream is caught only by this check.
        if (! flacStreamIsComplete (file))
            return { nullptr, source->truncatedError() };
    }
    else
        detectorView->arm();

    return { std::move (source), {} };
}

bool AudioFileSource::readNext (juce::AudioBuffer<float>& block, int numSamples)
{
    // Mono is read into both channels: the plug-in is a stereo effect.
    const bool readOk = reader->read (&block, 0, numSamples, position, true, true);
    // Advances by the requested count whether or not that many samples remained in the file.
    position += numSamples;
    // False if the reader failed or if any armed read so far came up short, not only the reads
    // made by this call.
    return readOk && ! shortRead;
}

juce::String AudioFileSource::truncatedError() const
{
    return "input file is truncated or damaged: " + file.getFullPathName();
}

AudioReadResult readAudioFile (const juce::File& file)
{
    auto opened = AudioFileSource::open (file);
    if (opened.source == nullptr)
        return { {}, opened.error };

    auto& source = *opened.source;
    const auto& info = source.info();
    // AudioBuffer sizes are int, so a file of, say, 3,000,000,000 samples cannot be held in one
    // buffer and is refused.
    if (info.lengthInSamples > std::numeric_limits<int>::max() - 1)
        return { {}, "input file is too long to be read whole: " + file.getFullPathName() };

    AudioReadResult result;
    auto& content = result.content;
    // Always two channels, whatever fileChannels says, since readNext fills both from a mono file.
    content.audio.setSize (2, static_cast<int> (info.lengthInSamples));
    content.sampleRate = info.sampleRate;
    content.fileChannels = info.fileChannels;
    content.encoding = info.encoding;
    content.formatName = info.formatName;
    // The whole file is read as one block.
    if (! source.readNext (content.audio, content.audio.getNumSamples()))
        return { {}, source.truncatedError() };
    return result;
}

juce::String checkOutputEncoding (const juce::File& file, SampleEncoding encoding)
{
    const auto format = makeFormatFor (file);
    if (format == nullptr)
        return "cannot tell the output format from the name " + file.getFileName() + ": use .wav, .aif, .aiff or .flac";

    // WAV stores 32 and 64 bits as float; the other formats have no float form.
    const bool isWav = file.hasFileExtension ("wav");
    // E.g. 24-bit float into .wav is refused because float needs 32 or 64 bits, and 32-bit float
    // into .flac is refused because only WAV takes float; integer depths are checked against the
    // list the format itself reports.
    const bool storable = encoding.floatingPoint ? isWav && (encoding.bitsPerSample == 32 || encoding.bitsPerSample == 64)
                                                 : format->getPossibleBitDepths().contains (encoding.bitsPerSample);
    if (! storable)
        return format->getFormatName() + " cannot store " + describeEncoding (encoding) + " samples (" + file.getFileName()
               + "); write a .wav file for float samples";
    return {};
}

// Only picks a hidden temporary sibling of the target; the target stays untouched until commit.
AudioFileSink::AudioFileSink (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

AudioFileSink::OpenResult AudioFileSink::open (const juce::File& target, double sampleRate, SampleEncoding encoding,
                                               int numChannels)
{
    if (const auto problem = checkOutputEncoding (target, encoding); problem.isNotEmpty())
        return { nullptr, problem };

    std::unique_ptr<AudioFileSink> sink (new AudioFileSink (target));
    // The writer fills the temporary file, never the target directly.
    auto stream = std::make_unique<juce::FileOutputStream> (sink->temporary.getFile());
    if (stream->failedToOpen())
        return { nullptr, "cannot write output file: " + target.getFullPathName() };

    sink->writer = createWriter (target, stream.get(), sampleRate, encoding, numChannels);
    // When no writer was made, the stream is still owned here and is deleted on return.
    if (sink->writer == nullptr)
        return { nullptr, "cannot write output file: " + target.getFullPathName() };

    stream.release(); // the writer owns it now and closes it when it is destroyed
    return { std::move (sink), {} };
}

bool AudioFileSink::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    // Once a write fails, later blocks are skipped because the || short-circuits, and failed stays
    // true for commit.
    failed = failed || ! writer->writeFromAudioSampleBuffer (block, 0, numSamples);
    return ! failed;
}

juce::String AudioFileSink::commit()
{
    writer.reset(); // completes the header and closes the file
    // A failed file is not moved onto the target; juce::TemporaryFile deletes its file when the
    // sink is destroyed.
    if (failed || ! temporary.overwriteTargetFileWithTemporary())
        return "cannot write output file: " + target.getFullPathName();
    return {};
}

juce::String writeFileAtomically (const juce::File& file, const std::function<bool (const juce::File&)>& write)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    // write must leave its file complete and closed, since the move happens as soon as it returns
    // true.
    if (write (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary())
        return {};
    return "cannot write output file: " + file.getFullPathName();
}

juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                             SampleEncoding encoding)
{
    auto opened = AudioFileSink::open (file, sampleRate, encoding, audio.getNumChannels());
    if (opened.sink == nullptr)
        return opened.error;
    // The result is not needed here: a failed write sets failed, which commit turns into the
    // error.
    opened.sink->write (audio, audio.getNumSamples());
    return opened.sink->commit();
}

juce::String checkWritablePath (const juce::File& file, const juce::String& what)
{
    const auto folder = file.getParentDirectory();
    const auto path = file.getFullPathName();
    // A folder at the path is checked first, since its parent folder would otherwise pass the
    // writability test.
    if (file.isDirectory())
        return what + ": " + path + " (a folder of that name exists)";
    if (! folder.isDirectory())
        return what + ": " + path + " (no folder " + folder.getFullPathName() + ")";
    // POSIX access on the folder, because creating a file needs write permission on the folder,
    // not on the file.
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        return what + ": " + path + " (the folder is not writable)";
    return {};
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pathA (a.getFullPathName().toStdString());
    const std::filesystem::path pathB (b.getFullPathName().toStdString());
    // equivalent needs both paths to exist; the error_code overloads report filesystem failures
    // instead of throwing.
    if (std::filesystem::exists (pathA, error) && std::filesystem::exists (pathB, error))
        return std::filesystem::equivalent (pathA, pathB, error);
    // When either path is missing, the juce::File paths are compared as they are, so links are not
    // followed.
    return a == b;
}

} // namespace ostrevane::orvenna::render
