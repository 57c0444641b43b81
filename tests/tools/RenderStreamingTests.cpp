// Long files stream through the renderer: the same samples as a whole-file render, in flat memory;
// and the tail after the input.
#include "RenderFixture.h"

#include "plugin/PluginProcessor.h"
#include "support/DrumMaterial.h"
#include "tools/render/Configuration.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ostrevane::orvenna::render;

namespace
{
/** The peak resident size, in bytes, of a run of the real program; -1 when it did not succeed. */
long long peakResidentBytesOfRun (const juce::StringArray& arguments)
{
    std::vector<std::string> words { ORVENNA_RENDER_EXECUTABLE };
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    const pid_t child = ::fork();
    if (child == 0)
    {
        const int quiet = ::open ("/dev/null", O_WRONLY);
        ::dup2 (quiet, STDOUT_FILENO);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    int status = 0;
    rusage usage {};
    if (child < 0 || ::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;
    return static_cast<long long> (usage.ru_maxrss) * 1024; // Linux reports kilobytes
}

/** A host transport at 120 BPM, playing from the block's position. */
struct PlayingAt120 : juce::AudioPlayHead
{
    juce::int64 time = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeInSamples (time);
        info.setIsPlaying (true);
        return info;
    }
};

/** The whole buffer through the processor in place, 512-sample blocks, as one piece. */
void renderWhole (juce::AudioBuffer<float>& audio, const juce::String& preset)
{
    OrvennaAudioProcessor processor;
    ASSERT_TRUE (applyPreset (processor.parameterTree, lookUpPreset (preset, {}).source).isEmpty());
    PlayingAt120 playHead;
    juce::MidiBuffer midi;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (test_support::materialSampleRate, 512);
    for (int start = 0; start < audio.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (512, audio.getNumSamples() - start));
        playHead.time = start;
        processor.processBlock (block, midi);
    }
    processor.setPlayHead (nullptr);
}

/** The recorded rock loop repeated to the given length. */
juce::AudioBuffer<float> repeatedLoop (double seconds)
{
    const auto loop = test_support::renderLoop (test_support::drumLoops().front());
    juce::AudioBuffer<float> audio (2, static_cast<int> (seconds * test_support::materialSampleRate));
    for (int start = 0; start < audio.getNumSamples(); start += loop.getNumSamples())
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, start, loop, channel, 0, std::min (loop.getNumSamples(), audio.getNumSamples() - start));
    return audio;
}

using RenderStreaming = RenderFixture;

TEST_F (RenderStreaming, LongFileGivesTheWholeFileRenderBitForBitInFlatMemory)
{
#if ORVENNA_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' shadow memory and quarantine make the peak resident size say nothing here";
#endif
    constexpr double longSeconds = 240.0; // 85 MB of float samples: a whole-file render would hold at least that twice
    constexpr double shortSeconds = 5.0;
    const auto longAudio = repeatedLoop (longSeconds);
    juce::AudioBuffer<float> shortAudio (2, static_cast<int> (shortSeconds * test_support::materialSampleRate));
    for (int channel = 0; channel < 2; ++channel)
        shortAudio.copyFrom (channel, 0, longAudio, channel, 0, shortAudio.getNumSamples());
    ASSERT_TRUE (writeAudioFile (file ("long.wav"), longAudio, test_support::materialSampleRate, { 24, false }).isEmpty());
    ASSERT_TRUE (writeAudioFile (file ("short.wav"), shortAudio, test_support::materialSampleRate, { 24, false }).isEmpty());

    const auto shortPeak = peakResidentBytesOfRun ({ path ("short.wav"), path ("short-out.wav"), "--preset", "Punchy Drums" });
    const auto longPeak = peakResidentBytesOfRun (
        { path ("long.wav"), path ("long-out.wav"), "--preset", "Punchy Drums", "--plot", path ("long.png") });
    ASSERT_GT (shortPeak, 0);
    ASSERT_GT (longPeak, 0);
    const auto audioBytes = static_cast<long long> (longAudio.getNumSamples()) * 2 * sizeof (float);
    EXPECT_LT (longPeak - shortPeak, audioBytes / 8) << "short " << shortPeak << " bytes, long " << longPeak << " bytes";

    // The reference: the input as the renderer reads it, rendered whole, stored at the same depth.
    auto reference = readBack (file ("long.wav")).audio;
    renderWhole (reference, "Punchy Drums");
    ASSERT_TRUE (writeAudioFile (file ("reference.wav"), reference, test_support::materialSampleRate, { 24, false }).isEmpty());
    EXPECT_EQ (largestDifference (readBack (file ("long-out.wav")).audio, readBack (file ("reference.wav")).audio), 0.0f);
}

/** A hand-drum bass one-shot with a 500 ms noise layer at full level: the layer outlasts the file. */
juce::StringArray cajonLikeArguments (const juce::File& input, const juce::File& output)
{
    return { input.getFullPathName(),
             output.getFullPathName(),
             "--set",
             "syn_engine=Noise",
             "--set",
             "syn_noise_dur=500 ms",
             "--set",
             "syn_level=0 dB",
             "--set",
             "syn_decay=1",
             "--float" };
}

float levelOfLast (const juce::AudioBuffer<float>& audio, double seconds, double sampleRate)
{
    const int length = static_cast<int> (seconds * sampleRate);
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max (peak, audio.getMagnitude (channel, audio.getNumSamples() - length, length));
    return juce::Decibels::gainToDecibels (peak, -200.0f);
}

TEST_F (RenderStreaming, TailLetsTheSynthesizedLayerRingOut)
{
    const auto input = test_support::materialFolder().getChildFile ("djembe-bass.wav");
    const auto original = readBack (input);
    const double rate = original.sampleRate;

    ASSERT_EQ (runRenderer (cajonLikeArguments (input, file ("cut.wav"))).exitStatus, 0);
    auto withAutoTail = cajonLikeArguments (input, file ("auto.wav"));
    withAutoTail.addArray ({ "--tail", "auto" });
    const auto autoRun = runRenderer (withAutoTail);
    ASSERT_EQ (autoRun.exitStatus, 0) << autoRun.output;
    auto withFixedTail = cajonLikeArguments (input, file ("fixed.wav"));
    withFixedTail.addArray ({ "--tail", "0.25" });
    ASSERT_EQ (runRenderer (withFixedTail).exitStatus, 0);

    const auto cut = readBack (file ("cut.wav")).audio;
    const auto ringing = readBack (file ("auto.wav")).audio;
    const auto fixed = readBack (file ("fixed.wav")).audio;
    EXPECT_EQ (cut.getNumSamples(), original.audio.getNumSamples());
    EXPECT_GT (levelOfLast (cut, 0.01, rate), -40.0f) << "the layer no longer outlasts the file: the test lost its point";

    // The automatic tail ends once 50 ms stay below -90 dBFS, well before the 10 s limit.
    EXPECT_GT (ringing.getNumSamples(), cut.getNumSamples());
    EXPECT_LT (ringing.getNumSamples(), cut.getNumSamples() + static_cast<int> (10.0 * rate));
    EXPECT_LT (levelOfLast (ringing, 0.05, rate), -90.0f);
    EXPECT_TRUE (autoRun.output.contains ("then a tail of")) << autoRun.output;

    EXPECT_EQ (fixed.getNumSamples(), cut.getNumSamples() + static_cast<int> (std::llround (0.25 * rate)));
    // Up to the end of the input, a tail changes nothing.
    for (const auto* withTail : { &ringing, &fixed })
        EXPECT_EQ (largestDifference (juce::AudioBuffer<float> (const_cast<float* const*> (withTail->getArrayOfReadPointers()), 2,
                                                                cut.getNumSamples()),
                                      cut),
                   0.0f);
}
} // namespace
