#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvenna::testing
{

/** What the processor saves when a host asks for its state. */
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** The processor restored from a saved state, as a host restores it. */
inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

} // namespace orvenna::testing
