#include "plugin/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A host destroys an instance on a thread of its own right after giving it a state or a program,
// while the message thread runs what that call posted. Here the test's message loop stands for the
// message thread and a thread of the test for the host's; under ThreadSanitizer a callback that
// touches a destroyed instance shows as a race, elsewhere as a crash.

namespace
{
constexpr int rounds = 1000;
constexpr int blockSize = 128;

juce::MemoryBlock stateWithEverySwitchOn()
{
    OrvennaAudioProcessor source;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

TEST (InstanceLifetime, DestroyedOnAHostThreadRightAfterAStateOrAProgram)
{
    const auto state = stateWithEverySwitchOn();
    int roundsWithWrongValues = 0;

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> done { false };
        std::thread host (
            [&]
            {
                auto processor = std::make_unique<OrvennaAudioProcessor>();
                processor->prepareToPlay (48000.0, blockSize);
                for (auto* parameter : processor->getParameters())
                    parameter->setValue (0.31f);

                if (round % 2 == 0)
                {
                    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    for (auto* parameter : processor->getParameters())
                        if (parameter->getValue() != 1.0f)
                        {
                            ++roundsWithWrongValues;
                            break;
                        }
                }
                else
                {
                    processor->setCurrentProgram (round % processor->getNumPrograms());
                }

                if (round % 4 < 2)
                {
                    juce::AudioBuffer<float> buffer (2, blockSize);
                    buffer.clear();
                    juce::MidiBuffer midi;
                    processor->processBlock (buffer, midi);
                }

                processor.reset();
                done = true;
            });

        orvenna::testing::pumpMessagesUntil ([&] { return done.load(); }, 60000);
        host.join();
    }

    EXPECT_EQ (roundsWithWrongValues, 0);
}
} // namespace
