#include "StressSupport.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "support/AllocationCounter.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts call a plug-in from several threads at once: the audio thread processes while automation
// arrives from another thread and the message thread saves and restores state or switches
// programs, and the editor's timers read what the audio thread publishes. These tests do all of
// that at once; under ThreadSanitizer they show any access that is not properly shared.

namespace presets = ostrevane::orvenna::presets;

namespace
{
constexpr int blockSize = 256;
constexpr int audioBlocks = 1500; // eight seconds at 48 kHz

/** Processes blocks of drum material until it has done its share, recording what came out. */
class AudioThread
{
public:
    explicit AudioThread (OrvennaAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { join(); }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    bool isRunning() const { return ! finished.load(); }

    long allocations = 0;
    float peak = 0.0f;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        stress::DrumSource source;

        for (int block = 0; block < audioBlocks; ++block)
        {
            source.fill (buffer, 2, blockSize);

            allocationCounter::start();
            processor.processBlock (buffer, midi);
            allocationCounter::stop();

            allocations += allocationCounter::allocations();
            peak = std::max (peak, stress::peakOrInfinity (buffer, 2, blockSize));
        }

        finished = true;
    }

    OrvennaAudioProcessor& processor;
    std::atomic<bool> finished { false };
    std::thread thread;
};

/** What the editor's timers read while the audio runs, with the window open (and so the meters
    published) for the whole time. */
void readPublishedValues (OrvennaAudioProcessor& processor, const AudioThread& audio)
{
    const ostrevane::orvenna::plugin::MeterViewers::Viewing window (processor.meterViewers);
    while (audio.isRunning())
    {
        const auto sparkline = readSparkline (processor.outputSparkline);
        const float activity = processor.transientActivity.load();
        const int engine = processor.cycleEngineIndex.load();
        ASSERT_TRUE (std::isfinite (sparkline[0]) && std::isfinite (activity));
        ASSERT_TRUE (engine >= 0 && engine < 7);
        ASSERT_FALSE (processor.getCurrentPresetName().isEmpty());
        std::this_thread::yield();
    }
}

void expectSaneAudio (const AudioThread& audio)
{
    EXPECT_EQ (audio.allocations, 0);
    EXPECT_LE (audio.peak, stress::outputBound) << "infinity stands for a non-finite sample";
    EXPECT_GT (audio.peak, 0.0f);
}

TEST (ConcurrentHost, AutomationFromAnotherThreadWhileTheAudioThreadProcesses)
{
    OrvennaAudioProcessor processor;
    TestPlayHead playHead (TestPlayHead::Mode::positionWithTempo, 128.0);
    processor.setPlayHead (&playHead);
    processor.setCurrentProgram (3);

    {
        AudioThread audio (processor);

        std::thread automation (
            [&]
            {
                stress::Random random { 77u };
                while (audio.isRunning())
                    stress::automateRandomParameter (processor, random);
            });

        std::thread editor ([&] { readPublishedValues (processor, audio); });

        // The host saves its project now and then while playing.
        juce::MemoryBlock state;
        while (audio.isRunning())
            processor.getStateInformation (state);

        audio.join();
        automation.join();
        editor.join();
        expectSaneAudio (audio);
        EXPECT_GT (state.getSize(), 0u);
    }

    processor.setPlayHead (nullptr);
}

TEST (ConcurrentHost, StateAndProgramChangesWhileTheAudioThreadProcesses)
{
    OrvennaAudioProcessor processor;
    juce::MemoryBlock savedState;
    processor.setCurrentProgram (1);
    processor.getStateInformation (savedState);
    const auto presetDocument = presets::presetToJson (processor.parameterTree, "Shared kit");

    {
        AudioThread audio (processor);
        std::thread editor ([&] { readPublishedValues (processor, audio); });

        // The message thread: program switches, state restores and preset loads, as fast as they go.
        for (int round = 0; audio.isRunning(); ++round)
        {
            switch (round % 4)
            {
                case 0: processor.setCurrentProgram (round % presets::getNumFactoryPresets()); break;
                case 1: processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize())); break;
                case 2: ASSERT_TRUE (presets::applyPresetJson (processor.parameterTree, presetDocument).success); break;
                default: processor.setCurrentPresetName ("Shared kit"); break;
            }
        }

        audio.join();
        editor.join();
        expectSaneAudio (audio);
    }

    // Whatever the last change was, the bookkeeping is consistent and the state restores whole.
    processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
    EXPECT_EQ (processor.getCurrentPresetName(), processor.getProgramName (1));
    EXPECT_EQ (processor.getCurrentProgramIndex(), 1);
}
} // namespace
