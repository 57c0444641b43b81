/*
 * A minimal juce::AudioProcessor whose only content is an AudioProcessorValueTreeState built from
 * a layout the caller supplies. Every other override does nothing or returns a fixed value: one
 * program, no editor, no MIDI, no tail and empty state.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace test_support
{

/** A processor holding whatever parameters a test gives it, for trees that lack some. */
class BareProcessor : public juce::AudioProcessor
{
public:
    // The layout is moved in, so the caller's layout is used up; the tree has no undo manager.
    explicit BareProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Saving and restoring state do nothing, so the tree's values never survive a save and
    // restore.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

} // namespace test_support
