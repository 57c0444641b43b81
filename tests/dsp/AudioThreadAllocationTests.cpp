/*
 * Google tests check that the processor's processBlock makes no heap allocation or release on the
 * calling thread. Each processBlock call is wrapped in allocationCounter::start and stop, so setup
 * such as prepareToPlay and parameter changes stays outside the count. The first test checks that
 * the counter itself sees new, malloc, realloc and free. A parameterised test covers engines,
 * cycling modes and the once-per-hit trigger with every motion lane on. The last test drives
 * song-synced motion while the transport moves, jumps and stops, and while mix and gain change.
 */
#include "support/AllocationCounter.h"

#include "dsp/ResynthVoice.h"
#include "dsp/TransientEngine.h"
#include "plugin/PluginProcessor.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
// Sets a parameter from a plain value through its normalised range; an unknown id records a
// failure and returns from this helper.
void setParameter (OrvennaAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Decaying tone bursts four times a second, different in each channel. */
void fillWithHits (juce::AudioBuffer<float>& buffer, int firstSample)
{
    // Each burst repeats every 12000 samples (four per second at 48 kHz), decays with a
    // 1500-sample time constant, and channel c runs at c + 1 times the base frequency.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const int t = (firstSample + n) % 12000;
            const float envelope = std::exp (-static_cast<float> (t) / 1500.0f);
            buffer.setSample (c, n, 0.6f * envelope * std::sin (0.05f * static_cast<float> (t) * static_cast<float> (c + 1)));
        }
}

/** Keeps the optimiser from removing an allocation whose memory is never used. */
void keep (void* pointer)
{
    // An empty asm that takes the pointer as input and clobbers memory, so the compiler must
    // assume the block is read.
    asm volatile("" : : "g"(pointer) : "memory");
}

TEST (AllocationCounter, SeesEveryKindOfAllocation)
{
    allocationCounter::start();
    // make_unique, malloc and realloc give the 3 allocations; free and reset give 2 releases, plus
    // realloc's old block when the counter counts it.
    auto owned = std::make_unique<int> (3);
    keep (owned.get());
    void* raw = std::malloc (16);
    keep (raw);
    raw = std::realloc (raw, 32);
    keep (raw);
    std::free (raw);
    owned.reset();
    allocationCounter::stop();
    EXPECT_EQ (allocationCounter::allocations(), 3);
    EXPECT_EQ (allocationCounter::releases(), allocationCounter::reallocReleasesOldBlock ? 3 : 2);
}

struct EngineCase
{
    int engine;
    bool cycling;
    CycleMode mode;
    int triggerMode = 0; // the index of the Trigger choice
};

class AudioThread : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P (AudioThread, ProcessBlockNeverTouchesTheHeap)
{
    OrvennaAudioProcessor processor;
    TestPlayHead playHead (TestPlayHead::Mode::positionWithTempo, 174.0);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    setParameter (processor, "syn_engine", static_cast<float> (GetParam().engine));
    setParameter (processor, "eng_cycle_en", GetParam().cycling ? 1.0f : 0.0f);
    setParameter (processor, "eng_cycle_mode", static_cast<float> (GetParam().mode));
    setParameter (processor, "trig_mode", static_cast<float> (GetParam().triggerMode));
    setParameter (processor, "trig_sens", 0.8f);
    setParameter (processor, "syn_level", 0.5f);
    setParameter (processor, "body_damp", 1.0f);
    setParameter (processor, "body_tilt", -6.0f);
    setParameter (processor, "attack", 9.0f);
    setParameter (processor, "sustain", -9.0f);
    setParameter (processor, "dry_wet", 0.7f);
    for (const auto& lane : ostrevane::orvenna::parameters::motionLanes)
    {
        setParameter (processor, juce::String (lane.id) + "_en", 1.0f);
        setParameter (processor, juce::String (lane.id) + "_rate", 7.0f);
        setParameter (processor, juce::String (lane.id) + "_shape", 4.0f);
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    long allocations = 0;
    long releases = 0;
    // The mix of block sizes includes 1 and 37 samples, so internal buffers sized for 512 must
    // also handle short, odd blocks.
    int sizes[] = { 512, 1, 37, 512, 256 };
    int position = 0;

    for (int block = 0; block < 120; ++block)
    {
        const int length = sizes[block % 5];
        // The view borrows the buffer's channel pointers, and it is built before counting starts.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, length);
        fillWithHits (view, position);
        position += length;

        allocationCounter::start();
        processor.processBlock (view, midi);
        allocationCounter::stop();
        allocations += allocationCounter::allocations();
        releases += allocationCounter::releases();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
    // These checks make sure the zero counts come from a run that detected and fired hits, not
    // from an idle path.
    EXPECT_GT (processor.transientActivity.load(), 0.0f) << "the hits must have been detected";
    EXPECT_GT (processor.triggerCount.load(), 0u) << "the hits must have fired the layer";
    processor.setPlayHead (nullptr);
}

// One case per engine without cycling, the three cycle modes on engine 0, and two cases with the
// once-per-hit trigger.
std::vector<EngineCase> everyEngineAndCycleMode()
{
    std::vector<EngineCase> cases;
    for (int engine = 0; engine < numResynthEngines; ++engine)
        cases.push_back ({ engine, false, CycleMode::Sequential });
    for (const auto mode : { CycleMode::Sequential, CycleMode::Random, CycleMode::PingPong })
        cases.push_back ({ 0, true, mode });
    constexpr int oncePerHit = 1;
    cases.push_back ({ 1, false, CycleMode::Sequential, oncePerHit });
    cases.push_back ({ 0, true, CycleMode::PingPong, oncePerHit });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EnginesAndCycling, AudioThread, ::testing::ValuesIn (everyEngineAndCycleMode()));

// Motion following the song, through starts, stops, jumps and glides of mix and gain.
TEST (AudioThread, SongSyncedMotionAndGlidesNeverTouchTheHeap)
{
    OrvennaAudioProcessor processor;
    TransportPlayHead playHead (128.0, 48000.0);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    processor.setCurrentProgram (6); // sample-and-hold motion on many lanes
    setParameter (processor, "mot_sync", 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    long allocations = 0;
    double beats = 3.0;
    for (int block = 0; block < 120; ++block)
    {
        const int length = block % 3 == 0 ? 37 : 512;
        const bool jump = block % 17 == 0;
        // Every 17th block, including block 0, jumps to half the position plus 5.25 beats: 3.0
        // becomes 6.75.
        beats = jump ? beats * 0.5 + 5.25 : beats;
        // The second argument is false on blocks 0, 29, 58, 87 and 116.
        playHead.moveTo (beats, block % 29 != 0);
        // Every 11th block moves dry/wet and output gain, so glides start while blocks are
        // processed.
        if (block % 11 == 0)
        {
            setParameter (processor, "dry_wet", static_cast<float> (block % 4) / 4.0f);
            setParameter (processor, "output_gain", static_cast<float> (block % 5) / 2.0f);
        }
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, length);
        fillWithHits (view, block * 512);

        allocationCounter::start();
        processor.processBlock (view, midi);
        allocationCounter::stop();
        // Allocations and releases go into one total, which must stay zero.
        allocations += allocationCounter::allocations() + allocationCounter::releases();
        // The song position moves on by the block's length in beats.
        beats += length * playHead.beatsPerSample();
    }

    EXPECT_EQ (allocations, 0);
    processor.setPlayHead (nullptr);
}
} // namespace
