#pragma once

#include "dsp/TransientEngine.h"
#include "plugin/ComparisonSlots.h"
#include "parameters/ParameterSnapshot.h"
#include "plugin/HostValueSync.h"
#include "plugin/PublishedValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace ostrevane::orvenna::plugin
{
using parameters::ParameterIndex;
using parameters::ParameterSnapshot;

/** The raw parameter values the audio thread reads, one per parameter in table order, resolved
    once by ID at construction. A pointer is null when the tree has no parameter of that ID. */
struct CachedParameterValues
{
    std::array<std::atomic<float>*, parameters::numParameters> values {};

    std::atomic<float>*& operator[] (ParameterIndex parameter) noexcept
    {
        return values[static_cast<size_t> (parameters::indexOf (parameter))];
    }
    const std::atomic<float>* operator[] (ParameterIndex parameter) const noexcept
    {
        return values[static_cast<size_t> (parameters::indexOf (parameter))];
    }
};

/** Looks every cached value up by ID in the tree. */
CachedParameterValues resolveCachedParameterValues (juce::AudioProcessorValueTreeState& tree);

/** Reads every cached value once; a null pointer gives the table's value for a missing parameter.
    The bpm is left at 120. */
ParameterSnapshot takeParameterSnapshot (const CachedParameterValues& values);

/** The host's tempo when its play head gives one. */
struct HostTempo
{
    float bpm = 120.0f;
    bool available = false;
};

HostTempo readHostTempo (juce::AudioPlayHead* playHead);

/** Where the host's transport is, when it plays and tells its song position and tempo; otherwise
    a transport that does not play. */
parameters::TransportPosition readTransportPosition (juce::AudioPlayHead* playHead);

/** True when the state tree holds a "PARAM" child with a value for every parameter that every saved
    state holds (those before parameters::firstAddedParameter); a state without one of them is never
    restored. */
bool stateIsComplete (const juce::ValueTree& state);

/** Gives the state a "PARAM" child at its default for every parameter it lacks, so that a state saved
    before a parameter was added restores that parameter to its default. */
void addDefaultsForMissingParameters (juce::ValueTree& state);

} // namespace ostrevane::orvenna::plugin

class OrvennaAudioProcessor : public juce::AudioProcessor
{
public:
    OrvennaAudioProcessor();
    ~OrvennaAudioProcessor() override = default;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    ostrevane::orvenna::parameters::ParameterSnapshot takeParameterSnapshot() const;

    /** The name of the preset the parameters came from and the program that matches it. Host
        program and state calls and the editor read and write them from different threads. */
    juce::String getCurrentPresetName() const;
    int getCurrentProgramIndex() const;

    /** Stores the trimmed name ("Untitled" when blank) and follows it with the program index:
        the factory preset of exactly that name, else 0. */
    void setCurrentPresetName (const juce::String& name);

    /** The A/B comparison: which slot the live settings belong to; switching leaves them in that slot
        and applies the other one (every parameter through the host, and its preset name), copying
        puts them into the other slot. Message thread; saved in the state with the parameters. */
    ostrevane::orvenna::plugin::ComparisonSlots::Slot getActiveComparisonSlot() const;
    void switchComparisonSlot();
    void copyComparisonSlotToOther();

    ostrevane::orvenna::dsp::TransientEngine engine;
    juce::AudioProcessorValueTreeState parameterTree;
    const ostrevane::orvenna::plugin::CachedParameterValues cachedValues;

    // Written by the audio thread once per block, read by the editor without a lock.
    std::atomic<int> cycleEngineIndex { 0 };
    std::atomic<float> transientActivity { 0.0f };
    std::atomic<float> gainChangeAmount { 0.0f };
    std::atomic<float> hostBpm { 120.0f };
    std::atomic<bool> hostTempoAvailable { false };
    std::atomic<std::uint32_t> triggerCount { 0 }; // triggers fired so far (wrapping); the trigger lamp follows it
    ostrevane::orvenna::plugin::PublishedSparkline inputSparkline {};
    ostrevane::orvenna::plugin::PublishedSparkline outputSparkline {};
    ostrevane::orvenna::plugin::MeterViewers meterViewers; // the meters are worked out while one is open

private:
    void setPresetBookkeeping (const juce::String& name, int programIndex);
    juce::ValueTree comparisonState() const;
    void takeComparisonFrom (juce::ValueTree& state); // restores the slots and removes their element

    ostrevane::orvenna::plugin::HostValueSync hostValueSync { parameterTree };
    juce::CriticalSection presetBookkeepingLock;
    juce::String currentPresetName { "Init" };
    int currentProgramIndex = 0;

    juce::CriticalSection comparisonLock; // the host may save the state from any thread
    ostrevane::orvenna::plugin::ComparisonSlots comparison;

    ostrevane::orvenna::plugin::SparklineValues sparklineScratch {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvennaAudioProcessor)
};
