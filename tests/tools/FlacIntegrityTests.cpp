// The FLAC check behind "input file is truncated or damaged": FLAC files read through JUCE's own
// FLAC format, whichever libFLAC that JUCE carries, checked against the signature their encoder wrote.
#include "RenderFixture.h"

#include "tools/render/FlacIntegrity.h"

using namespace ostrevane::orvenna::render;

namespace
{
// One shape of FLAC file to write and check: its sample width in bits, whether it is stereo, and
// its sample rate; the name becomes the suffix of each instantiated test's name through the lambda
// given to INSTANTIATE_TEST_SUITE_P.
struct FlacShape
{
    const char* name;
    int bitsPerSample;
    bool stereo;
    double sampleRate;
};

class FlacIntegrity : public RenderFixture, public ::testing::WithParamInterface<FlacShape>
{
protected:
    // Writes the fixture's hit train in the current parameter's shape; the encoding pair names
    // integer samples (false for floating point), the only kind FLAC stores.
    juce::File writeFlac (const juce::String& name)
    {
        const auto& shape = GetParam();
        return writeHitTrain (name, shape.sampleRate, shape.stereo, { shape.bitsPerSample, false });
    }

    // Uses EXPECT rather than ASSERT, so a failed load is reported and the caller goes on with an
    // empty block.
    static juce::MemoryBlock contentOf (const juce::File& source)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (source.loadFileAsData (data));
        return data;
    }

    // Writes exactly size bytes under the given name, replacing an earlier file of that name, so
    // the loops below can reuse one file name on every pass.
    juce::File writeBytes (const juce::String& name, const void* data, size_t size)
    {
        const auto target = file (name);
        EXPECT_TRUE (target.replaceWithData (data, size));
        return target;
    }
};

TEST_P (FlacIntegrity, AWholeFileIsCompleteAndReadsBack)
{
    const auto flac = writeFlac ("whole.flac");
    EXPECT_TRUE (flacStreamIsComplete (flac));

    const auto read = readAudioFile (flac);
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    EXPECT_EQ (read.content.formatName, "FLAC file");
    EXPECT_EQ (read.content.encoding.bitsPerSample, GetParam().bitsPerSample);
    EXPECT_EQ (read.content.fileChannels, GetParam().stereo ? 2 : 1);
    EXPECT_EQ (read.content.sampleRate, GetParam().sampleRate);

    // The samples written come back within the sample width's rounding.
    const auto written = makeHitTrain (GetParam().sampleRate, hitTrainHits, GetParam().stereo);
    // One quantisation step of the sample width: 16 bits gives 1 / 32768, 24 bits gives 1 /
    // 8388608.
    const auto step = 1.0f / static_cast<float> (1 << (GetParam().bitsPerSample - 1));
    ASSERT_EQ (read.content.audio.getNumSamples(), written.getNumSamples());
    // For a mono file the expected channel is channel 0 both times (min(channel, 0)), while the
    // actual one reads channel 1 of the read audio, so the reader must hand mono files back as two
    // equal channels.
    for (int channel = 0; channel < 2; ++channel)
    {
        juce::AudioBuffer<float> expected (1, written.getNumSamples()), actual (1, written.getNumSamples());
        expected.copyFrom (0, 0, written, std::min (channel, written.getNumChannels() - 1), 0, written.getNumSamples());
        actual.copyFrom (0, 0, read.content.audio, channel, 0, written.getNumSamples());
        EXPECT_LE (largestDifference (expected, actual), step) << "channel " << channel;
    }
}

TEST_P (FlacIntegrity, ACutFileIsIncompleteWhereverItWasCut)
{
    const auto whole = contentOf (writeFlac ("whole.flac"));
    // Cuts at a quarter, a half, nine tenths and all but the last byte; a 10000-byte file, for
    // example, is cut to 2500, 5000, 9000 and 9999 bytes.
    for (const auto keep : { whole.getSize() / 4, whole.getSize() / 2, whole.getSize() * 9 / 10, whole.getSize() - 1 })
    {
        SCOPED_TRACE (juce::String (keep) + " of " + juce::String (whole.getSize()) + " bytes");
        const auto cut = writeBytes ("cut.flac", whole.getData(), keep);
        EXPECT_FALSE (flacStreamIsComplete (cut));
        // The reader turns the same failed check into this message prefix, the one the renderer
        // prints for damaged input.
        EXPECT_TRUE (readAudioFile (cut).error.startsWith ("input file is truncated or damaged: "));
    }
}

TEST_P (FlacIntegrity, AChangedByteInTheAudioIsDamage)
{
    auto data = contentOf (writeFlac ("whole.flac"));
    for (const auto at : { data.getSize() / 3, data.getSize() * 2 / 3 })
    {
        SCOPED_TRACE (juce::String (at));
        // A fresh copy for each position, so every checked file differs from the whole one in
        // exactly one byte.
        auto damaged = data;
        // XOR with 0x5a flips four bits, so the byte is always changed whatever its value.
        damaged[at] = static_cast<char> (damaged[at] ^ 0x5a);
        EXPECT_FALSE (flacStreamIsComplete (writeBytes ("damaged.flac", damaged.getData(), damaged.getSize())));
    }
}

TEST_P (FlacIntegrity, AnId3TagInFrontIsSkipped)
{
    const auto whole = contentOf (writeFlac ("whole.flac"));
    // An ID3v2.4 header announcing 6 bytes of tag, then those bytes.
    const juce::uint8 tag[] { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0 };
    // The header is "ID3", version 4 revision 0, no flags, then the size as four 7-bit bytes 0, 0,
    // 0, 6, giving 6; with the 6 zero bytes of tag after it, the FLAC stream starts at byte 16.
    juce::MemoryBlock tagged (tag, sizeof (tag));
    tagged.append (whole.getData(), whole.getSize());

    EXPECT_TRUE (flacStreamIsComplete (writeBytes ("tagged.flac", tagged.getData(), tagged.getSize())));
    // Half of the tagged bytes cuts into the FLAC stream itself, so skipping the tag must not make
    // a cut file pass.
    EXPECT_FALSE (flacStreamIsComplete (writeBytes ("tagged-cut.flac", tagged.getData(), tagged.getSize() / 2)));
}

INSTANTIATE_TEST_SUITE_P (Shapes, FlacIntegrity,
                          ::testing::Values (FlacShape { "Stereo16", 16, true, 44100.0 },
                                             FlacShape { "Mono16", 16, false, 44100.0 },
                                             FlacShape { "Stereo24At48k", 24, true, 48000.0 },
                                             FlacShape { "Mono24At96k", 24, false, 96000.0 }),
                          [] (const auto& shape) { return std::string (shape.param.name); });

class FlacFromAnotherEncoder : public RenderFixture
{
};

// A file from the reference encoder (through sox), with the metadata blocks it adds after the
// stream header, checked the same way.
TEST_F (FlacFromAnotherEncoder, IsCompleteWholeAndIncompleteCut)
{
#ifdef _WIN32
    // The skip returns from the test body, so none of the steps below run on Windows.
    GTEST_SKIP() << "sox is a Linux program here; the Linux run of this test checks the same reader";
#endif
    // A 24-bit integer WAV, which sox converts to FLAC, choosing the output format from the .flac
    // name.
    const auto wav = writeHitTrain ("in.wav", 44100.0, true, { 24, false });
    const auto flac = file ("sox.flac");
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "sox", wav.getFullPathName(), flac.getFullPathName() }));
    // Waits at most 60000 ms, that is one minute, for sox to finish.
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    ASSERT_EQ (process.getExitCode(), 0u) << process.readAllProcessOutput();

    EXPECT_TRUE (flacStreamIsComplete (flac));
    const auto read = readAudioFile (flac);
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    // A limit of 0 means every decoded sample equals the WAV's sample, as a lossless format must
    // give back.
    EXPECT_LE (largestDifference (read.content.audio, readBack (wav).audio), 0.0f);

    juce::MemoryBlock data;
    ASSERT_TRUE (flac.loadFileAsData (data));
    const auto cut = file ("sox-cut.flac");
    // Keeps the first three quarters of the sox file, past its extra metadata blocks into the
    // audio frames for a file of this length.
    ASSERT_TRUE (cut.replaceWithData (data.getData(), data.getSize() * 3 / 4));
    EXPECT_FALSE (flacStreamIsComplete (cut));
}
} // namespace
