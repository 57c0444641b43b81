// The built LV2 bundle as a JUCE-based LV2 host sees it.

#include "InstanceLifetimes.h"
#include "PluginHostSupport.h"

#include "lv2/FactoryProgramExpectations.h"
#include "parameters/ParameterDefinitions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
using namespace orvenna::testing;
namespace params = ostrevane::orvenna::parameters;
using orvenna::lv2test::factoryPrograms;

// JUCE's LV2 format scans ~/.lv2 as soon as it is created, and lilv keeps the first plug-in it meets
// under a URI: a copy installed there would stand in for the build. Every LV2 host test therefore
// runs with an empty home folder of its own.
class EmptyHomeFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Made here, not at construction: the environment is registered during static
        // initialisation, before the framework's own statics that TemporaryFile uses are ready.
        home.emplace();
        home->getFile().createDirectory();
        setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);
    }

private:
    std::optional<juce::TemporaryFile> home;
};

[[maybe_unused]] const auto* const emptyHome = ::testing::AddGlobalTestEnvironment (new EmptyHomeFolder);

std::unique_ptr<juce::PluginDescription> describeBuiltLv2 (juce::LV2PluginFormat& format)
{
    format.searchPathsForPlugins (juce::FileSearchPath (lv2BundleFolder().getParentDirectory().getFullPathName()), false, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, ORVENNA_LV2_URI);
    return found.size() == 1 ? std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0)) : nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> createBuiltLv2Instance (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::LV2PluginFormat format;
    const auto description = describeBuiltLv2 (format);
    if (description == nullptr)
    {
        ADD_FAILURE() << "no LV2 plug-in under " << ORVENNA_LV2_URI << " in " << lv2BundleFolder().getFullPathName();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate the LV2 plug-in: " << error;

    return instance;
}

// JUCE's LV2 host names a parameter after its URI, which ends in ":" and our ID.
juce::AudioProcessorParameter* findLv2Parameter (juce::AudioPluginInstance& instance, const std::string& id)
{
    const auto suffix = ":" + juce::String (id);
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID().endsWith (suffix))
                return parameter;

    return nullptr;
}

float normalised (const params::ParameterDefinition& definition, float plain)
{
    return (plain - definition.minValue) / (definition.maxValue - definition.minValue);
}

float plainValueOf (juce::AudioPluginInstance& instance, const std::string& id)
{
    const auto* definition = params::findParameterDefinition (id);
    auto* parameter = findLv2Parameter (instance, id);
    if (definition == nullptr || parameter == nullptr)
        return std::nanf ("");

    return definition->minValue + parameter->getValue() * (definition->maxValue - definition->minValue);
}

std::vector<std::string> valueLabels (const params::ParameterDefinition& definition)
{
    if (definition.kind == params::ParameterKind::Bool)
        return { "Off", "On" };

    return definition.choices;
}

void processSilence (juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    processInBlocks (instance, audio, blockSize);
}

TEST (Lv2JuceHost, FindsOurPluginUnderOurUri)
{
    juce::LV2PluginFormat format;
    const auto description = describeBuiltLv2 (format);
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->fileOrIdentifier, ORVENNA_LV2_URI);
    EXPECT_EQ (description->pluginFormatName, "LV2");
    expectScannedAsOurStereoEffect (*description);
}

TEST (Lv2JuceHost, IsAStereoEffectWithAnEditor)
{
    auto instance = createBuiltLv2Instance();
    ASSERT_NE (instance, nullptr);
    expectStereoEffectWithEditor (*instance);
}

// LV2 leaves the order of parameters to the host (JUCE's sorts them by URI), so they are found by ID.
TEST (Lv2JuceHost, ShowsEveryParameterWithItsNameAndDefault)
{
    auto instance = createBuiltLv2Instance();
    ASSERT_NE (instance, nullptr);

    const auto& table = params::getParameterDefinitions();
    int ours = 0;
    for (auto* parameter : instance->getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID().contains (ORVENNA_LV2_URI ":"))
                ++ours;
    EXPECT_EQ (ours, static_cast<int> (table.size()));

    for (const auto& definition : table)
    {
        SCOPED_TRACE (definition.id);
        auto* parameter = findLv2Parameter (*instance, definition.id);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), juce::String (definition.name));
        EXPECT_NEAR (parameter->getDefaultValue(), normalised (definition, definition.defaultValue), 1.0e-5f);
        EXPECT_NEAR (plainValueOf (*instance, definition.id), definition.defaultValue,
                     1.0e-5f * std::max (1.0f, std::abs (definition.defaultValue)));
        EXPECT_EQ (parameter->isDiscrete(), definition.kind != params::ParameterKind::Float);
    }
}

TEST (Lv2JuceHost, ValueTextsOfChoicesAndSwitchesAreTheirLabels)
{
    auto instance = createBuiltLv2Instance();
    ASSERT_NE (instance, nullptr);

    for (const auto& definition : params::getParameterDefinitions())
    {
        if (definition.kind == params::ParameterKind::Float)
            continue;

        SCOPED_TRACE (definition.id);
        auto* parameter = findLv2Parameter (*instance, definition.id);
        ASSERT_NE (parameter, nullptr);

        const auto labels = valueLabels (definition);
        ASSERT_EQ (parameter->getNumSteps(), static_cast<int> (labels.size()));

        for (std::size_t index = 0; index < labels.size(); ++index)
        {
            const auto value = normalised (definition, static_cast<float> (index));
            EXPECT_EQ (parameter->getText (value, 100), juce::String (labels[index])) << index;
            EXPECT_NEAR (parameter->getValueForText (labels[index]), value, 1.0e-6f) << labels[index];
        }
    }
}

// LV2 gives presets no order, and JUCE's host lists them in its own, so programs are found by name.
TEST (Lv2JuceHost, TheNineFactoryProgramsLoadAsPresets)
{
    constexpr int blockSize = 256;
    auto instance = createBuiltLv2Instance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, blockSize);

    juce::StringArray programNames;
    for (int index = 0; index < instance->getNumPrograms(); ++index)
        programNames.add (instance->getProgramName (index));
    ASSERT_EQ (programNames.size(), static_cast<int> (factoryPrograms.size())) << programNames.joinIntoString (", ");

    for (const auto& expected : factoryPrograms)
    {
        SCOPED_TRACE (expected.name);
        const auto index = programNames.indexOf (expected.name);
        ASSERT_GE (index, 0);

        // Start away from every program's values so a preset that does nothing cannot pass.
        findLv2Parameter (*instance, "attack")->setValueNotifyingHost (1.0f);
        findLv2Parameter (*instance, "syn_engine")->setValueNotifyingHost (0.5f);
        processSilence (*instance, blockSize);

        instance->setCurrentProgram (index);
        processSilence (*instance, blockSize);

        EXPECT_NEAR (plainValueOf (*instance, "attack"), expected.attack, 1.0e-4f);
        EXPECT_NEAR (plainValueOf (*instance, "syn_engine"), static_cast<float> (expected.engineIndex), 1.0e-4f);
    }

    instance->releaseResources();
}

TEST (Lv2JuceHost, ProcessesAudioInPlaceWithFiniteOutput)
{
    constexpr int blockSize = 256;
    auto instance = createBuiltLv2Instance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    expectProcessesDrumsInPlace (*instance, blockSize);
}

TEST (Lv2JuceHost, InstancesDestroyedRightAfterAStateOrAProgramOnAnyThread)
{
    juce::LV2PluginFormat format;
    const auto description = describeBuiltLv2 (format);
    ASSERT_NE (description, nullptr);

    // Enough rounds that a callback still running when an instance goes would be met many times over.
    // JUCE's LV2 host takes parameter values from the plug-in's run, so a restore shows at the next block.
    createUseAndDestroyInstances (
        [&]
        {
            juce::String error;
            return format.createInstanceFromDescription (*description, 48000.0, 256, error);
        },
        2000, RestoredValues::readFromTheNextBlock);
}
} // namespace
