#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace ostrevane::orvenna::dsp;

namespace
{
using SignalFunction = std::function<float (int channel, int sample)>;

juce::AudioBuffer<float> makeBuffer (int channels, int samples, const SignalFunction& signal)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (c, n, signal (c, n));
    return buffer;
}

/** Hits of 0.5 every 4800 samples, decaying, on every channel. */
float hits (int, int n)
{
    const int sinceHit = n % 4800;
    return sinceHit < 10 ? 0.0f : 0.5f * std::exp (-static_cast<float> (sinceHit) / 600.0f);
}

ParameterSnapshot quietSnapshot()
{
    ParameterSnapshot snapshot;
    snapshot.synthLevel = 0.0f;
    return snapshot;
}

struct EngineFixture : ::testing::Test
{
    TransientEngine engine { 44100.0 };

    void SetUp() override { engine.prepare (48000.0, 512, 2); }

    juce::AudioBuffer<float> run (const ParameterSnapshot& snapshot, int samples, const SignalFunction& signal,
                                  int blockSize = 512)
    {
        auto buffer = makeBuffer (2, samples, signal);
        for (int start = 0; start < samples; start += blockSize)
        {
            const int length = std::min (blockSize, samples - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            engine.process (block, snapshot);
        }
        return buffer;
    }
};

TEST_F (EngineFixture, DefaultsPassTheInputThrough)
{
    const auto out = run (quietSnapshot(), 9600, hits);
    for (int n = 0; n < 9600; ++n)
        ASSERT_EQ (out.getSample (1, n), hits (1, n)) << n;
}

TEST_F (EngineFixture, LinkedDetectionTriggersTheSilentChannel)
{
    auto snapshot = quietSnapshot();
    snapshot.synthLevel = 1.0f;
    const auto out = run (snapshot, 4800, [] (int channel, int n) { return channel == 0 ? hits (0, n) : 0.0f; });
    EXPECT_GT (out.getMagnitude (1, 0, 4800), 0.01f);
    EXPECT_EQ (out.getMagnitude (1, 0, 10), 0.0f) << "nothing before the onset";
}

TEST_F (EngineFixture, CyclingMovesOnlyWhileOn)
{
    auto snapshot = quietSnapshot();
    run (snapshot, 9600, hits);
    EXPECT_EQ (engine.getCyclePosition(), 0);

    snapshot.cycleEnabled = true;
    run (snapshot, 9600, hits);
    const int afterTwoHits = engine.getCyclePosition();
    // Each onset is detected on a few consecutive samples; every one of them counts once.
    EXPECT_GE (afterTwoHits, 2);
    EXPECT_LE (afterTwoHits, 6);

    snapshot.cycleEnabled = false;
    run (snapshot, 9600, hits);
    EXPECT_EQ (engine.getCyclePosition(), afterTwoHits);
}

TEST_F (EngineFixture, StepDetectedOnTwoSamplesAdvancesTwice)
{
    auto snapshot = quietSnapshot();
    snapshot.cycleEnabled = true;
    run (snapshot, 100, [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; });
    EXPECT_EQ (engine.getCyclePosition(), 2) << "both channels fire on the same two samples: two advances, not four";
    EXPECT_EQ (engine.getCycler().holdCount, 0);

    snapshot.cycleHoldIndex = 1;
    engine.prepare (48000.0, 512, 2); // fresh stages, same cycler
    run (snapshot, 100, [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; });
    EXPECT_EQ (engine.getCyclePosition(), 3);
}

TEST_F (EngineFixture, CyclerEngineDecidesWhatPlays)
{
    auto snapshot = quietSnapshot();
    snapshot.synthLevel = 1.0f;
    snapshot.cycleEnabled = true;
    snapshot.dryWet = 1.0f;
    snapshot.bodyGain = 0.0f;
    snapshot.engineIndex = 6; // ignored while cycling

    // A step detected on its first two samples plays Noise, then is retriggered with the Impulse.
    const auto out = run (snapshot, 400, [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; });
    ASSERT_EQ (engine.getCyclePosition(), 2);

    ResynthVoice noise (48000.0);
    noise.setLevel (1.0f);
    noise.trigger();
    EXPECT_EQ (out.getSample (0, 50), OutputMixer::softClip (noise.process()));

    ResynthVoice impulse (48000.0);
    impulse.setEngine (static_cast<int> (ResynthEngine::Impulse));
    impulse.setLevel (1.0f);
    impulse.setImpulseResonance (snapshot.impResonance);
    impulse.trigger();
    for (int n = 51; n < 400; ++n)
        ASSERT_NEAR (out.getSample (1, n), OutputMixer::softClip (impulse.process()), 1e-6f) << n;
}

struct MeterCase
{
    float attackDb;
    float expectedBlockGainChange;
};

class GainChangeMeter : public EngineFixture, public ::testing::WithParamInterface<MeterCase>
{
};

TEST_P (GainChangeMeter, TakesTheLargestShapingChangeOfTheBlock)
{
    auto snapshot = quietSnapshot();
    snapshot.attack = GetParam().attackDb;
    run (snapshot, 512, [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; });
    EXPECT_FLOAT_EQ (engine.getGainChangeAmount(), 0.1f * GetParam().expectedBlockGainChange);

    run (snapshot, 512, [] (int, int) { return 0.0f; });
    EXPECT_FLOAT_EQ (engine.getGainChangeAmount(), 0.9f * 0.1f * GetParam().expectedBlockGainChange);
}

/** Without a window to show it, the change is not measured: such a block counts as none, and
    the sound is the same either way. */
TEST_P (GainChangeMeter, AnUnmeteredBlockCountsAsNoChange)
{
    auto snapshot = quietSnapshot();
    snapshot.attack = GetParam().attackDb;
    const auto signal = [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; };
    TransientEngine metered = engine;
    run (snapshot, 512, signal);

    engine.setGainChangeMetered (false);
    const auto unmeteredOutput = run (snapshot, 512, signal);
    EXPECT_FLOAT_EQ (engine.getGainChangeAmount(), 0.9f * 0.1f * GetParam().expectedBlockGainChange);

    std::swap (engine, metered);
    run (snapshot, 512, signal);
    const auto meteredOutput = run (snapshot, 512, signal);
    for (int channel = 0; channel < unmeteredOutput.getNumChannels(); ++channel)
        for (int n = 0; n < unmeteredOutput.getNumSamples(); ++n)
            ASSERT_EQ (unmeteredOutput.getSample (channel, n), meteredOutput.getSample (channel, n)) << n;
}

INSTANTIATE_TEST_SUITE_P (Attack, GainChangeMeter,
                          ::testing::Values (MeterCase { 15.0f, 1.0f }, MeterCase { -15.0f, -1.0f }, MeterCase { 0.0f, 0.0f }));

TEST_F (EngineFixture, QuietSamplesSayNothingAboutTheGain)
{
    auto snapshot = quietSnapshot();
    snapshot.attack = 15.0f;
    run (snapshot, 512, [] (int, int n) { return n >= 50 ? 0.0001f : 0.0f; });
    EXPECT_EQ (engine.getGainChangeAmount(), 0.0f);
}

TEST_F (EngineFixture, ActivityMeterJumpsUpAndFallsSlowly)
{
    const auto snapshot = quietSnapshot();
    run (snapshot, 512, [] (int, int n) { return n >= 50 ? 0.5f : 0.0f; });
    const float peak = engine.getTransientActivity();
    EXPECT_GT (peak, 0.9f);

    run (
        snapshot, 48000, [] (int, int) { return 0.0f; }, 48000); // the slow follower dies away
    const float settled = engine.getTransientActivity();
    run (snapshot, 512, [] (int, int) { return 0.0f; });
    EXPECT_FLOAT_EQ (engine.getTransientActivity(), 0.95f * settled);
}

TEST_F (EngineFixture, ExtraChannelsPassThroughUntouched)
{
    auto snapshot = quietSnapshot();
    snapshot.outputGain = 0.5f;
    auto buffer = makeBuffer (3, 512, hits);
    engine.process (buffer, snapshot);
    for (int n = 0; n < 512; ++n)
    {
        ASSERT_EQ (buffer.getSample (2, n), hits (2, n));
        ASSERT_EQ (buffer.getSample (0, n), 0.5f * hits (0, n));
    }
}

/** The channels' layers are played once for all while their voices agree. A block with one
    channel leaves the second voice behind (the first plays a burst of noise the second does not);
    once the detectors agree again (after a long silence), the next hit must still play each
    channel's own voice: identical input, different noise. */
TEST_F (EngineFixture, ChannelsWhoseVoicesDifferEachPlayTheirOwnLayer)
{
    auto snapshot = quietSnapshot();
    snapshot.synthLevel = 1.0f;
    snapshot.engineIndex = static_cast<int> (ResynthEngine::Noise);

    auto mono = makeBuffer (1, 4800, hits);
    engine.process (mono, snapshot);
    run (snapshot, 48000 * 8, [] (int, int) { return 0.0f; }); // the detectors' memories fall to 0

    const auto out = run (snapshot, 4800, hits);
    int differing = 0;
    for (int n = 0; n < out.getNumSamples(); ++n)
        differing += out.getSample (0, n) != out.getSample (1, n) ? 1 : 0;
    EXPECT_GT (differing, 1000) << "the second channel played the first one's noise";
}

TEST_F (EngineFixture, EmptyBuffersChangeNothing)
{
    TransientEngine twin (44100.0);
    twin.prepare (48000.0, 512, 2);
    auto snapshot = quietSnapshot();
    snapshot.synthLevel = 0.5f;
    snapshot.cycleEnabled = true;
    snapshot.motion[0].enabled = true;
    snapshot.attack = 6.0f;

    auto first = makeBuffer (2, 700, hits);
    auto twinFirst = makeBuffer (2, 700, hits);
    engine.process (first, snapshot);
    twin.process (twinFirst, snapshot);

    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    auto other = snapshot;
    other.attack = -15.0f;
    engine.process (noSamples, other);
    engine.process (noChannels, other);
    EXPECT_EQ (engine.getMotionTick(), twin.getMotionTick());
    EXPECT_EQ (engine.getTransientActivity(), twin.getTransientActivity());

    auto second = makeBuffer (2, 5000, hits);
    auto twinSecond = makeBuffer (2, 5000, hits);
    engine.process (second, snapshot);
    twin.process (twinSecond, snapshot);
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ (second.getSample (0, n), twinSecond.getSample (0, n)) << n;
    EXPECT_EQ (engine.getCyclePosition(), twin.getCyclePosition());
    EXPECT_EQ (engine.getGainChangeAmount(), twin.getGainChangeAmount());
}

// A copy carries every stage's state: it goes on exactly as the original would.
TEST_F (EngineFixture, ACopyContinuesExactlyAsTheOriginal)
{
    auto snapshot = quietSnapshot();
    snapshot.synthLevel = 0.5f;
    snapshot.cycleEnabled = true;
    snapshot.motion[7].enabled = true;
    snapshot.bodyDamping = 0.5f;

    auto first = makeBuffer (2, 3000, hits);
    engine.process (first, snapshot);

    TransientEngine copy = engine;
    auto fromOriginal = makeBuffer (2, 5000, hits);
    auto fromCopy = makeBuffer (2, 5000, hits);
    engine.process (fromOriginal, snapshot);
    copy.process (fromCopy, snapshot);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 5000; ++n)
            ASSERT_EQ (fromOriginal.getSample (c, n), fromCopy.getSample (c, n)) << c << ", " << n;
    EXPECT_EQ (copy.getCyclePosition(), engine.getCyclePosition());
}

TEST (TransientEngine, UnpreparedEngineDoesNothing)
{
    TransientEngine engine (-5.0);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    auto buffer = makeBuffer (2, 64, hits);
    ParameterSnapshot snapshot;
    snapshot.outputGain = 0.0f;
    engine.process (buffer, snapshot);
    EXPECT_EQ (buffer.getSample (0, 63), hits (0, 63));

    engine.prepare (0.0, -4, -2);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getNumChannels(), 0);
}

// With motion on, modulated values reach the stages only where the tick is 0, and a pushed value
// holds until the next push, across block starts. A Saw lane on the body gain moves the output's
// level at every push and only there.
TEST_F (EngineFixture, MotionPushesEveryThirtyTwoSamplesAcrossBlocks)
{
    auto snapshot = quietSnapshot();
    snapshot.motion[2].enabled = true;
    snapshot.motion[2].shapeIndex = static_cast<int> (LfoShape::Saw);
    snapshot.motion[2].depth = 0.1f; // keeps the gain inside its range

    const auto constant = [] (int, int) { return 0.1f; };
    const auto settled = run (snapshot, 100, constant, 7); // the tick carries over
    ASSERT_EQ (engine.getMotionTick(), 100 % 32);

    const auto out = run (snapshot, 300, constant, 1);
    float previous = settled.getSample (0, 99);
    for (int n = 0; n < 300; ++n)
    {
        const bool pushed = (100 + n) % 32 == 0;
        if (pushed)
            ASSERT_NE (out.getSample (0, n), previous) << n;
        else
            ASSERT_EQ (out.getSample (0, n), previous) << n;
        previous = out.getSample (0, n);
    }

    snapshot.motion[2].enabled = false;
    run (snapshot, 5, constant);
    EXPECT_EQ (engine.getMotionTick(), 0);
}

// A new base value at a block start reaches the stage at the block's first sample when its lane is
// off (whether or not another lane runs), and at the next push when its lane is on. A lane at depth 0
// gives exactly its base, which shows when the new one arrives.
struct BaseValueChange
{
    bool bodyGainLaneOn;
    int firstSampleWithNewValue;
};

class BaseValueChanges : public EngineFixture, public ::testing::WithParamInterface<BaseValueChange>
{
};

TEST_P (BaseValueChanges, ReachTheStageWhereExpected)
{
    auto snapshot = quietSnapshot();
    snapshot.motion[0].enabled = true; // keeps motion running in both cases
    snapshot.motion[0].depth = 0.0f;
    snapshot.motion[2].enabled = GetParam().bodyGainLaneOn;
    snapshot.motion[2].depth = 0.0f;

    const auto constant = [] (int, int) { return 0.1f; };
    run (snapshot, 100, constant, 100);
    ASSERT_EQ (engine.getMotionTick(), 4);

    snapshot.bodyGain = 0.5f;
    const auto out = run (snapshot, 64, constant, 64);
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ (out.getSample (0, n), n < GetParam().firstSampleWithNewValue ? 0.1f : 0.05f) << n;
}

INSTANTIATE_TEST_SUITE_P (Motion, BaseValueChanges,
                          ::testing::Values (BaseValueChange { false, 0 }, BaseValueChange { true, 28 }));

TEST_F (EngineFixture, MotionStartsWithAPushAtTheFirstSample)
{
    auto snapshot = quietSnapshot();
    const auto constant = [] (int, int) { return 0.1f; };
    run (snapshot, 100, constant);
    snapshot.motion[2].enabled = true;
    snapshot.motion[2].shapeIndex = static_cast<int> (LfoShape::Square);
    const auto out = run (snapshot, 4, constant);
    EXPECT_GT (out.getSample (1, 0), 0.1f);
}

/** A block of `length` samples of constant input at song sample `start` (48 kHz, 120 BPM, playing),
    through an engine that has played silence from the song's start up to it or nothing. */
juce::AudioBuffer<float> songBlock (const ParameterSnapshot& settings, int start, int length, bool playedUpToIt)
{
    TransientEngine engine;
    engine.prepare (48000.0, 512, 2);
    auto snapshot = settings;
    snapshot.motionSync = static_cast<int> (MotionSync::song);
    snapshot.bpm = 120.0;
    const auto play = [&] (int from, int samples, float level)
    {
        auto buffer = makeBuffer (2, samples, [level] (int, int) { return level; });
        for (int n = 0; n < samples; n += 512)
        {
            snapshot.transport = { true, (from + n) / 24000.0 };
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n, std::min (512, samples - n));
            engine.process (block, snapshot);
        }
        return buffer;
    };
    if (playedUpToIt)
        play (0, start, 0.0f);
    return play (start, length, 0.1f);
}

// Playback that starts between two pushes of motion (or jumps there) holds, until the next push,
// what motion pushed at the song's last push before it, as playback that came from the song's
// start does; the phases of the two differ only by rounding.
TEST (SongMotion, StartingBetweenPushesHoldsTheValuesOfTheLastPush)
{
    auto snapshot = quietSnapshot();
    snapshot.motion[2].enabled = true;
    snapshot.motion[2].shapeIndex = static_cast<int> (LfoShape::Saw);
    snapshot.motion[2].depth = 0.1f; // keeps the gain inside its range

    constexpr int start = 48000 + 7, length = 64; // 25 samples before the next push
    const auto started = songBlock (snapshot, start, length, false);
    const auto continued = songBlock (snapshot, start, length, true);
    for (int n = 0; n < length; ++n)
        ASSERT_NEAR (started.getSample (0, n), continued.getSample (0, n), 1.0e-6f) << n;
}

/** Bursts over the `hits` from song beat 8 on, at 48 kHz and 120 BPM: played from there, or after
    four seconds of other hits from beat 0 on. */
struct BurstsAtBeatEight
{
    static constexpr int before = 4 * 48000, after = 9600;

    static juce::AudioBuffer<float> play (int engineIndex, MotionSync sync, bool fromTheSongsStart)
    {
        TransientEngine engine;
        engine.prepare (48000.0, 512, 2);
        ParameterSnapshot snapshot;
        snapshot.engineIndex = engineIndex;
        snapshot.synthLevel = 1.0f;
        snapshot.motionSync = static_cast<int> (sync);
        snapshot.bpm = 120.0;

        const int start = fromTheSongsStart ? 0 : before;
        auto buffer = makeBuffer (2, before + after - start, [start] (int channel, int n) { return hits (channel, start + n); });
        for (int n = 0; n < buffer.getNumSamples(); n += 512)
        {
            const int length = std::min (512, buffer.getNumSamples() - n);
            snapshot.transport = { true, (start + n) / 24000.0 };
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n, length);
            engine.process (block, snapshot);
        }
        return buffer;
    }

    /** Whether the two playbacks agree to the bit from the second hit after beat 8 on (before it, the
        detector still remembers the hits of the longer playback). */
    static bool agree (int engineIndex, MotionSync sync)
    {
        const auto fromBeatEight = play (engineIndex, sync, false);
        const auto fromTheStart = play (engineIndex, sync, true);
        for (int c = 0; c < 2; ++c)
            for (int n = 4800; n < after; ++n)
                if (fromBeatEight.getSample (c, n) != fromTheStart.getSample (c, before + n))
                    return false;
        return true;
    }
};

class NoisyEngines : public ::testing::TestWithParam<ResynthEngine>
{
};

// On the song, a burst's noise depends on where in the song its hit falls, so a hit sounds the same
// however playback got there; running free, the noise runs on from one burst to the next.
TEST_P (NoisyEngines, DrawTheirNoiseFromTheSongPositionOnTheSong)
{
    const int engineIndex = static_cast<int> (GetParam());
    EXPECT_TRUE (BurstsAtBeatEight::agree (engineIndex, MotionSync::song));
    EXPECT_FALSE (BurstsAtBeatEight::agree (engineIndex, MotionSync::free));
}

INSTANTIATE_TEST_SUITE_P (Engines, NoisyEngines,
                          ::testing::Values (ResynthEngine::Noise, ResynthEngine::Waveshape, ResynthEngine::Air),
                          [] (const auto& engine) { return "engine" + std::to_string (static_cast<int> (engine.param)); });
class SampleRates : public ::testing::TestWithParam<double>
{
};

TEST_P (SampleRates, EveryEngineGivesFiniteOutput)
{
    for (int engineIndex = 0; engineIndex < numResynthEngines; ++engineIndex)
    {
        TransientEngine engine;
        engine.prepare (GetParam(), 256, 2);
        ParameterSnapshot snapshot;
        snapshot.engineIndex = engineIndex;
        snapshot.synthLevel = 3.98f;
        snapshot.bodyDamping = 1.0f;
        snapshot.bodyTilt = -12.0f;
        snapshot.attack = 15.0f;
        for (auto& lane : snapshot.motion)
            lane.enabled = true;

        auto buffer = makeBuffer (2, 20000, hits);
        for (int start = 0; start < 20000; start += 256)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (256, 20000 - start));
            engine.process (block, snapshot);
        }
        for (int n = 0; n < 20000; ++n)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, n)) && std::abs (buffer.getSample (0, n)) < 1.34f)
                << "engine " << engineIndex << " sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Range, SampleRates, ::testing::Values (8000.0, 44100.0, 96000.0, 384000.0));
} // namespace
