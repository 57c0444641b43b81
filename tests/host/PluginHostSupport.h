#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvenna::testing
{

/** The folder of a built bundle, found from its binary inside Contents/<arch>/ or the LV2 folder
    (not in the Windows build, which has no LV2 bundle). */
juce::File vst3BundleFolder();
juce::File lv2BundleFolder();

/** The hosted editor shown on the screen as a host shows it: its own top-level window; null when
    the instance has none. */
std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& instance);

/** Describes the built VST3 as a host's scan would. */
std::unique_ptr<juce::PluginDescription> describeBuiltVst3();

/** A new instance of the built VST3, created the way a host does; fails the test when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> createBuiltVst3Instance (double sampleRate = 48000.0, int blockSize = 512);

/** Sets a hosted parameter by its ID to a value in the parameter's own units. */
void setHostedParameter (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue, float minValue,
                         float maxValue);

/** The ID under which a VST3 host sees one of our parameter IDs. */
juce::String vst3ParameterIdFor (const juce::String& id);

/** The hosted parameter made from the given one of our IDs, or null. */
juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, const juce::String& id);

/** A stereo drum-like test signal: decaying noise bursts on a steady pulse. */
juce::AudioBuffer<float> makeDrumLoop (double sampleRate, int numSamples, int hitsPerSecond = 4);

/** Processes a whole buffer through an instance in blocks of the given size. */
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize);

/** Checks shared by every format's scan and instance: our name and maker, a stereo effect (no
    MIDI) with an editor, and drums processed in place into finite, audible output. */
void expectScannedAsOurStereoEffect (const juce::PluginDescription& description);
void expectStereoEffectWithEditor (juce::AudioPluginInstance& instance);
void expectProcessesDrumsInPlace (juce::AudioPluginInstance& instance, int blockSize);

} // namespace orvenna::testing
