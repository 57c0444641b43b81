/*
 * Hosts the built VST3 through JUCE and checks what a host sees: the scanned description, the
 * accepted bus layouts, each parameter against the plug-in's own definition table, some value
 * texts, and in-place processing. Each test makes its own instance through the shared hosting
 * helpers and stops at an assertion when loading fails.
 */
#include "PluginHostSupport.h"

#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvenna::testing;
namespace params = ostrevane::orvenna::parameters;

TEST (Vst3Host, ScanShowsTheIdentityOfAStereoEffect)
{
    const auto description = describeBuiltVst3();
    ASSERT_NE (description, nullptr);

    expectScannedAsOurStereoEffect (*description);
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->category, "Fx|Dynamics");
    EXPECT_EQ (description->pluginFormatName, "VST3");

#if JUCE_MAJOR_VERSION >= 8
    // What JUCE 8's scan reads instead of loading the module, written into the bundle by the build;
    // the channels come from an instance made from that description.
    EXPECT_TRUE (vst3BundleFolder().getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());
    juce::VST3PluginFormat format;
    juce::String error;
    // Builds an instance at 48 kHz with 512-sample blocks; on failure the format fills error,
    // which the assertion prints.
    const auto instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
#endif
}

TEST (Vst3Host, NegotiatesStereoOnly)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    // Turns one input set and one output set into a single-bus layout, so each check below varies
    // only the channel sets.
    const auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    // Only stereo in with stereo out is accepted; a mono side on either bus, or on both, must be
    // refused.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    expectStereoEffectWithEditor (*instance);
}

TEST (Vst3Host, ListsEveryParameterInTableOrderWithNamesDefaultsAndTexts)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);

    const auto& table = params::getParameterDefinitions();
    const auto& hosted = instance->getParameters();
    // GE rather than EQ: the loop below indexes only the first table.size() hosted entries, and
    // any surplus is checked separately afterwards.
    ASSERT_GE (hosted.size(), static_cast<int> (table.size()));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& definition = table[i];
        SCOPED_TRACE (definition.id);
        auto* parameter = hosted[static_cast<int> (i)];
        // A parameter built straight from the definition, outside any host, supplies the expected
        // default and texts.
        const auto reference = params::createJuceParameter (definition);

        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vst3ParameterIdFor (definition.id));
        EXPECT_EQ (parameter->getName (100), juce::String (definition.name));
        EXPECT_NEAR (parameter->getDefaultValue(), reference->getDefaultValue(), 1.0e-6f);
        // A fresh instance sits at its default, so the current value must match the reference
        // default too.
        EXPECT_NEAR (parameter->getValue(), reference->getDefaultValue(), 1.0e-6f);
        // Float definitions must be continuous; every other kind must be reported as discrete.
        EXPECT_EQ (parameter->isDiscrete(), definition.kind != params::ParameterKind::Float);

        // Both ends of the range and one point inside it; the normalised value is streamed so
        // failures can be told apart.
        for (const auto normalised : { 0.0f, 0.3f, 1.0f })
            EXPECT_EQ (parameter->getText (normalised, 100), reference->getText (normalised, 100)) << normalised;
    }

    // Anything past the table is the host's own (bypass, program), never one of ours.
    for (int i = static_cast<int> (table.size()); i < hosted.size(); ++i)
        EXPECT_EQ (params::findParameterDefinition (hosted[i]->getName (100).toStdString()), nullptr);
}

TEST (Vst3Host, ShowsThePartsValueTexts)
{
    auto instance = createBuiltVst3Instance();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* id;
        float normalised;
        const char* text;
    };
    // Each case names a parameter by id, a normalised value and the exact text the hosted instance
    // must show for it.
    for (const auto& e : { Expected { "syn_level", 0.0f, "-60.0 dB" }, Expected { "body_gain", 0.0f, "-24.0 dB" },
                           Expected { "syn_imp_res", 1.0f, "100%" }, Expected { "syn_imp_freq", 0.0f, "100 Hz" },
                           Expected { "syn_engine", 1.0f, "Click" }, Expected { "mot_atk_rate", 5.0f / 12.0f, "1/8" } })
    {
        auto* parameter = findHostedParameter (*instance, e.id);
        ASSERT_NE (parameter, nullptr) << e.id;
        EXPECT_EQ (parameter->getText (e.normalised, 100), e.text) << e.id;
    }
}

TEST (Vst3Host, ProcessesAudioInPlaceWithFiniteOutput)
{
    // 48 kHz and a largest block of 256 samples, matching the block size handed to the processing
    // check.
    auto instance = createBuiltVst3Instance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    expectProcessesDrumsInPlace (*instance, 256);
}
} // namespace
