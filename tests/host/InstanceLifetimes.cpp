#include "InstanceLifetimes.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvenna::testing
{
namespace
{
constexpr int blockSize = 256;

struct SavedState
{
    juce::MemoryBlock blob;
    std::vector<float> values; // as the host reads them
};

/** The plug-in's own parameters as the host lists them, without the program parameter through which
    JUCE's VST3 wrapper publishes the programs (its ID is 'prst'). */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    const auto programParameterId = juce::String (0x70727374);
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            withId != nullptr && withId->getParameterID() != programParameterId)
            own.add (parameter);

    return own;
}

void processOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

/** A state whose values are exact for every kind of parameter: each at one end of its range. The
    host hands values it sets to the plug-in with the next block and its message loop, so both run
    before the state is taken. */
SavedState saveStateAtRangeEnds (juce::AudioPluginInstance& instance)
{
    SavedState saved;
    const auto parameters = ownParameters (instance);

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto value = index % 2 == 0 ? 0.0f : 1.0f;
        parameters[index]->setValue (value);
        saved.values.push_back (value);
    }

    instance.prepareToPlay (48000.0, blockSize);
    processOneBlock (instance);
    pumpMessagesFor (200);
    instance.getStateInformation (saved.blob);
    return saved;
}

juce::String valuesDifferingFrom (juce::AudioPluginInstance& instance, const SavedState& state)
{
    juce::String differing;
    const auto parameters = ownParameters (instance);

    for (int index = 0; index < parameters.size(); ++index)
        if (std::abs (parameters[index]->getValue() - state.values[static_cast<size_t> (index)]) > 1.0e-6f)
            differing << parameters[index]->getName (64) << " reads " << parameters[index]->getValue() << "; ";

    return differing;
}

/** What one round found wrong; empty when nothing was. */
juce::String useOnce (juce::AudioPluginInstance& instance, const SavedState& state, int round, RestoredValues restoredValues)
{
    const bool restoresState = (round & 1) != 0;
    const bool processesBlock = (round & 2) != 0;
    juce::String problems;

    if (restoresState)
    {
        juce::Random random (round);
        for (auto* parameter : ownParameters (instance))
            parameter->setValue (random.nextFloat());

        instance.setStateInformation (state.blob.getData(), static_cast<int> (state.blob.getSize()));

        if (restoredValues == RestoredValues::readWhenTheCallReturns)
            problems << valuesDifferingFrom (instance, state);
    }
    else
    {
        const auto program = round % instance.getNumPrograms();
        instance.setCurrentProgram (program);
        if (instance.getCurrentProgram() != program)
            problems << "program " << program << " reads back as " << instance.getCurrentProgram() << "; ";
    }

    if (processesBlock)
        processOneBlock (instance);

    return problems;
}
} // namespace

void createUseAndDestroyInstances (const InstanceFactory& create, int rounds, RestoredValues restoredValues)
{
    auto reference = create();
    ASSERT_NE (reference, nullptr);
    const auto state = saveStateAtRangeEnds (*reference);
    reference.reset();

    int roundsWithProblems = 0;
    juce::String firstProblem;

    for (int round = 0; round < rounds; ++round)
    {
        auto instance = create();
        ASSERT_NE (instance, nullptr) << "round " << round;
        instance->prepareToPlay (48000.0, blockSize);

        juce::String problems;
        if ((round & 4) != 0)
        {
            // The host's own thread; the host's message loop keeps running meanwhile, as the hosting
            // code needs it for its calls into the plug-in.
            std::atomic<bool> done { false };
            std::thread hostThread (
                [&]
                {
                    problems = useOnce (*instance, state, round, restoredValues);
                    done = true;
                });
            pumpMessagesUntil ([&] { return done.load(); }, 60000);
            hostThread.join();
        }
        else
        {
            problems = useOnce (*instance, state, round, restoredValues);
        }

        // Destroyed at once, while the plug-in's own message thread may still be running what the
        // call posted. The host side of JUCE's VST3 hosting must be destroyed on the host's message
        // thread: destroyed elsewhere, its parameter dispatcher's timer can still be running on the
        // message thread and call into the controller it has just released.
        instance.reset();

        if (problems.isNotEmpty() && roundsWithProblems++ == 0)
            firstProblem = "round " + juce::String (round) + ": " + problems;
    }

    EXPECT_EQ (roundsWithProblems, 0) << firstProblem;
}

} // namespace orvenna::testing
