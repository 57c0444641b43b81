// orvenna-render.exe as a Windows user runs it, compared with what the Linux renderer did with the
// same demo loop and the same bad input (tools/windows-tests.sh records both in linux-reference/).
#include "RecordedDrumRenders.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvenna::testing;

juce::File referenceFile (const juce::String& name)
{
    return juce::File (ORVENNA_LINUX_REFERENCE_DIR).getChildFile (name);
}

// The result of one renderer run; exitStatus stays -1, with empty output, when the process could
// not be started.
struct Run
{
    int exitStatus = -1;
    juce::String output;
};

Run runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { ORVENNA_RENDER_EXECUTABLE };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    Run run;
    // Standard output and standard error are drained before the wait, which is then capped at 60
    // seconds.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitStatus = static_cast<int> (process.getExitCode());
    return run;
}

class WindowsRenderer : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A fresh, not yet existing temporary folder for each test, created in SetUp and removed with
    // its contents in TearDown.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvenna-windows-render", "", false);
};

TEST_F (WindowsRenderer, RendersTheDemoLoopAsTheLinuxRendererDoes)
{
    const auto reference = readWav (referenceFile ("render-punchy-drums.wav"));
    ASSERT_GT (reference.getNumSamples(), 0) << "the Linux render is missing: tools/run-tests.sh writes it";

    const auto output = folder.getChildFile ("punchy-drums.wav");
    const auto run = runRenderer ({ juce::File (ORVENNA_SOURCE_DIR).getChildFile ("demo/drum-loop.wav").getFullPathName(),
                                    output.getFullPathName(), "--preset", "Punchy Drums", "--float" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("preset          Punchy Drums")) << run.output;

    const auto rendered = readWav (output);
    // Channel count and length must match exactly before the samples are compared one by one.
    ASSERT_EQ (rendered.getNumChannels(), reference.getNumChannels());
    ASSERT_EQ (rendered.getNumSamples(), reference.getNumSamples());

    double difference = 0.0;
    double level = 0.0;
    for (int channel = 0; channel < reference.getNumChannels(); ++channel)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double error = rendered.getSample (channel, i) - reference.getSample (channel, i);
            difference += error * error;
            level += static_cast<double> (reference.getSample (channel, i)) * reference.getSample (channel, i);
        }
    // A silent reference would make the ratio meaningless, so it must carry signal.
    ASSERT_GT (level, 0.0);
    // The ratio of error energy to reference energy, in dB. An error energy 1e-13 of the
    // reference's gives -130 dB and passes the -120 dB bound; identical renders give minus
    // infinity.
    const auto decibels = difference == 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (difference / level);
    std::cout << "orvenna-render.exe and the Linux renderer, Punchy Drums: difference " << decibels << " dB\n";
    EXPECT_LT (decibels, -120.0);
}

TEST_F (WindowsRenderer, RefusesInputThatIsNotAudioWithTheLinuxMessage)
{
    // The Linux run's output with its input path replaced by <input>, then its exit status.
    const auto expected = juce::StringArray::fromLines (referenceFile ("render-refusal.txt").loadFileAsString().trimEnd());
    ASSERT_EQ (expected.size(), 2) << "the Linux refusal is missing: tools/run-tests.sh writes it";

    const auto input = folder.getChildFile ("not-audio.wav");
    ASSERT_TRUE (input.replaceWithText ("these are words, not samples"));
    const auto run = runRenderer ({ input.getFullPathName(), folder.getChildFile ("out.wav").getFullPathName() });

    // The renderer's message names the full input path; replacing it with <input> makes it
    // comparable with the Linux line, which was recorded from another path.
    EXPECT_EQ (run.output.trimEnd().replace (input.getFullPathName(), "<input>"), expected[0]);
    EXPECT_EQ ("exit status " + juce::String (run.exitStatus), expected[1]);
    // A refused input must leave no output file behind.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}
} // namespace
