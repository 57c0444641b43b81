#include "dsp/TransientEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
bool anyLaneEnabled (const ParameterSnapshot& snapshot) noexcept
{
    return std::any_of (snapshot.motion.begin(), snapshot.motion.end(),
                        [] (const MotionLaneSnapshot& lane) { return lane.enabled; });
}

/** The largest gain change of the shapers in a block, in units of 12 dB clamped to -1..1; the first
    sample that reaches it keeps its sign. Quiet input samples say nothing about the gain and count
    as 0. The size of a change grows with max(ratio, 1 / ratio), so the logarithm is only taken for
    samples that may beat the largest change so far. */
struct GainChangeTracker
{
    float largest = 0.0f;
    float largestDeviation = 1.0f;

    void add (float x, float y) noexcept
    {
        const float magnitude = std::abs (x);
        const float shaped = std::abs (y);
        if (magnitude <= 0.0001f || shaped == magnitude)
            return;

        const float ratio = std::max (shaped / magnitude, 0.001f);
        const float deviation = ratio >= 1.0f ? ratio : 1.0f / ratio;
        if (deviation <= largestDeviation)
            return;

        largestDeviation = deviation;
        const float change = std::clamp (20.0f * std::log10 (ratio) / 12.0f, -1.0f, 1.0f);
        if (std::abs (change) > std::abs (largest))
            largest = change;
    }
};

bool detectorsInLockstep (const std::vector<TransientShaper>& shapers, int channels) noexcept
{
    for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
        if (! shapers[c].detectsLike (shapers[0]))
            return false;
    return true;
}

/** A lane's swing applied to each of its fields, each kept in its range. */
template <typename Targets>
void applySwing (float swing, const Targets& targets, const ModulatedParameters& base, ModulatedParameters& modulated) noexcept
{
    for (const auto& target : targets)
        modulated.*target.field = std::clamp (base.*target.field + swing * (target.maximum - target.minimum),
                                              target.minimum, target.maximum);
}
} // namespace

TransientEngine::TransientEngine (double rate) : sampleRate (dspmath::validSampleRate (rate))
{
}

void TransientEngine::prepare (double rate, int maximumBlock, int channelCount)
{
    sampleRate = dspmath::validSampleRate (rate);
    maximumBlockSize = std::max (maximumBlock, 0);
    numChannels = std::max (channelCount, 0);

    shapers.clear();
    bodies.clear();
    voices.clear();
    mixers.clear();
    channelEngines.clear();

    const auto count = static_cast<size_t> (numChannels);
    shapers.reserve (count);
    bodies.reserve (count);
    voices.reserve (count);
    mixers.reserve (count);
    channelEngines.reserve (count);

    for (size_t channel = 0; channel < count; ++channel)
    {
        shapers.emplace_back (sampleRate);
        bodies.emplace_back (sampleRate);
        voices.emplace_back (sampleRate);
        mixers.emplace_back();
        channelEngines.push_back (static_cast<int> (ResynthEngine::Noise));
    }

    for (auto& lfo : lfos)
        lfo.prepare (sampleRate);

    envelopeFollower.prepare (sampleRate);
}

void TransientEngine::process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot) noexcept
{
    const int channels = std::min ({ buffer.getNumChannels(),
                                     static_cast<int> (shapers.size()),
                                     static_cast<int> (bodies.size()),
                                     static_cast<int> (voices.size()),
                                     static_cast<int> (mixers.size()),
                                     static_cast<int> (channelEngines.size()) });
    const int numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1)
        return;

    float* const* data = buffer.getArrayOfWritePointers();
    const int selectedEngine = wrapEngineIndex (snapshot.engineIndex);
    const bool cycling = snapshot.cycleEnabled;
    const bool motionActive = anyLaneEnabled (snapshot);

    if (motionActive)
        pushMotionSettings (snapshot);
    else
        motionTick = 0;

    const auto base = ModulatedParameters::fromSnapshot (snapshot);
    pushBaseValues (channels, snapshot, selectedEngine, base);

    auto modulated = base;
    if (motionActive)
    {
        applySwing (0.0f, synthParamALaneTargets, base, modulated);
        applySwing (0.0f, synthParamBLaneTargets, base, modulated);
    }
    float blockActivity = 0.0f;
    GainChangeTracker blockGainChange;

    // Every channel's detector sees the same input. While their memories agree (always, unless a
    // block came with fewer channels), one detector runs for all and the others catch up at the end.
    const bool lockstep = detectorsInLockstep (shapers, channels);
    std::int8_t* const log = numSamples <= triggerLogCapacity ? triggerLog : nullptr;

    for (int n = 0; n < numSamples; ++n)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, std::abs (data[c][n]));

        const int triggerEngine = cycling ? wrapEngineIndex (cycler.position) : selectedEngine;
        const bool applyNow = motionActive && motionTick == 0;

        if (motionActive)
            runMotionStep (data, channels, n, applyNow, base, modulated);

        bool transientSeen = false;

        if (lockstep)
            shapers[0].detect (peak);

        for (int c = 0; c < channels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            auto& shaper = shapers[ch];
            auto& body = bodies[ch];
            auto& voice = voices[ch];
            const float x = data[c][n];

            if (applyNow)
                pushModulatedValues (c, modulated);

            if (! lockstep)
                shaper.detect (peak);

            const auto& detector = lockstep ? shapers[0] : shaper;
            const float y = shaper.shape (x, detector);
            blockActivity = std::max (blockActivity, detector.activity());
            blockGainChange.add (x, y);

            if (detector.isTransient())
            {
                if (cycling)
                {
                    voice.setEngine (triggerEngine);
                    channelEngines[ch] = triggerEngine;
                    if (motionActive)
                        voice.applyEngineParameters (triggerEngine, modulated);
                }

                body.retrigger();
                voice.trigger();
                transientSeen = true;
            }

            const float b = body.process (y);
            const float s = voice.process();
            data[c][n] = mixers[ch].process (x, b + s);
        }

        if (cycling && transientSeen)
            cycler.advance (snapshot.cycleMode, snapshot.cycleHoldIndex);

        if (log != nullptr)
            log[n] = transientSeen ? static_cast<std::int8_t> (triggerEngine) : noTrigger;

        if (motionActive)
            motionTick = (motionTick + 1) % motionPushInterval;
    }

    if (lockstep)
        for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
            shapers[c].copyDetectorFrom (shapers[0]);

    updateMeters (blockActivity, blockGainChange.largest);
}

void TransientEngine::pushMotionSettings (const ParameterSnapshot& snapshot) noexcept
{
    envelopeFollower.setSensitivity (snapshot.envSensitivity);
    envelopeFollower.setAttack (snapshot.envAttackMs);
    envelopeFollower.setRelease (snapshot.envReleaseMs);

    for (size_t lane = 0; lane < lfos.size(); ++lane)
    {
        const auto& settings = snapshot.motion[lane];
        auto& lfo = lfos[lane];
        lfo.setEnabled (settings.enabled);
        lfo.setDepth (settings.depth);
        lfo.setShape (settings.shapeIndex);
        lfo.setRate (settings.rateIndex);
        lfo.setBpm (snapshot.bpm);
    }
}

void TransientEngine::pushBaseValues (int channels, const ParameterSnapshot& snapshot, int selectedEngine,
                                      const ModulatedParameters& base) noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (channels); ++c)
    {
        shapers[c].setAttackDb (base.attack);
        shapers[c].setSustainDb (base.sustain);

        bodies[c].setGain (base.bodyGain);
        bodies[c].setTilt (base.bodyTilt);
        bodies[c].setDamping (base.bodyDamping);

        auto& voice = voices[c];
        if (! snapshot.cycleEnabled)
        {
            voice.setEngine (selectedEngine);
            channelEngines[c] = selectedEngine;
        }
        voice.setLevel (base.synthLevel);
        voice.setDecay (base.synthDecay);
        voice.setAllEngineParameters (base);

        mixers[c].setDryWet (snapshot.dryWet);
        mixers[c].setOutputGain (snapshot.outputGain);
    }
}

void TransientEngine::pushModulatedValues (int channel, const ModulatedParameters& values) noexcept
{
    const auto c = static_cast<size_t> (channel);
    shapers[c].setAttackDb (values.attack);
    shapers[c].setSustainDb (values.sustain);

    bodies[c].setGain (values.bodyGain);
    bodies[c].setTilt (values.bodyTilt);
    bodies[c].setDamping (values.bodyDamping);

    voices[c].setLevel (values.synthLevel);
    voices[c].setDecay (values.synthDecay);
    voices[c].applyEngineParameters (channelEngines[c], values);
}

void TransientEngine::runMotionStep (const float* const* channelData, int channels, int sample, bool pushing,
                                     const ModulatedParameters& base, ModulatedParameters& modulated) noexcept
{
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
        sum += channelData[c][sample];

    const float mono = sum / static_cast<float> (channels);
    const float amount = std::clamp (envelopeFollower.process (mono), 0.0f, 1.0f) * 0.75f + 0.25f;

    // Lanes 0 to 6 are read only when the values are pushed; in between their oscillators just step.
    for (size_t lane = 0; lane < singleFieldLaneTargets.size(); ++lane)
    {
        const auto& target = singleFieldLaneTargets[lane];
        if (pushing)
            modulated.*target.field = lfos[lane].modulate (base.*target.field, target.minimum, target.maximum, amount);
        else
            lfos[lane].skip();
    }

    // A disabled lane's swing is 0, which leaves its fields as the block start set them.
    if (lfos[7].isEnabled())
        applySwing (lfos[7].offset (amount), synthParamALaneTargets, base, modulated);
    if (lfos[8].isEnabled())
        applySwing (lfos[8].offset (amount), synthParamBLaneTargets, base, modulated);
}

void TransientEngine::updateMeters (float blockActivity, float blockGainChange) noexcept
{
    if (blockActivity > transientActivity)
        transientActivity = blockActivity;
    else
        transientActivity = 0.95f * transientActivity + 0.05f * blockActivity;

    gainChangeAmount = 0.1f * blockGainChange + 0.9f * gainChangeAmount;
}
