/*
 * Shared helpers for the renderer's end-to-end tests. runRenderer starts the built program as a
 * child process and captures its exit status and combined output. makeHitTrain builds a drum
 * pattern with known hits. RenderFixture gives each test a fresh temporary folder, and
 * writeHitTrain and readBack move that pattern through files in it, failing the test on any write
 * or read error. SetUp must run before the file helpers, since folder stays empty until then, and
 * largestDifference compares rendered buffers sample by sample.
 */
#include "RenderFixture.h"

#include "tools/render/DrumLoop.h"

#include <limits>

using namespace ostrevane::orvenna::render;

RunResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { ORVENNA_RENDER_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess process;
    // A program that cannot start yields a default RunResult, whose exitStatus of -1 fails any
    // status assertion.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    RunResult result;
    // All output is read before the wait, which is capped at 60 s.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitStatus = static_cast<int> (process.getExitCode());
    return result;
}

juce::AudioBuffer<float> makeHitTrain (double sampleRate, int numHits, bool stereo)
{
    std::vector<DrumHit> hits;
    // Hit i starts at spacing * i. At 44100 Hz the spacing is 11025 samples, so hit 3 starts at
    // sample 33075. Even-numbered hits are kicks and odd-numbered hits are snares.
    const auto spacing = static_cast<int> (sampleRate * 0.25);
    for (int i = 0; i < numHits; ++i)
        hits.push_back ({ spacing * i, i % 2 == 0 ? DrumVoice::Kick : DrumVoice::Snare, 1.0f });

    // The length is exactly numHits spacings, so the last hit has one spacing to ring before the
    // buffer ends.
    const auto mono = renderDrumHits (hits, sampleRate, spacing * numHits);
    juce::AudioBuffer<float> audio (stereo ? 2 : 1, mono.getNumSamples());
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        audio.copyFrom (channel, 0, mono, 0, 0, mono.getNumSamples());
    return audio;
}

void RenderFixture::SetUp()
{
    // A random name: test programs running side by side must never pick the same folder.
    const auto name = "orvenna-render-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    // getNonexistentChildFile alters the name if a folder of that name already exists.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "");
    // A failed ASSERT here stops the test before its body runs.
    ASSERT_TRUE (folder.createDirectory());
}

void RenderFixture::TearDown()
{
    folder.deleteRecursively();
}

juce::File RenderFixture::writeHitTrain (const juce::String& name, double sampleRate, bool stereo, SampleEncoding encoding)
{
    const auto target = file (name);
    const auto error = writeAudioFile (target, makeHitTrain (sampleRate, hitTrainHits, stereo), sampleRate, encoding);
    // EXPECT rather than ASSERT, so the target is still returned and the caller goes on.
    EXPECT_TRUE (error.isEmpty()) << error;
    return target;
}

AudioFileContent RenderFixture::readBack (const juce::File& audioFile) const
{
    auto read = readAudioFile (audioFile);
    EXPECT_TRUE (read.error.isEmpty()) << read.error;
    return std::move (read.content);
}

juce::StringArray RenderFixture::folderContents() const
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());
    // Sorting gives a fixed order whatever order the file system lists entries in.
    names.sort (false);
    return names;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int n = 0; n < a.getNumSamples(); ++n)
            largest = std::max (largest, std::abs (a.getSample (channel, n) - b.getSample (channel, n)));
    return largest;
}
