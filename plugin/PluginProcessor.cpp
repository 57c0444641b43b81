/*
 * Runs the audio path and the A/B comparison calls. At construction each parameter's raw atomic
 * value is looked up once by ID. Every block then reads those values into a snapshot, adds the
 * host's tempo and transport, and runs the engine on it. Meter sparklines of the input and output
 * are worked out only while a meter viewer is open, and the engine's readouts go into atomics for
 * the editor. Both block paths, bypassed or not, first tell hostValueSync that a block started.
 * Comparison calls hold comparisonLock while settings are captured, applied or saved.
 */
#include "plugin/PluginProcessor.h"

#include "parameters/ParameterFactory.h"

#include <cmath>

namespace ostrevane::orvenna::plugin
{
namespace
{
using P = ParameterIndex;

// A null pointer means the tree has no parameter of that ID, so the table's value for a missing
// parameter is used instead of dereferencing it. Relaxed loads are enough because each value is
// read on its own, with no order between them.
float readFloat (const CachedParameterValues& values, ParameterIndex parameter)
{
    const auto* value = values[parameter];
    return value != nullptr ? value->load (std::memory_order_relaxed) : parameters::valueIfMissingOf (parameter);
}

// Choice indices: rounded to nearest, halves away from zero.
int readIndex (const CachedParameterValues& values, ParameterIndex parameter)
{
    // For example, a stored choice value of 2.6 gives index 3, and 2.4 gives 2.
    return static_cast<int> (std::round (readFloat (values, parameter)));
}

bool readSwitch (const CachedParameterValues& values, ParameterIndex parameter)
{
    // A switch is on from 0.5 upward, so a stored 0.31 reads as off.
    return readFloat (values, parameter) >= 0.5f;
}
} // namespace

// Pointers are filled in definition-table order. getRawParameterValue gives null for an ID the
// tree lacks, and readFloat covers that case.
CachedParameterValues resolveCachedParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    CachedParameterValues cached;
    const auto& definitions = parameters::getParameterDefinitions();
    for (size_t index = 0; index < definitions.size(); ++index)
        cached.values[index] = tree.getRawParameterValue (juce::String (definitions[index].id));
    return cached;
}

ParameterSnapshot takeParameterSnapshot (const CachedParameterValues& values)
{
    ParameterSnapshot snapshot;
    snapshot.attack = readFloat (values, P::attack);
    snapshot.sustain = readFloat (values, P::sustain);
    snapshot.bodyGain = readFloat (values, P::bodyGain);
    snapshot.bodyTilt = readFloat (values, P::bodyTilt);
    snapshot.bodyDamping = readFloat (values, P::bodyDamping);
    snapshot.synthLevel = readFloat (values, P::synthLevel);
    snapshot.synthDecay = readFloat (values, P::synthDecay);
    snapshot.engineIndex = readIndex (values, P::engine);
    snapshot.noiseDurationMs = readFloat (values, P::noiseDuration);
    snapshot.impFreq = readFloat (values, P::impulseFrequency);
    snapshot.impResonance = readFloat (values, P::impulseResonance);
    snapshot.fmRatio = readFloat (values, P::fmRatio);
    snapshot.fmIndex = readFloat (values, P::fmIndex);
    snapshot.waveshapeDrive = readFloat (values, P::waveshapeDrive);
    snapshot.waveshapeTone = readFloat (values, P::waveshapeTone);
    snapshot.additiveBrightness = readFloat (values, P::additiveBrightness);
    snapshot.additiveInharmonicity = readFloat (values, P::additiveInharmonicity);
    snapshot.airFreq = readFloat (values, P::airFrequency);
    snapshot.airBandwidth = readFloat (values, P::airBandwidth);
    snapshot.clickPitch = readFloat (values, P::clickPitch);
    snapshot.clickSweep = readFloat (values, P::clickSweep);
    snapshot.dryWet = readFloat (values, P::dryWet);
    snapshot.outputGain = readFloat (values, P::outputGain);
    snapshot.cycleEnabled = readSwitch (values, P::cycleEnabled);
    snapshot.cycleMode = readIndex (values, P::cycleMode);
    snapshot.cycleHoldIndex = readIndex (values, P::cycleHold);

    // Each motion lane's four parameters are found through laneParameter rather than named one by
    // one, so the loop follows numMotionLanes.
    for (int lane = 0; lane < parameters::numMotionLanes; ++lane)
    {
        using parameters::LaneParameter;
        using parameters::laneParameter;
        auto& target = snapshot.motion[static_cast<size_t> (lane)];
        target.enabled = readSwitch (values, laneParameter (lane, LaneParameter::enabled));
        target.rateIndex = readIndex (values, laneParameter (lane, LaneParameter::rate));
        target.depth = readFloat (values, laneParameter (lane, LaneParameter::depth));
        target.shapeIndex = readIndex (values, laneParameter (lane, LaneParameter::shape));
    }

    snapshot.envSensitivity = readFloat (values, P::envSensitivity);
    snapshot.envAttackMs = readFloat (values, P::envAttack);
    snapshot.envReleaseMs = readFloat (values, P::envRelease);
    snapshot.triggerMode = readIndex (values, P::triggerMode);
    snapshot.triggerSensitivity = readFloat (values, P::triggerSensitivity);
    snapshot.motionSync = readIndex (values, P::motionSync);
    return snapshot;
}

// This returns the default of 120 bpm, marked unavailable, when there is no play head, no
// position, no bpm, or a NaN bpm.
HostTempo readHostTempo (juce::AudioPlayHead* playHead)
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm && ! std::isnan (*bpm))
                return { static_cast<float> (*bpm), true };

    return {};
}

// A position counts only while the host plays and gives both a song position in quarter notes and
// a usable bpm. The bpm is checked but not returned.
parameters::TransportPosition readTransportPosition (juce::AudioPlayHead* playHead)
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition(); position && position->getIsPlaying())
            if (const auto beats = position->getPpqPosition(), bpm = position->getBpm(); beats && bpm && ! std::isnan (*bpm))
                return { true, *beats };

    return {};
}

} // namespace ostrevane::orvenna::plugin

//==============================================================================
namespace plugin = ostrevane::orvenna::plugin;

// The engine starts at 44100 Hz until prepareToPlay gives the real rate. cachedValues reads from
// parameterTree, so parameterTree must be declared before it in the class, as it is.
OrvennaAudioProcessor::OrvennaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (44100.0),
      parameterTree (*this, nullptr, "PARAMETERS", ostrevane::orvenna::parameters::createParameterLayout()),
      cachedValues (plugin::resolveCachedParameterValues (parameterTree))
{
}

const juce::String OrvennaAudioProcessor::getName() const
{
    return "Orvenna";
}

void OrvennaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void OrvennaAudioProcessor::releaseResources()
{
}

void OrvennaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // This is counted before anything else, so HostValueSync's block count covers this block.
    hostValueSync.blockStarted();

    // Output channels without a matching input are cleared so they never carry stale buffer
    // contents. With stereo in and out, no channel is cleared.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    // This is read once, so both sparklines and the engine's gain-change metering follow the same
    // choice for the whole block.
    const bool metersShown = meterViewers.any();
    if (metersShown)
    {
        plugin::computeSparkline (buffer, sparklineScratch);
        plugin::publishSparkline (sparklineScratch, inputSparkline);
    }

    // The snapshot leaves bpm at 120, and it is overwritten here with the host's tempo. That tempo
    // is also 120 when the host gives none.
    auto snapshot = takeParameterSnapshot();
    const auto tempo = plugin::readHostTempo (getPlayHead());
    hostBpm.store (tempo.bpm, std::memory_order_relaxed);
    hostTempoAvailable.store (tempo.available, std::memory_order_relaxed);
    snapshot.bpm = tempo.bpm;
    snapshot.transport = plugin::readTransportPosition (getPlayHead());

    engine.setGainChangeMetered (metersShown);
    engine.process (buffer, snapshot);

    if (metersShown)
    {
        plugin::computeSparkline (buffer, sparklineScratch);
        plugin::publishSparkline (sparklineScratch, outputSparkline);
    }

    // These are published after process, so the editor sees this block's results.
    cycleEngineIndex.store (engine.getCyclePosition(), std::memory_order_relaxed);
    transientActivity.store (engine.getTransientActivity(), std::memory_order_relaxed);
    gainChangeAmount.store (engine.getGainChangeAmount(), std::memory_order_relaxed);
    triggerCount.store (engine.getTriggerCount(), std::memory_order_relaxed);
}

void OrvennaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Bypassed blocks are counted too, so the count rises with every block the host runs.
    hostValueSync.blockStarted();
    AudioProcessor::processBlockBypassed (buffer, midiMessages);
}

ostrevane::orvenna::parameters::ParameterSnapshot OrvennaAudioProcessor::takeParameterSnapshot() const
{
    return plugin::takeParameterSnapshot (cachedValues);
}

double OrvennaAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool OrvennaAudioProcessor::acceptsMidi() const
{
    return false;
}
bool OrvennaAudioProcessor::producesMidi() const
{
    return false;
}
bool OrvennaAudioProcessor::isMidiEffect() const
{
    return false;
}
ostrevane::orvenna::plugin::ComparisonSlots::Slot OrvennaAudioProcessor::getActiveComparisonSlot() const
{
    const juce::ScopedLock lock (comparisonLock);
    return comparison.active();
}

void OrvennaAudioProcessor::switchComparisonSlot()
{
    namespace plugin = ostrevane::orvenna::plugin;
    const juce::ScopedLock lock (comparisonLock);
    // The live settings and preset name are handed to switchTo, which keeps them in the active
    // slot and returns the other slot. The lock keeps a state save on another thread from seeing
    // the slots mid-switch.
    const auto next = comparison.switchTo (plugin::captureSettings (parameterTree, getCurrentPresetName()));
    plugin::applySettings (parameterTree, next);
    setCurrentPresetName (next.presetName);
}

void OrvennaAudioProcessor::copyComparisonSlotToOther()
{
    const juce::ScopedLock lock (comparisonLock);
    // Only the slots change here. The live parameters and preset name stay as they are.
    comparison.copyActiveToOther (ostrevane::orvenna::plugin::captureSettings (parameterTree, getCurrentPresetName()));
}

juce::ValueTree OrvennaAudioProcessor::comparisonState() const
{
    const juce::ScopedLock lock (comparisonLock);
    return comparison.toState();
}

void OrvennaAudioProcessor::takeComparisonFrom (juce::ValueTree& state)
{
    const juce::ScopedLock lock (comparisonLock);
    const auto& type = ostrevane::orvenna::plugin::ComparisonSlots::stateType;
    // Only the first comparison element is read. The loop below runs getChildWithName again after
    // each removal, so duplicates are removed as well.
    comparison.restoreFrom (state.getChildWithName (type));

    // Every such element goes, so a state never carries a stale one into the next save.
    for (auto element = state.getChildWithName (type); element.isValid(); element = state.getChildWithName (type))
        state.removeChild (element, nullptr);
}

bool OrvennaAudioProcessor::hasEditor() const
{
    return true;
}

// Empty bus lists are rejected before the main channel sets are asked for. Only stereo in with
// stereo out passes.
bool OrvennaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host calls this entry point and owns the returned processor.
    return new OrvennaAudioProcessor();
}
