#include "plugin/PluginProcessor.h"

#include "parameters/ParameterFactory.h"

#include <cmath>

namespace params = ostrevane::orvenna::parameters;

namespace
{
float readFloat (const std::atomic<float>* value, float ifNull)
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : ifNull;
}

// Choice indices: rounded to nearest, halves away from zero.
int readIndex (const std::atomic<float>* value, int ifNull)
{
    return value != nullptr ? static_cast<int> (std::round (value->load (std::memory_order_relaxed))) : ifNull;
}

bool readSwitch (const std::atomic<float>* value)
{
    return value != nullptr && value->load (std::memory_order_relaxed) >= 0.5f;
}
} // namespace

CachedParameterValues resolveCachedParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    const auto find = [&tree] (const juce::String& id) { return tree.getRawParameterValue (id); };

    CachedParameterValues values;
    values.attack = find ("attack");
    values.sustain = find ("sustain");
    values.bodyGain = find ("body_gain");
    values.bodyTilt = find ("body_tilt");
    values.bodyDamping = find ("body_damp");
    values.engine = find ("syn_engine");
    values.cycleEnabled = find ("eng_cycle_en");
    values.cycleMode = find ("eng_cycle_mode");
    values.cycleHold = find ("eng_cycle_hold");
    values.synthLevel = find ("syn_level");
    values.synthDecay = find ("syn_decay");
    values.noiseDuration = find ("syn_noise_dur");
    values.impulseFrequency = find ("syn_imp_freq");
    values.impulseResonance = find ("syn_imp_res");
    values.fmRatio = find ("syn_fm_ratio");
    values.fmIndex = find ("syn_fm_index");
    values.waveshapeDrive = find ("syn_ws_drive");
    values.waveshapeTone = find ("syn_ws_tone");
    values.additiveBrightness = find ("syn_add_bright");
    values.additiveInharmonicity = find ("syn_add_inharm");
    values.airFrequency = find ("syn_air_freq");
    values.airBandwidth = find ("syn_air_bw");
    values.clickPitch = find ("syn_click_pitch");
    values.clickSweep = find ("syn_click_sweep");
    values.dryWet = find ("dry_wet");
    values.outputGain = find ("output_gain");

    for (size_t lane = 0; lane < params::motionLanes.size(); ++lane)
    {
        const juce::String laneId { params::motionLanes[lane].id };
        values.lanes[lane].enabled = find (laneId + params::laneEnabledSuffix);
        values.lanes[lane].rate = find (laneId + params::laneRateSuffix);
        values.lanes[lane].depth = find (laneId + params::laneDepthSuffix);
        values.lanes[lane].shape = find (laneId + params::laneShapeSuffix);
    }

    values.envSensitivity = find ("env_sens");
    values.envAttack = find ("env_attack");
    values.envRelease = find ("env_release");
    return values;
}

ParameterSnapshot takeParameterSnapshot (const CachedParameterValues& values)
{
    ParameterSnapshot snapshot;
    snapshot.attack = readFloat (values.attack, 0.0f);
    snapshot.sustain = readFloat (values.sustain, 0.0f);
    snapshot.bodyGain = readFloat (values.bodyGain, 1.0f);
    snapshot.bodyTilt = readFloat (values.bodyTilt, 0.0f);
    snapshot.bodyDamping = readFloat (values.bodyDamping, 0.0f);
    snapshot.synthLevel = readFloat (values.synthLevel, 0.0f);
    snapshot.synthDecay = readFloat (values.synthDecay, 0.5f);
    snapshot.engineIndex = readIndex (values.engine, 0);
    snapshot.noiseDurationMs = readFloat (values.noiseDuration, 50.0f);
    snapshot.impFreq = readFloat (values.impulseFrequency, 1000.0f);
    snapshot.impResonance = readFloat (values.impulseResonance, 0.7f);
    snapshot.fmRatio = readFloat (values.fmRatio, 2.0f);
    snapshot.fmIndex = readFloat (values.fmIndex, 3.0f);
    snapshot.waveshapeDrive = readFloat (values.waveshapeDrive, 4.0f);
    snapshot.waveshapeTone = readFloat (values.waveshapeTone, 0.5f);
    snapshot.additiveBrightness = readFloat (values.additiveBrightness, 0.5f);
    snapshot.additiveInharmonicity = readFloat (values.additiveInharmonicity, 0.0f);
    snapshot.airFreq = readFloat (values.airFrequency, 2000.0f);
    snapshot.airBandwidth = readFloat (values.airBandwidth, 0.5f);
    snapshot.clickPitch = readFloat (values.clickPitch, 150.0f);
    snapshot.clickSweep = readFloat (values.clickSweep, 0.5f);
    snapshot.dryWet = readFloat (values.dryWet, 1.0f);
    snapshot.outputGain = readFloat (values.outputGain, 1.0f);
    snapshot.cycleEnabled = readSwitch (values.cycleEnabled);
    snapshot.cycleMode = readIndex (values.cycleMode, 0);
    snapshot.cycleHoldIndex = readIndex (values.cycleHold, 0);

    for (size_t lane = 0; lane < snapshot.motion.size(); ++lane)
    {
        const auto& source = values.lanes[lane];
        auto& target = snapshot.motion[lane];
        target.enabled = readSwitch (source.enabled);
        target.rateIndex = readIndex (source.rate, 5);
        target.depth = readFloat (source.depth, 0.5f);
        target.shapeIndex = readIndex (source.shape, 0);
    }

    snapshot.envSensitivity = readFloat (values.envSensitivity, 0.5f);
    snapshot.envAttackMs = readFloat (values.envAttack, 10.0f);
    snapshot.envReleaseMs = readFloat (values.envRelease, 100.0f);
    return snapshot;
}

HostTempo readHostTempo (juce::AudioPlayHead* playHead)
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm && ! std::isnan (*bpm))
                return { static_cast<float> (*bpm), true };

    return {};
}

//==============================================================================
OrvennaAudioProcessor::OrvennaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (44100.0),
      parameterTree (*this, nullptr, "PARAMETERS", params::createParameterLayout()),
      cachedValues (resolveCachedParameterValues (parameterTree))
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

void OrvennaAudioProcessor::releaseResources() {}

void OrvennaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    computeSparkline (buffer, sparklineScratch);
    publishSparkline (sparklineScratch, inputSparkline);

    auto snapshot = takeParameterSnapshot();
    const auto tempo = readHostTempo (getPlayHead());
    hostBpm.store (tempo.bpm, std::memory_order_relaxed);
    hostTempoAvailable.store (tempo.available, std::memory_order_relaxed);
    snapshot.bpm = tempo.bpm;

    engine.process (buffer, snapshot);

    computeSparkline (buffer, sparklineScratch);
    publishSparkline (sparklineScratch, outputSparkline);

    cycleEngineIndex.store (engine.getCyclePosition(), std::memory_order_relaxed);
    transientActivity.store (engine.getTransientActivity(), std::memory_order_relaxed);
    gainChangeAmount.store (engine.getGainChangeAmount(), std::memory_order_relaxed);
}

ParameterSnapshot OrvennaAudioProcessor::takeParameterSnapshot() const
{
    return ::takeParameterSnapshot (cachedValues);
}

double OrvennaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvennaAudioProcessor::acceptsMidi() const { return false; }
bool OrvennaAudioProcessor::producesMidi() const { return false; }
bool OrvennaAudioProcessor::isMidiEffect() const { return false; }
bool OrvennaAudioProcessor::hasEditor() const { return true; }

bool OrvennaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvennaAudioProcessor();
}
