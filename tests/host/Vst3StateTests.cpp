#include "InstanceLifetimes.h"
#include "PluginHostSupport.h"

#include "parameters/ParameterDefinitions.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvenna::testing;
namespace params = ostrevane::orvenna::parameters;
namespace presets = ostrevane::orvenna::presets;

/** Lets a program change travel as a host delivers it: through a processed block and the message loop. */
void selectProgram (juce::AudioPluginInstance& instance, int index)
{
    instance.setCurrentProgram (index);
    instance.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (const auto& definition : params::getParameterDefinitions())
    {
        auto* parameter = findHostedParameter (instance, definition.id);
        values.push_back (parameter != nullptr ? parameter->getValue() : -1.0f);
    }
    return values;
}

TEST (Vst3Programs, TheHostSeesTheNineFactoryPresets)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getNumPrograms(), presets::getNumFactoryPresets());
    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        EXPECT_EQ (instance->getProgramName (index), presets::getFactoryPresetName (*presets::getFactoryPreset (index)));
}

/** The parameter values as a fresh instance sees them after taking over this instance's state.
    JUCE's VST3 wrapper does not announce parameter changes made inside a host's program change, so
    the host side of the instance that switched keeps its old cached values; a state transfer makes
    the plug-in's own values visible. */
std::vector<float> parameterValuesThroughState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto observer = createBuiltVst3Instance();
    if (observer == nullptr)
        return {};
    observer->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return parameterValues (*observer);
}

TEST (Vst3Programs, SwitchingProgramAppliesThePreset)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);

    for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
    {
        const auto& preset = *presets::getFactoryPreset (index);
        SCOPED_TRACE (std::string (preset.name));
        selectProgram (*instance, index);
        EXPECT_EQ (instance->getCurrentProgram(), index);

        const auto values = parameterValuesThroughState (*instance);
        const auto& table = params::getParameterDefinitions();
        ASSERT_EQ (values.size(), table.size());

        for (std::size_t p = 0; p < table.size(); ++p)
        {
            const auto& definition = table[p];
            float expected = definition.defaultValue;
            for (std::size_t i = 0; i < preset.numValues; ++i)
                if (preset.values[i].parameterId == definition.id)
                    expected = preset.values[i].value;

            const auto normalised = (expected - definition.minValue) / (definition.maxValue - definition.minValue);
            EXPECT_NEAR (values[p], normalised, 1.0e-5f) << definition.id;
        }
    }
}

TEST (Vst3State, ASavedStateRestoresIntoAFreshInstanceExactly)
{
    auto first = createBuiltVst3Instance();
    ASSERT_NE (first, nullptr);
    selectProgram (*first, 7);

    juce::Random random (99);
    for (const auto& definition : params::getParameterDefinitions())
        if (auto* parameter = findHostedParameter (*first, definition.id))
            if (definition.id != "syn_engine")
                parameter->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock state;
    first->getStateInformation (state);
    const auto expected = parameterValuesThroughState (*first);

    auto second = createBuiltVst3Instance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto restored = parameterValues (*second);
    ASSERT_EQ (restored.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-6f) << params::getParameterDefinitions()[i].id;

    // The preset name travels in the blob: the program follows it.
    EXPECT_EQ (second->getCurrentProgram(), 7);

    juce::MemoryBlock stateOfRestored;
    second->getStateInformation (stateOfRestored);
    EXPECT_EQ (stateOfRestored, state);
}

TEST (Vst3State, GarbageStateChangesNothing)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);
    selectProgram (*instance, 2);
    const auto before = parameterValuesThroughState (*instance);

    const char garbage[] = "not a state blob at all";
    instance->setStateInformation (garbage, static_cast<int> (sizeof (garbage)));

    EXPECT_EQ (parameterValuesThroughState (*instance), before);
    EXPECT_EQ (instance->getCurrentProgram(), 2);
}
} // namespace

namespace
{
/** A random normalised value for each parameter: exact positions for switches and choices when
    `legal`, anything in between otherwise. */
std::vector<float> randomValues (juce::Random& random, bool legal)
{
    std::vector<float> values;
    for (const auto& definition : params::getParameterDefinitions())
    {
        const float value = random.nextFloat();
        const auto steps = definition.maxValue - definition.minValue;
        const bool stepped = definition.kind != params::ParameterKind::Float;
        values.push_back (stepped && legal ? std::round (value * steps) / steps : value);
    }
    return values;
}

void setAll (juce::AudioPluginInstance& instance, const std::vector<float>& values)
{
    const auto& definitions = params::getParameterDefinitions();
    for (size_t index = 0; index < definitions.size(); ++index)
        if (auto* parameter = findHostedParameter (instance, definitions[index].id))
            parameter->setValueNotifyingHost (values[index]);
}
} // namespace

// A validator's state test: random values, save, other random values (switches and choices between
// their positions), restore, and every parameter as the host reads it is back where it was saved.
TEST (Vst3State, TheHostReadsTheRestoredValues)
{
    for (const int seed : { 1, 2, 3, 4, 5 })
    {
        juce::Random random (seed);
        auto instance = createBuiltVst3Instance();
        ASSERT_NE (instance, nullptr);

        const auto saved = randomValues (random, true);
        setAll (*instance, saved);
        juce::MemoryBlock state;
        instance->getStateInformation (state);

        setAll (*instance, randomValues (random, false));
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const auto restored = parameterValues (*instance);
        const auto& definitions = params::getParameterDefinitions();
        for (size_t index = 0; index < definitions.size(); ++index)
            EXPECT_NEAR (restored[index], saved[index], 0.1f) << definitions[index].id << ", seed " << seed;
    }
}

namespace
{
// Enough rounds that a callback still running when an instance goes would be met many times over.
constexpr int lifetimeRounds = 2000;

TEST (Vst3Lifetimes, InstancesDestroyedRightAfterAStateOrAProgramOnAnyThread)
{
    const auto description = describeBuiltVst3();
    ASSERT_NE (description, nullptr);
    juce::VST3PluginFormat format;

    createUseAndDestroyInstances (
        [&]
        {
            juce::String error;
            return format.createInstanceFromDescription (*description, 48000.0, 256, error);
        },
        lifetimeRounds, RestoredValues::readWhenTheCallReturns);
}
} // namespace
