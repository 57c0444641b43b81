#include "editor/PluginEditor.h"

#include "plugin/PluginProcessor.h"

OrvennaAudioProcessorEditor::OrvennaAudioProcessorEditor (OrvennaAudioProcessor& owner)
    : AudioProcessorEditor (owner), processorRef (owner)
{
    setSize (960, 640);
}

void OrvennaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0a0c));
}
