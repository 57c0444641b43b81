/*
 * Guards the rendered sound against any change. A drum loop is rendered once, run through each
 * setup at a range of sample rates and block sizes, and reduced to a 64-bit digest. Each digest is
 * compared with the one recorded for its key in a reference file. One environment variable
 * rewrites that file instead of checking it. Another names a folder where raw renders are stored
 * on a first run and measured in dB on later runs. A second, parameterised test requires
 * bit-identical output for every way of cutting the loop into blocks.
 */
#include "plugin/SoundScenarios.h"
#include "support/DrumMaterial.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

using namespace test_support;

namespace
{
// A function-local static, so the loop is rendered on the first call and then shared by every test
// in the process.
const juce::AudioBuffer<float>& rockLoop()
{
    static const auto loop = renderLoop (drumLoops().front());
    return loop;
}

/** The first sample (channel-major) at which two renders differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares bit patterns, so -0.0 against 0.0 counts as a difference. Only the sample index is
    // returned, not the channel. `b` must have at least `a`'s channels and samples.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int n = 0; n < a.getNumSamples(); ++n)
            if (std::memcmp (a.getReadPointer (channel) + n, b.getReadPointer (channel) + n, sizeof (float)) != 0)
                return n;
    return -1;
}

// Engine setups are left out here, so they are covered only by the reference digests.
std::vector<SoundSetup> presetAndMotionSetups()
{
    auto setups = factoryPresetSetups();
    for (auto& setup : motionSetups())
        setups.push_back (std::move (setup));
    for (auto& setup : triggerSetups())
        setups.push_back (std::move (setup));
    return setups;
}

// ---------------------------------------------------------------------------------------------
// The output of every setup is recorded in reference-output.txt; any change to the sound shows
// here. After an intended change, ORVENNA_UPDATE_REFERENCE_OUTPUT=1 rewrites the file.

struct ReferenceCase
{
    SoundSetup setup;
    double sampleRate;
    int blockSize;

    std::string key() const
    {
        std::ostringstream text;
        // For example, a setup "Kick A" at 44100.0 Hz with 512-sample blocks gives "Kick A @ 44100
        // Hz / 512", since the default stream formatting drops the ".0".
        text << setup.name << " @ " << sampleRate << " Hz / " << blockSize;
        return text.str();
    }
};

// Each factory preset gives 13 cases: 11 rates at 512, plus blocks of 32 and 4096 at 44.1 kHz.
// Motion setups give 3 block sizes, and engine and trigger setups give 2 rates. Keys are unique
// unless two setups share a name.
std::vector<ReferenceCase> referenceCases()
{
    std::vector<ReferenceCase> cases;
    for (const auto& setup : factoryPresetSetups())
    {
        for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
            cases.push_back ({ setup, rate, 512 });
        for (int block : { 32, 4096 })
            cases.push_back ({ setup, 44100.0, block });
    }
    for (const auto& setup : motionSetups())
        for (int block : { 32, 512, 4096 })
            cases.push_back ({ setup, 44100.0, block });
    for (const auto& setup : engineSetups())
        for (double rate : { 44100.0, 96000.0 })
            cases.push_back ({ setup, rate, 512 });
    for (const auto& setup : triggerSetups())
        for (double rate : { 44100.0, 96000.0 })
            cases.push_back ({ setup, rate, 512 });
    return cases;
}

// Lines are split at their last tab, and blank lines, '#' lines and tab-less lines are skipped. A
// later duplicate key overwrites an earlier one. A missing file gives an empty map, so every case
// then fails unless updating.
std::map<std::string, std::string> readReference (const juce::File& file)
{
    std::map<std::string, std::string> digests;
    std::ifstream in (file.getFullPathName().toStdString());
    for (std::string line; std::getline (in, line);)
    {
        const auto tab = line.rfind ('\t');
        if (! line.empty() && line[0] != '#' && tab != std::string::npos)
            digests[line.substr (0, tab)] = line.substr (tab + 1);
    }
    return digests;
}

/** The renders of a change that moves only the rounding are kept here before it and compared
    after it: ORVENNA_REFERENCE_RENDERS names a folder. */
juce::File keptRendersFolder()
{
    // An unset or empty variable gives the default juce::File, which the test reads as "keep no
    // renders".
    const auto path = juce::SystemStats::getEnvironmentVariable ("ORVENNA_REFERENCE_RENDERS", {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

/** `text` with every character but letters and digits made '_'. */
std::string plainName (std::string text)
{
    // The cast avoids passing a negative char to isalnum. For example, "Kick A @ 44100 Hz / 512"
    // becomes "Kick_A___44100_Hz___512". Keys that differ only in punctuation would share one
    // file.
    for (auto& c : text)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return text;
}

juce::File keptRenderOf (const juce::File& folder, const std::string& key)
{
    return folder.getChildFile (plainName (key) + ".f32");
}

void keepRender (const juce::File& file, const juce::AudioBuffer<float>& render)
{
    // Channels are written one after another as raw native floats with no header, the same order
    // differenceDb reads them back in.
    juce::MemoryOutputStream samples;
    for (int channel = 0; channel < render.getNumChannels(); ++channel)
        samples.write (render.getReadPointer (channel), sizeof (float) * static_cast<size_t> (render.getNumSamples()));
    ASSERT_TRUE (file.replaceWithData (samples.getData(), samples.getDataSize()));
}

/** The RMS of the difference against the RMS of the kept render, in dB (-400 when they are equal). */
double differenceDb (const juce::File& file, const juce::AudioBuffer<float>& render)
{
    juce::MemoryBlock kept;
    file.loadFileAsData (kept);
    const auto total = static_cast<size_t> (render.getNumChannels() * render.getNumSamples());
    // A length or channel-count mismatch returns 0 dB, which is above the -120 dB limit, so it
    // fails rather than being skipped.
    if (kept.getSize() != total * sizeof (float))
        return 0.0;

    const auto* before = static_cast<const float*> (kept.getData());
    double signal = 0.0, difference = 0.0;
    size_t n = 0;
    for (int channel = 0; channel < render.getNumChannels(); ++channel)
        for (int i = 0; i < render.getNumSamples(); ++i, ++n)
        {
            const double d = static_cast<double> (render.getSample (channel, i)) - before[n];
            signal += static_cast<double> (before[n]) * before[n];
            difference += d * d;
        }
    // Exact equality returns -400 dB, since log10 of zero would be minus infinity. The floor on
    // the signal keeps a silent kept render from dividing by zero.
    if (difference == 0.0)
        return -400.0;
    return 10.0 * std::log10 (difference / std::max (signal, 1e-30));
}

std::string hexDigest (std::uint64_t digest)
{
    std::ostringstream text;
    // Lower-case hex padded to 16 digits, so a digest of 0xab prints as "00000000000000ab".
    text << std::hex << std::setw (16) << std::setfill ('0') << digest;
    return text.str();
}
} // namespace

TEST (ReferenceOutput, EverySetupSoundsAsRecorded)
{
    const juce::File file (ORVENNA_REFERENCE_OUTPUT_FILE);
    const auto recorded = readReference (file);
    const bool updating = juce::SystemStats::getEnvironmentVariable ("ORVENNA_UPDATE_REFERENCE_OUTPUT", {}) == "1";

    const auto keptRenders = keptRendersFolder();
    if (keptRenders != juce::File())
    {
        ASSERT_TRUE (keptRenders.createDirectory());
    }

    // The file is rebuilt from this run's cases in order, so an update drops entries for cases no
    // longer listed.
    std::ostringstream rewritten;
    rewritten << "# Digests of the rock loop from tests/material rendered through each setup; see SameSoundTests.cpp.\n";
    double largestDifferenceDb = -400.0;
    for (const auto& referenceCase : referenceCases())
    {
        const auto key = referenceCase.key();
        const auto render = renderSetup (referenceCase.setup, rockLoop(), referenceCase.sampleRate, { referenceCase.blockSize });
        const auto digest = hexDigest (digestOf (render));
        rewritten << key << '\t' << digest << '\n';

        if (keptRenders != juce::File())
        {
            const auto kept = keptRenderOf (keptRenders, key);
            // A first run with the folder set only stores renders; later runs compare against
            // them, and anything louder than -120 dB fails.
            if (! kept.existsAsFile())
                keepRender (kept, render);
            else
            {
                const double db = differenceDb (kept, render);
                largestDifferenceDb = std::max (largestDifferenceDb, db);
                std::cout << key << '\t' << std::fixed << std::setprecision (1) << db << " dB\n";
                EXPECT_LE (db, -120.0) << key << " moved by more than rounding";
            }
        }
        // When updating, changed digests do not fail the test, but the kept-render comparison
        // above still applies.
        if (updating)
            continue;

        const auto found = recorded.find (key);
        if (found == recorded.end())
        {
            ADD_FAILURE() << "no recorded output for " << key;
            continue;
        }
        EXPECT_EQ (found->second, digest) << key;
    }

    if (keptRenders != juce::File())
        std::cout << "largest difference from the kept renders: " << largestDifferenceDb << " dB\n";
    if (updating)
    {
        // Written once, after all cases, with "\n" line endings; a failed write fails the test.
        ASSERT_TRUE (file.replaceWithText (rewritten.str(), false, false, "\n"));
    }
}

// ---------------------------------------------------------------------------------------------
// Hosts cut the audio into blocks of any size, and split them where automation points fall: the
// sound must not depend on it.

class BlockPartition : public ::testing::TestWithParam<SoundSetup>
{
};

// The reference uses 512-sample blocks, and every other partition must match it bit for bit.
TEST_P (BlockPartition, OutputIsTheSameForEveryWayOfCuttingTheAudio)
{
    const auto& setup = GetParam();
    const auto reference = renderSetup (setup, rockLoop(), 44100.0, { 512 });

    // A fixed seed makes the irregular partition repeat from run to run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 random (20261213u);
    std::uniform_int_distribution<int> size (1, 700);
    std::vector<int> irregular;
    // Sizes are drawn until their sum reaches the loop length, so the last block may reach past
    // the end.
    for (int total = 0; total < rockLoop().getNumSamples(); total += irregular.back())
        irregular.push_back (size (random));

    const std::vector<std::pair<std::string, std::vector<int>>> partitions { { "1", { 1 } },
                                                                             { "7", { 7 } },
                                                                             { "16", { 16 } },
                                                                             { "33", { 33 } },
                                                                             { "441", { 441 } },
                                                                             { "4096", { 4096 } },
                                                                             { "37 + 475", { 37, 475 } },
                                                                             { "random sizes 1 to 700", irregular } };
    for (const auto& [name, partition] : partitions)
    {
        const auto output = renderSetup (setup, rockLoop(), 44100.0, partition);
        EXPECT_EQ (firstDifference (reference, output), -1) << "blocks of " << name << " differ from blocks of 512";
    }
}

// Test names may hold only letters, digits and underscores. Two setup names that map to the same
// string would give duplicate test names.
std::string testNameOf (const ::testing::TestParamInfo<SoundSetup>& setup)
{
    return plainName (setup.param.name);
}

INSTANTIATE_TEST_SUITE_P (SameSound, BlockPartition, ::testing::ValuesIn (presetAndMotionSetups()), testNameOf);
