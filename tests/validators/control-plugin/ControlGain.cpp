// A stereo gain made of gain stages in series, with nothing but JUCE's parameter tree and its state:
// the plug-in tools/run-validators.sh runs a skipped validator test on, to show that the fault is not
// Orvenna's.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace
{
// Builds one float parameter per stage, with IDs gain_1 up to gain_N for N = CONTROL_GAIN_STAGES,
// each ranging from 0.5 to 2 with a default of 1 (unity).
juce::AudioProcessorValueTreeState::ParameterLayout makeGainStages()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int stage = 1; stage <= CONTROL_GAIN_STAGES; ++stage)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain_" + juce::String (stage), 1 },
                                                                 "Gain " + juce::String (stage),
                                                                 juce::NormalisableRange<float> (0.5f, 2.0f), 1.0f));
    return layout;
}

class ControlGainProcessor final : public juce::AudioProcessor
{
public:
    ControlGainProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo())),
          tree (*this, nullptr, "ControlGain", makeGainStages())
    {
        // Collects each stage's raw atomic value once, in parameter order; this relies on tree
        // being declared, and so built, before stageGains.
        for (auto* parameter : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                stageGains.push_back (tree.getRawParameterValue (ranged->paramID));
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
               && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // A product of many random stage gains can be tiny; keep subnormals out of the output.
        const juce::ScopedNoDenormals noDenormals;
        // The block's gain is the product of all stages: with three stages at 0.5, 2 and 0.5 the
        // signal is scaled by 0.5. With N stages it lies between 0.5^N and 2^N.
        auto gain = 1.0f;
        for (const auto* stageGain : stageGains)
            gain *= stageGain->load();

        // Applied to every channel alike; the atomics are read without a lock, so a change made on
        // another thread is picked up at the next read.
        buffer.applyGain (gain);
    }
    using AudioProcessor::processBlock;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        // State is the parameter tree as XML inside JUCE's binary wrapper; if the tree cannot be
        // turned into XML, the destination is left untouched.
        if (const auto xml = tree.copyState().createXml())
            copyXmlToBinary (*xml, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        // Data that does not parse as that wrapper is ignored, and the current parameter values
        // stay in place.
        if (const auto xml = getXmlFromBinary (data, size))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState tree;
    std::vector<std::atomic<float>*> stageGains;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ControlGainProcessor();
}
