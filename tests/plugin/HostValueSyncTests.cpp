#include "parameters/ParameterTable.h"
#include "plugin/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>
#include <vector>

// A VST3 host that picks a program from a thread other than the message thread hears the program's
// values from JUCE's wrapper with the next audio block. These tests stand in for the host: a
// listener on the processor sees what the wrapper would report.

namespace
{
using orvenna::testing::pumpMessagesFor;
using orvenna::testing::pumpMessagesUntil;

constexpr int punchyDrums = 1;
constexpr int blockSize = 256;

/** The last value announced to the host for each parameter index, and how often each was. */
class HostView : public juce::AudioProcessorListener
{
public:
    explicit HostView (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock lock (announcedLock);
        announced[index] = value;
        ++announcements[index];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> announcedSoFar() const
    {
        const juce::ScopedLock lock (announcedLock);
        return announced;
    }

    std::map<int, int> timesAnnouncedSoFar() const
    {
        const juce::ScopedLock lock (announcedLock);
        return announcements;
    }

    void forget()
    {
        const juce::ScopedLock lock (announcedLock);
        announced.clear();
        announcements.clear();
    }

private:
    juce::AudioProcessor& processor;
    juce::CriticalSection announcedLock;
    std::map<int, float> announced;
    std::map<int, int> announcements;
};

void onThread (bool offMessageThread, const std::function<void()>& call)
{
    if (offMessageThread)
        std::thread (call).join();
    else
        call();
}

void processOneBlock (OrvennaAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** A state saved after picking "Punchy Drums" and then editing a float, a choice and a switch. */
struct SavedSession
{
    juce::MemoryBlock state;
    std::vector<float> values;
};

SavedSession sessionEditedAfterAProgram()
{
    OrvennaAudioProcessor source;
    source.setCurrentProgram (punchyDrums);

    using ostrevane::orvenna::parameters::ParameterIndex;
    for (const auto edited : { ParameterIndex::attack, ParameterIndex::engine, ParameterIndex::cycleEnabled })
    {
        auto* parameter = source.parameterTree.getParameter (ostrevane::orvenna::parameters::idOf (edited));
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    }

    SavedSession session;
    source.getStateInformation (session.state);
    for (auto* parameter : source.getParameters())
        session.values.push_back (parameter->getValue());
    return session;
}

struct RestoreCase
{
    const char* name;
    bool programOffMessageThread;
    bool blockBetweenProgramAndRestore;
    bool restoreToldAgain;
};

class RestoreAfterProgram : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (RestoreAfterProgram, HostEndsWithTheRestoredValues)
{
    const auto& scenario = GetParam();
    const auto session = sessionEditedAfterAProgram();

    OrvennaAudioProcessor processor;
    processor.prepareToPlay (44100.0, blockSize);
    HostView host (processor);

    // The host picks the session's last program, then restores the state saved after editing it.
    onThread (scenario.programOffMessageThread, [&] { processor.setCurrentProgram (punchyDrums); });
    if (scenario.blockBetweenProgramAndRestore)
        processOneBlock (processor);
    pumpMessagesFor (50);
    host.forget();

    onThread (scenario.programOffMessageThread,
              [&] { processor.setStateInformation (session.state.getData(), static_cast<int> (session.state.getSize())); });

    // The wrapper keeps what the restore itself notifies from the host. Nothing is told again
    // before the block that carries the wrapper's report has gone by.
    host.forget();
    pumpMessagesFor (50);
    processOneBlock (processor);
    pumpMessagesFor (50);
    EXPECT_TRUE (host.announcedSoFar().empty());

    processOneBlock (processor);
    const auto numParameters = processor.getParameters().size();
    const auto toldAgain =
        pumpMessagesUntil ([&] { return host.announcedSoFar().size() == static_cast<size_t> (numParameters); }, 500);
    EXPECT_EQ (toldAgain, scenario.restoreToldAgain);

    const auto announced = host.announcedSoFar();
    for (int index = 0; index < numParameters; ++index)
    {
        const auto* parameter = processor.getParameters()[index];
        EXPECT_FLOAT_EQ (parameter->getValue(), session.values[static_cast<size_t> (index)]) << parameter->getName (64);

        if (scenario.restoreToldAgain)
        {
            EXPECT_FLOAT_EQ (announced.at (index), session.values[static_cast<size_t> (index)]) << parameter->getName (64);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostValueSync, RestoreAfterProgram,
                          ::testing::Values (RestoreCase { "ProgramFromAHostThreadThenRestore", true, false, true },
                                             RestoreCase { "ProgramOnTheMessageThreadThenRestore", false, false, false },
                                             RestoreCase { "AudioBetweenProgramAndRestore", true, true, false }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace

namespace
{
using ostrevane::orvenna::parameters::idOf;
using ostrevane::orvenna::parameters::LaneParameter;
using ostrevane::orvenna::parameters::laneParameter;
using ostrevane::orvenna::parameters::ParameterIndex;

class RestoreOverInBetweenValues : public ::testing::TestWithParam<bool>
{
};

// A host sets switches to values between off and on (automation, a validator); the tree rounds them
// to off, so restoring "off" changes nothing in the tree. What the host reads must still be the
// restored value as soon as the call returns, and the host hears of it afterwards, not inside it.
TEST_P (RestoreOverInBetweenValues, HostReadsTheRestoredSwitchesWhenTheCallReturns)
{
    const bool offMessageThread = GetParam();
    OrvennaAudioProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    OrvennaAudioProcessor processor;
    HostView host (processor);
    const std::vector<ParameterIndex> switches { ParameterIndex::cycleEnabled, laneParameter (0, LaneParameter::enabled),
                                                 laneParameter (8, LaneParameter::enabled) };
    std::vector<juce::AudioProcessorParameter*> touched;
    for (const auto which : switches)
    {
        touched.push_back (processor.parameterTree.getParameter (idOf (which)));
        touched.back()->setValue (0.31f);
    }

    std::map<int, float> announcedDuringCall;
    onThread (offMessageThread,
              [&]
              {
                  processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                  for (const auto* parameter : touched)
                      EXPECT_EQ (parameter->getValue(), 0.0f) << parameter->getName (64);
                  announcedDuringCall = host.announcedSoFar();
              });

    for (const auto* parameter : touched)
        EXPECT_EQ (announcedDuringCall.count (parameter->getParameterIndex()), 0u) << parameter->getName (64);

    const auto told = pumpMessagesUntil (
        [&]
        {
            const auto announced = host.announcedSoFar();
            return std::all_of (touched.begin(), touched.end(),
                                [&] (const auto* parameter) { return announced.count (parameter->getParameterIndex()) == 1; });
        });
    EXPECT_TRUE (told);

    const auto announced = host.announcedSoFar();
    for (const auto* parameter : touched)
    {
        if (const auto found = announced.find (parameter->getParameterIndex()); found != announced.end())
        {
            EXPECT_EQ (found->second, 0.0f) << parameter->getName (64);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostValueSync, RestoreOverInBetweenValues, ::testing::Values (false, true),
                          [] (const auto& testCase) { return testCase.param ? "FromAHostThread" : "OnTheMessageThread"; });
/** Two restores that correct the same switches before the message thread gets to tell the host
    tell it once about each. */
TEST (HostValueSync, RestoresInQuickSuccessionAnnounceEachCorrectedValueOnce)
{
    OrvennaAudioProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    OrvennaAudioProcessor processor;
    HostView host (processor);
    auto* cycling = processor.parameterTree.getParameter (idOf (ParameterIndex::cycleEnabled));
    for (int restore = 0; restore < 2; ++restore)
    {
        cycling->setValue (0.31f);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    const auto index = cycling->getParameterIndex();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return host.timesAnnouncedSoFar().count (index) == 1; }));
    pumpMessagesUntil ([] { return false; }, 200); // time for a second announcement, were one queued
    EXPECT_EQ (host.timesAnnouncedSoFar()[index], 1);
    EXPECT_EQ (host.announcedSoFar()[index], 0.0f);
}
} // namespace
