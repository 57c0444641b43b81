#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OrvennaAudioProcessor;

/** The plug-in window: 960 x 640, fixed size. */
class OrvennaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvennaAudioProcessorEditor (OrvennaAudioProcessor& owner);
    ~OrvennaAudioProcessorEditor() override = default;

    void paint (juce::Graphics& g) override;

private:
    OrvennaAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvennaAudioProcessorEditor)
};
