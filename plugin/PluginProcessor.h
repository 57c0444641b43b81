#pragma once

#include "dsp/TransientEngine.h"
#include "parameters/MotionLaneParameters.h"
#include "parameters/ParameterSnapshot.h"
#include "plugin/PublishedValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The raw parameter values the audio thread reads, resolved once by ID at construction.
    A pointer is null when the tree has no parameter of that ID. */
struct CachedParameterValues
{
    using Value = std::atomic<float>*;

    struct Lane
    {
        Value enabled = nullptr;
        Value rate = nullptr;
        Value depth = nullptr;
        Value shape = nullptr;
    };

    Value attack = nullptr;
    Value sustain = nullptr;
    Value bodyGain = nullptr;
    Value bodyTilt = nullptr;
    Value bodyDamping = nullptr;
    Value engine = nullptr;
    Value cycleEnabled = nullptr;
    Value cycleMode = nullptr;
    Value cycleHold = nullptr;
    Value synthLevel = nullptr;
    Value synthDecay = nullptr;
    Value noiseDuration = nullptr;
    Value impulseFrequency = nullptr;
    Value impulseResonance = nullptr;
    Value fmRatio = nullptr;
    Value fmIndex = nullptr;
    Value waveshapeDrive = nullptr;
    Value waveshapeTone = nullptr;
    Value additiveBrightness = nullptr;
    Value additiveInharmonicity = nullptr;
    Value airFrequency = nullptr;
    Value airBandwidth = nullptr;
    Value clickPitch = nullptr;
    Value clickSweep = nullptr;
    Value dryWet = nullptr;
    Value outputGain = nullptr;
    std::array<Lane, ostrevane::orvenna::parameters::numMotionLanes> lanes {};
    Value envSensitivity = nullptr;
    Value envAttack = nullptr;
    Value envRelease = nullptr;
};

/** Looks every cached value up by ID in the tree. */
CachedParameterValues resolveCachedParameterValues (juce::AudioProcessorValueTreeState& tree);

/** Reads every cached value once; a null pointer gives the snapshot's default. The bpm is left at 120. */
ParameterSnapshot takeParameterSnapshot (const CachedParameterValues& values);

/** The host's tempo when its play head gives one. */
struct HostTempo
{
    float bpm = 120.0f;
    bool available = false;
};

HostTempo readHostTempo (juce::AudioPlayHead* playHead);

/** True when the state tree holds a "PARAM" child with a value for every parameter of the table;
    a state without one of them is never restored. */
bool stateHasAllParameters (const juce::ValueTree& state);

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

    ParameterSnapshot takeParameterSnapshot() const;

    /** The name of the preset the parameters came from and the program that matches it. Host
        program and state calls and the editor read and write them from different threads. */
    juce::String getCurrentPresetName() const;
    int getCurrentProgramIndex() const;

    /** Stores the trimmed name ("Untitled" when blank) and follows it with the program index:
        the factory preset of exactly that name, else 0. */
    void setCurrentPresetName (const juce::String& name);

    TransientEngine engine;
    juce::AudioProcessorValueTreeState parameterTree;
    const CachedParameterValues cachedValues;

    // Written by the audio thread once per block, read by the editor without a lock.
    std::atomic<int> cycleEngineIndex { 0 };
    std::atomic<float> transientActivity { 0.0f };
    std::atomic<float> gainChangeAmount { 0.0f };
    std::atomic<float> hostBpm { 120.0f };
    std::atomic<bool> hostTempoAvailable { false };
    PublishedSparkline inputSparkline {};
    PublishedSparkline outputSparkline {};

private:
    void setPresetBookkeeping (const juce::String& name, int programIndex);

    juce::CriticalSection presetBookkeepingLock;
    juce::String currentPresetName { "Init" };
    int currentProgramIndex = 0;

    SparklineValues sparklineScratch {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvennaAudioProcessor)
};
