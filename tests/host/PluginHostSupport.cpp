/*
 * Helpers for tests that load the built plug-in the way a host does. They find the bundle folders
 * from the binary paths given at build time. describeBuiltVst3 scans the VST3 and
 * createBuiltVst3Instance instantiates it from that description. setHostedParameter finds a
 * parameter under the ID the format publishes and sets it as a normalised value. makeDrumLoop
 * builds a synthetic signal that processInBlocks feeds through processBlock in place, between a
 * prepareToPlay and a releaseResources, as expectProcessesDrumsInPlace shows.
 */
#include "PluginHostSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvenna::testing
{

// Each of the three getParentDirectory calls climbs one level: from the binary to <architecture>,
// then to Contents, then to the bundle folder.
juce::File vst3BundleFolder()
{
    // <bundle>/Contents/<architecture>/Orvenna.so
    return juce::File (ORVENNA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

#ifdef ORVENNA_LV2_BINARY
juce::File lv2BundleFolder()
{
    // The LV2 binary sits directly in its bundle folder, so one step up is enough.
    return juce::File (ORVENNA_LV2_BINARY).getParentDirectory();
}
#endif

std::unique_ptr<juce::PluginDescription> describeBuiltVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
#if JUCE_WINDOWS
    // JUCE 7's Windows host takes the module inside the bundle, not the bundle folder.
    format.findAllTypesForFile (found, ORVENNA_VST3_BINARY);
#else
    format.findAllTypesForFile (found, vst3BundleFolder().getFullPathName());
#endif

    // Finding no type and finding several types both give null, which the caller reports as a
    // failure.
    if (found.size() != 1)
        return nullptr;

    // removeAndReturn takes the description out of the OwnedArray, so it is not deleted when found
    // goes out of scope.
    return std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0));
}

std::unique_ptr<juce::AudioPluginInstance> createBuiltVst3Instance (double sampleRate, int blockSize)
{
    const auto description = describeBuiltVst3();
    // A fatal gtest assertion needs a void function, so this records a non-fatal failure and
    // returns null for the caller to check.
    if (description == nullptr)
    {
        ADD_FAILURE() << "the VST3 bundle was not found or not recognised: " << vst3BundleFolder().getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate the VST3: " << error;

    return instance;
}

juce::String vst3ParameterIdFor (const juce::String& id)
{
    // The VST3 wrapper publishes each string ID as a 31-bit hash.
    return juce::String (static_cast<int> (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffff));
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // Only a VST3 instance gets the published form of the ID; for any other format the string ID
    // is compared unchanged.
    const auto wanted = instance.getPluginDescription().pluginFormatName == "VST3" ? vst3ParameterIdFor (id) : id;

    // Parameters that are not HostedAudioProcessorParameter have no ID and are skipped; the first
    // match wins.
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;

    return nullptr;
}

void setHostedParameter (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue, float minValue,
                         float maxValue)
{
    auto* parameter = findHostedParameter (instance, id);
    // ASSERT_NE returns only from this function, so the calling test carries on after a missing
    // parameter.
    ASSERT_NE (parameter, nullptr) << id;
    // This is a linear map from the plain range. For example, attack 6 in -15..15 gives 21 / 30 =
    // 0.7. A value above the maximum, such as 20, gives 1.17, which jlimit clamps to 1.
    const auto normalised = (plainValue - minValue) / (maxValue - minValue);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

juce::AudioBuffer<float> makeDrumLoop (double sampleRate, int numSamples, int hitsPerSecond)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    // The fixed seed makes the noise, and so every render, the same on each run.
    juce::Random random (1234);
    // This is the number of samples between onsets; at 48 kHz and 4 hits per second it is 12000.
    const auto period = static_cast<int> (sampleRate / hitsPerSecond);

    for (int i = 0; i < numSamples; ++i)
    {
        // Time in seconds since the latest onset; it restarts at 0 every period.
        const auto sinceHit = static_cast<float> (i % period) / static_cast<float> (sampleRate);
        // The envelope starts at 0.8 and falls by e^-30t, so 100 ms after a hit it is about 0.8 ×
        // e^-3 ≈ 0.04.
        const auto envelope = 0.8f * std::exp (-sinceHit * 30.0f);
        const auto body = std::sin (2.0f * juce::MathConstants<float>::pi * 90.0f * sinceHit);
        // The mix is 60 % of a 90 Hz sine and 40 % of noise in [-1, 1), so a sample never exceeds
        // 0.8 in magnitude.
        const auto sample = envelope * (0.6f * body + 0.4f * (random.nextFloat() * 2.0f - 1.0f));
        audio.setSample (0, i, sample);
        // The right channel is 0.9 of the left, which keeps the channels alike but not identical.
        audio.setSample (1, i, sample * 0.9f);
    }

    return audio;
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block can be shorter. For example, 48000 samples in blocks of 512 give 93 full
        // blocks and a final block of 384.
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        // The block points into the caller's buffer at an offset, so processBlock writes its
        // output in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        instance.processBlock (block, midi);
    }
}

void expectScannedAsOurStereoEffect (const juce::PluginDescription& description)
{
    EXPECT_EQ (description.name, "Orvenna");
    EXPECT_EQ (description.manufacturerName, "Ostrevane");
    EXPECT_FALSE (description.isInstrument);
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 describes a VST3 from the bundle's moduleinfo.json without loading it; the file lists
    // no buses, so the host learns the channels from an instance (Vst3Host tests check that).
    if (description.pluginFormatName == "VST3")
        return;
#endif
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& instance)
{
    // The caller owns the returned editor; a plug-in without an editor gives null.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (40, 40);
    // Style flags of 0 put the editor in a top-level native window of its own.
    editor->addToDesktop (0);
    editor->setVisible (true);
    return editor;
}

void expectStereoEffectWithEditor (juce::AudioPluginInstance& instance)
{
    EXPECT_EQ (instance.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance.getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_TRUE (instance.hasEditor());
}

void expectProcessesDrumsInPlace (juce::AudioPluginInstance& instance, int blockSize)
{
    instance.prepareToPlay (48000.0, blockSize);
    auto audio = makeDrumLoop (48000.0, 48000);
    // The input level is taken before processing, because processInBlocks overwrites the audio.
    const auto inputRms = audio.getRMSLevel (0, 0, audio.getNumSamples());
    processInBlocks (instance, audio, blockSize);
    instance.releaseResources();

    // ASSERT stops at the first non-finite sample instead of reporting every one.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (channel, i))) << "channel " << channel << ", sample " << i;

    // Channel 0 must keep at least a tenth of its input RMS.
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.1f * inputRms);
}

} // namespace orvenna::testing
