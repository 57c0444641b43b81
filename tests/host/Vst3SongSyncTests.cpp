// Motion Sync "Song" through the built VST3 hosted by JUCE, with a play head that plays, jumps
// and locates: the motion lanes take their places from the song position.

#include "PluginHostSupport.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace orvenna::testing;

constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr int second = static_cast<int> (sampleRate);

/** Drums for 1.5 s, 6 s of silence, then drums again for 2 s: the engine forgets the first drums
    long before the second ones (its slowest follower falls by e^-20 in the gap), so playing from
    inside the silence sounds the same however the transport got there. */
juce::AudioBuffer<float> drumsWithAGap()
{
    auto audio = makeDrumLoop (sampleRate, 19 * second / 2, 3);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        audio.clear (c, 3 * second / 2, 6 * second);
    return audio;
}

/** A stretch of playback: the song position in beats of its first sample, and the input samples
    it plays. */
struct Stretch
{
    double beats;
    int inputStart;
    int length;
};

double beatsAt (int sample)
{
    return sample * bpm / 60.0 / sampleRate;
}

/** A program with its motion set to Free or Song. */
struct ProgramSetup
{
    const char* name;
    int program;
};

std::unique_ptr<juce::AudioPluginInstance> prepared (const ProgramSetup& setup, bool song, int largestBlock)
{
    auto instance = createBuiltVst3Instance (sampleRate, largestBlock);
    if (instance == nullptr)
        return nullptr;

    instance->setCurrentProgram (setup.program);
    setHostedParameter (*instance, "mot_sync", song ? 1.0f : 0.0f, 0.0f, 1.0f);
    // The engine cycler counts hits, not song positions: off, so that only the motion can differ.
    setHostedParameter (*instance, "eng_cycle_en", 0.0f, 0.0f, 1.0f);
    instance->prepareToPlay (sampleRate, largestBlock);
    return instance;
}

/** Plays the stretches one after another through the instance, as a host does: each stretch in
    blocks of the partition's sizes (the last one cut short), the play head at each block's start. */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                               const std::vector<Stretch>& stretches, const std::vector<int>& partition = { 512 })
{
    TransportPlayHead playHead (bpm, sampleRate);
    instance.setPlayHead (&playHead);

    int total = 0;
    for (const auto& stretch : stretches)
        total += stretch.length;
    juce::AudioBuffer<float> output (2, total);
    juce::MidiBuffer midi;
    size_t next = 0;
    int written = 0;
    for (const auto& stretch : stretches)
    {
        for (int offset = 0; offset < stretch.length;)
        {
            const int length = std::min (partition[next], stretch.length - offset);
            next = (next + 1) % partition.size();
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, written, input, c, stretch.inputStart + offset, length);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, written, length);
            playHead.moveTo (stretch.beats + beatsAt (offset));
            instance.processBlock (block, midi);
            offset += length;
            written += length;
        }
    }

    instance.setPlayHead (nullptr);
    return output;
}

/** The difference of two stretches of audio, in dB against the second one's level. */
double differenceDb (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int bStart, int length)
{
    double difference = 0.0, signal = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
        {
            const double x = a.getSample (c, aStart + n), y = b.getSample (c, bStart + n);
            difference += (x - y) * (x - y);
            signal += y * y;
        }
    return difference == 0.0 ? -400.0 : 10.0 * std::log10 (difference / signal);
}

/** A transport that moves: what it plays, and where the same input plays in the reference, a
    playback from the song's start. */
struct Move
{
    const char* name;
    std::vector<Stretch> stretches;
    int comparedFrom; // in the output of the stretches
    int referenceFrom;
    int length;
};

std::vector<Move> moves()
{
    const int preRoll = 11 * second / 10; // 2.2 beats: no lane's cycles fit a whole number of times
    return {
        // Played from the start, then a locate forward by 1.37 s inside the gap, on to the end.
        { "LocateForward",
          { { 0.0, 0, 5 * second }, { beatsAt (637 * second / 100), 637 * second / 100, 313 * second / 100 } },
          5 * second,
          637 * second / 100,
          313 * second / 100 },
        // Played inside the gap from elsewhere in the song, then a locate back to its start.
        { "LocateBack",
          { { beatsAt (3 * second) + 0.37, 3 * second, preRoll }, { 0.0, 0, 5 * second } },
          preRoll,
          0,
          5 * second },
    };
}

const ProgramSetup setups[] { { "SnapGate", 2 }, { "DustMachine", 6 }, { "EvolvingTexture", 8 } };

class Vst3SongSync : public ::testing::TestWithParam<std::tuple<ProgramSetup, Move>>
{
protected:
    const ProgramSetup& programSetup() const { return std::get<0> (GetParam()); }
    const Move& move() const { return std::get<1> (GetParam()); }

    /** The moved playback's difference from playback straight from the song's start. */
    double differenceFromStraightPlayback (bool song) const
    {
        const auto input = drumsWithAGap();
        auto straight = prepared (programSetup(), song, 512);
        auto moved = prepared (programSetup(), song, 512);
        if (straight == nullptr || moved == nullptr)
            return 0.0;

        const auto reference = play (*straight, input, { { 0.0, 0, input.getNumSamples() } });
        const auto output = play (*moved, input, move().stretches);
        return differenceDb (output, move().comparedFrom, reference, move().referenceFrom, move().length);
    }
};

TEST_P (Vst3SongSync, JumpRelocksTheMotionToTheSong)
{
    // After a locate forward the engine still holds a trace of the first drums in its detector
    // (not its motion), which straight playback has forgotten a little further: hence not -120 dB.
    const auto difference = differenceFromStraightPlayback (true);
    std::cout << "[ figures ] " << difference << " dB\n";
    EXPECT_LT (difference, -80.0);
}

// The control: running free, the lanes carry on from wherever they were.
TEST_P (Vst3SongSync, FreeMotionDoesNotFollowTheJump)
{
    EXPECT_GT (differenceFromStraightPlayback (false), -60.0);
}

INSTANTIATE_TEST_SUITE_P (Moves, Vst3SongSync, ::testing::Combine (::testing::ValuesIn (setups), ::testing::ValuesIn (moves())),
                          [] (const auto& testInfo)
                          { return std::string (std::get<0> (testInfo.param).name) + "_" + std::get<1> (testInfo.param).name; });

class Vst3SongPlayback : public ::testing::TestWithParam<ProgramSetup>
{
};

TEST_P (Vst3SongPlayback, IsTheSameForEveryWayOfCuttingItIntoBlocks)
{
    const auto input = drumsWithAGap();
    const std::vector<Stretch> fromBar3 { { 8.0, 0, input.getNumSamples() } };

    std::mt19937 random (20240611u);
    std::uniform_int_distribution<int> size (1, 900);
    std::vector<int> irregular (400);
    for (auto& length : irregular)
        length = size (random);

    auto first = prepared (GetParam(), true, 4096);
    ASSERT_NE (first, nullptr);
    const auto reference = play (*first, input, fromBar3);
    for (const auto& partition : std::vector<std::vector<int>> { { 1 }, { 37, 475 }, { 4096 }, irregular })
    {
        auto instance = prepared (GetParam(), true, 4096);
        ASSERT_NE (instance, nullptr);
        const auto output = play (*instance, input, fromBar3, partition);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (c, n), reference.getSample (c, n))
                    << "blocks from " << partition.front() << " on, channel " << c << ", sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Programs, Vst3SongPlayback, ::testing::ValuesIn (setups),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
