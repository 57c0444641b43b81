#include "plugin/PluginProcessor.h"

// Programs and the host state blob. For now: a single program and the bare parameter tree.

int OrvennaAudioProcessor::getNumPrograms() { return 1; }
int OrvennaAudioProcessor::getCurrentProgram() { return 0; }
void OrvennaAudioProcessor::setCurrentProgram (int) {}
const juce::String OrvennaAudioProcessor::getProgramName (int) { return {}; }
void OrvennaAudioProcessor::changeProgramName (int, const juce::String&) {}

void OrvennaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = parameterTree.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvennaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameterTree.state.getType()))
            parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
}
