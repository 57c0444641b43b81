#include "dsp/TransientEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ostrevane::orvenna::dsp
{

namespace
{
/** A seed for the bursts that start at `songSample`, every bit of it mixed into every bit of the
    seed (the finalising steps of splitmix64), so that neighbouring samples give unrelated noise. */
std::uint32_t burstSeedAt (std::int64_t songSample) noexcept
{
    auto z = static_cast<std::uint64_t> (songSample) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<std::uint32_t> ((z ^ (z >> 31)) >> 32);
}

/** How much of each lane's depth motion uses for the envelope follower's output: a quarter even in
    silence, all of it for loud input. */
float motionDepthScale (float followerOutput) noexcept
{
    return std::clamp (followerOutput, 0.0f, 1.0f) * 0.75f + 0.25f;
}

bool anyLaneEnabled (const ParameterSnapshot& snapshot) noexcept
{
    return std::any_of (snapshot.motion.begin(), snapshot.motion.end(),
                        [] (const MotionLaneSnapshot& lane) { return lane.enabled; });
}

/** A sample that is not finite counts as silence, and a finite one is limited to +-inputLimit, so
    that no stage's gain can carry it past the range of a float and poison its memory. */
void sanitiseInput (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::isfinite (samples[i])
                         ? std::clamp (samples[i], -TransientEngine::inputLimit, TransientEngine::inputLimit)
                         : 0.0f;
}

bool detectorsInLockstep (const std::vector<TransientShaper>& shapers, int channels) noexcept
{
    for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
        if (! shapers[c].detectsLike (shapers[0]))
            return false;
    return true;
}

/** True when every channel's voice is in the first one's state, to the bit: given the same
    triggers and settings they then play the same layer. */
bool voicesInLockstep (const std::vector<ResynthVoice>& voices, const std::vector<int>& channelEngines, int channels) noexcept
{
    static_assert (std::is_trivially_copyable_v<ResynthVoice>);
    for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
        if (std::memcmp (&voices[c], &voices[0], sizeof (ResynthVoice)) != 0 || channelEngines[c] != channelEngines[0])
            return false;
    return true;
}

/** Puts every channel's voice into the first one's state, to the bit. */
void alignVoices (std::vector<ResynthVoice>& voices, std::vector<int>& channelEngines, int channels) noexcept
{
    for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
    {
        std::memcpy (&voices[c], &voices[0], sizeof (ResynthVoice));
        channelEngines[c] = channelEngines[0];
    }
}

/** A lane's swing applied to each of its fields, each kept in its range. */
template <typename Targets>
void applySwing (float swing, const Targets& targets, const ModulatedParameters& base, ModulatedParameters& modulated) noexcept
{
    for (const auto& target : targets)
        modulated.*target.field =
            std::clamp (base.*target.field + swing * (target.maximum - target.minimum), target.minimum, target.maximum);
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
        mixers.emplace_back (sampleRate);
        channelEngines.push_back (static_cast<int> (ResynthEngine::Noise));
    }

    alignVoices (voices, channelEngines, numChannels);
    detections.assign (count, ChunkDetection {});
    gainChanges.assign (count, GainChangeTracker {});
    scratch.allocate();

    for (auto& lfo : lfos)
        lfo.prepare (sampleRate);

    envelopeFollower.prepare (sampleRate);
    hitTrigger.prepare (sampleRate, numChannels);
}

void TransientEngine::process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot) noexcept
{
    const int channels =
        std::min ({ buffer.getNumChannels(), static_cast<int> (shapers.size()), static_cast<int> (bodies.size()),
                    static_cast<int> (voices.size()), static_cast<int> (mixers.size()), static_cast<int> (channelEngines.size()),
                    static_cast<int> (detections.size()), static_cast<int> (gainChanges.size()) });
    const int numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1 || ! scratch.isAllocated())
        return;

    const BlockSettings settings { channels,
                                   wrapEngineIndex (snapshot.engineIndex),
                                   snapshot.cycleEnabled,
                                   anyLaneEnabled (snapshot),
                                   snapshot.cycleMode,
                                   snapshot.cycleHoldIndex,
                                   snapshot.triggerMode == static_cast<int> (TriggerMode::oncePerHit),
                                   ModulatedParameters::fromSnapshot (snapshot) };

    if (settings.oncePerHit)
        hitTrigger.setSensitivity (snapshot.triggerSensitivity);

    if (settings.motionActive)
        pushMotionSettings (snapshot);
    else
        motionTick = 0;
    placeMotionOnSong (snapshot);
    if (settings.motionActive && songClock.tookHostPosition() && motionTick != 0)
        holdValuesOfTheSongsLastPush (settings.base);

    pushBaseValues (channels, snapshot, settings.selectedEngine, valuesAtBlockStart (snapshot, settings.base));

    float blockActivity = 0.0f;
    std::fill (gainChanges.begin(), gainChanges.begin() + channels, GainChangeTracker {});

    // Every channel's detector sees the same input. While their memories agree (always, unless a
    // block came with fewer channels), one detector runs for all and the others catch up at the end.
    const bool lockstep = detectorsInLockstep (shapers, channels);

    blockTriggerLog = numSamples <= triggerLogCapacity ? triggerLog : nullptr;

    float* const* data = buffer.getArrayOfWritePointers();
    for (int offset = 0; offset < numSamples; offset += chunkSize)
        processChunk (data, offset, std::min (chunkSize, numSamples - offset), settings, lockstep, blockActivity);

    if (lockstep)
        for (size_t c = 1; c < static_cast<size_t> (channels); ++c)
            shapers[c].copyDetectorFrom (shapers[0]);

    songClock.endBlock (numSamples);
    updateMeters (blockActivity, largestGainChange (gainChanges, channels));
}

/** The work of a run of samples, in an order that no stage can tell from sample by sample: what
    all channels share first (detection, the cycler, motion), then each channel's stages. */
void TransientEngine::processChunk (float* const* data, int offset, int length, const BlockSettings& settings, bool lockstep,
                                    float& blockActivity) noexcept
{
    auto& shared = *scratch;
    const int channels = settings.channels;

    for (int c = 0; c < channels; ++c)
        sanitiseInput (data[c] + offset, length);

    std::fill (shared.peak.begin(), shared.peak.begin() + length, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = data[c] + offset;
        for (int i = 0; i < length; ++i)
            shared.peak[static_cast<size_t> (i)] = std::max (shared.peak[static_cast<size_t> (i)], std::abs (x[i]));
    }

    detectChunk (data, offset, length, lockstep ? 1 : channels, settings, blockActivity);
    cycleChunk (length, settings);
    logTriggers (offset, length);

    if (settings.motionActive)
        runMotionChunk (data, offset, length, settings);
    else
        std::fill (shared.push.begin(), shared.push.begin() + length, false);

    // While the channels' voices agree (always, unless a block came with fewer channels), the first
    // one plays the layer for all of them and the others take its state at the end.
    const bool sharedLayer = lockstep && voicesInLockstep (voices, channelEngines, channels);
    for (int c = 0; c < channels; ++c)
    {
        const auto& detection = detections[lockstep ? 0u : static_cast<size_t> (c)];
        const bool* triggers = settings.oncePerHit ? shared.hits.data() : detection.transient.data();
        processChannelChunk (c, data[c] + offset, offset, length, settings, detection, triggers, lockstep, sharedLayer);
    }
    if (sharedLayer)
        alignVoices (voices, channelEngines, channels);
}

/** The shapers' detectors always run (their amounts drive the gains); in "Once Per Hit" the hit
    trigger decides where the layer, the damping and the cycler start instead of their flags. */
void TransientEngine::detectChunk (float* const* data, int offset, int length, int detectors, const BlockSettings& settings,
                                   float& blockActivity) noexcept
{
    auto& shared = *scratch;
    TransientShaper::NothingAlongside nothing;
    const auto detect = [&] (size_t d, auto& alongside)
    {
        auto& detection = detections[d];
        const float largest = shapers[d].detect (shared.peak.data(), length, detection.transientAmount.data(),
                                                 detection.sustainAmount.data(), detection.transient.data(), alongside);
        blockActivity = std::max (blockActivity, largest);
    };

    if (settings.oncePerHit)
    {
        // The hit trigger's decisions step in the first detector's loop: both wait on their
        // followers' previous sample, and side by side the two waits overlap.
        hitTrigger.listen (data, settings.channels, offset, length, shared.hitMagnitudes.data());
        auto decisions = hitTrigger.decisionsFor (shared.hitMagnitudes.data(), shared.hits.data());
        detect (0, decisions);
        hitTrigger.keep (decisions);
        for (size_t d = 1; d < static_cast<size_t> (detectors); ++d)
            detect (d, nothing);
        shared.transientSeen = shared.hits.data();
        return;
    }

    for (size_t d = 0; d < static_cast<size_t> (detectors); ++d)
        detect (d, nothing);

    if (detectors == 1)
    {
        shared.transientSeen = detections[0].transient.data();
        return;
    }

    shared.anyTransient = detections[0].transient;
    for (size_t d = 1; d < static_cast<size_t> (detectors); ++d)
        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
            shared.anyTransient[i] = shared.anyTransient[i] || detections[d].transient[i];
    shared.transientSeen = shared.anyTransient.data();
}

/** The engine each transient sample plays: the cycler's position at the start of that sample. */
void TransientEngine::cycleChunk (int length, const BlockSettings& settings) noexcept
{
    auto& shared = *scratch;
    const auto count = static_cast<size_t> (length);
    const bool* seen = shared.transientSeen;
    for (size_t i = dspmath::nextSetFlag (seen, seen, 0, count); i < count; i = dspmath::nextSetFlag (seen, seen, i + 1, count))
    {
        ++triggerCount;
        shared.triggerEngine[i] = settings.cycling ? wrapEngineIndex (cycler.position) : settings.selectedEngine;
        if (settings.cycling)
            cycler.advance (settings.cycleMode, settings.cycleHoldIndex);
    }
}

void TransientEngine::logTriggers (int offset, int length) noexcept
{
    if (blockTriggerLog == nullptr)
        return;

    const auto& shared = *scratch;
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
        blockTriggerLog[static_cast<size_t> (offset) + i] =
            shared.transientSeen[i] ? static_cast<std::int8_t> (shared.triggerEngine[i]) : noTrigger;
}

/** Steps motion through the chunk. The modulated values are worked out only where a stage reads
    them: at pushes, and at transients that hand a cycled engine its parameters; in between, the
    oscillators just step. */
void TransientEngine::runMotionChunk (float* const* data, int offset, int length, const BlockSettings& settings) noexcept
{
    auto& shared = *scratch;
    const auto count = static_cast<size_t> (length);
    const float channelCount = static_cast<float> (settings.channels);

    // The follower hears the signed mean of the channels, before any processing of the sample
    // (summed from 0 channel by channel, so that whole runs add at once).
    float* mean = shared.motionAmount.data();
    std::fill (mean, mean + count, 0.0f);
    for (int c = 0; c < settings.channels; ++c)
    {
        const float* channel = data[c] + offset;
        for (size_t i = 0; i < count; ++i)
            mean[i] += channel[i];
    }
    for (size_t i = 0; i < count; ++i)
        mean[i] /= channelCount;
    envelopeFollower.follow (mean, mean, length);

    const bool* push = shared.push.data();
    std::fill (shared.push.begin(), shared.push.begin() + length, false);
    const auto interval = static_cast<size_t> (motionPushInterval);
    for (size_t i = (interval - static_cast<size_t> (motionTick)) % interval; i < count; i += interval)
        shared.push[i] = true;

    const bool* cycled = settings.cycling ? shared.transientSeen : push;
    int stepped = 0; // samples of the chunk the oscillators have passed
    for (size_t i = dspmath::nextSetFlag (push, cycled, 0, count); i < count;
         i = dspmath::nextSetFlag (push, cycled, i + 1, count))
    {
        const bool pushing = push[i];
        MotionLfo::skipAll (lfos, static_cast<int> (i) - stepped);
        stepped = static_cast<int> (i) + 1;

        const float amount = motionDepthScale (envelopeFollower.outputFor (shared.motionAmount[i]));
        readMotion (pushing, amount, settings.base);
        shared.values[i] = modulated;
    }

    MotionLfo::skipAll (lfos, length - stepped);
    motionTick = (motionTick + length) % motionPushInterval;
}

/** One channel through the chunk, in runs between the samples at which something happens to its
    stages (a push of modulated values or a transient); within a run each stage does all its samples. */
void TransientEngine::processChannelChunk (int channel, float* samples, int offset, int length, const BlockSettings& settings,
                                           const ChunkDetection& detection, const bool* triggers, bool lockstep,
                                           bool sharedLayer) noexcept
{
    auto& shared = *scratch;
    const auto c = static_cast<size_t> (channel);
    auto& shaper = shapers[c];
    auto& body = bodies[c];
    auto& voice = voices[c];
    const bool ownVoice = channel == 0 || ! sharedLayer;

    // A run starts at every push and every transient; channels in lockstep share their runs.
    if (channel == 0 || ! lockstep)
        findRuns (triggers, length);

    for (size_t run = 0; run < static_cast<size_t> (shared.numRuns); ++run)
    {
        const int start = shared.runStarts[run];
        const int end = shared.runStarts[run + 1];
        const auto first = static_cast<size_t> (start);
        const int count = end - start;
        float* wet = shared.wet.data() + start;

        if (shared.push[first])
            pushModulatedValues (channel, shared.values[first], ownVoice);

        if (shaper.isTransparent())
            std::copy (samples + start, samples + end, wet); // and no gain change to measure
        else
        {
            shaper.shape (samples + start, detection.transientAmount.data() + start, detection.sustainAmount.data() + start, wet,
                          count);
            if (gainChangeMetered)
                gainChanges[c].add (samples + start, wet, count, offset + start);
        }

        if (triggers[first])
        {
            if (settings.cycling && ownVoice)
            {
                const int engine = shared.triggerEngine[first];
                voice.setEngine (engine);
                channelEngines[c] = engine;
                if (settings.motionActive)
                    voice.applyEngineParameters (engine, shared.values[first]);
            }

            body.retrigger();
            if (ownVoice)
            {
                // On the song, a burst's noise depends on where in the song it starts, so a hit
                // sounds the same however playback got there (a loop, a bounce from bar 3).
                if (songClock.isFollowing())
                    voice.seedBursts (burstSeedAt (songClock.sampleIndex() + offset + start));
                voice.trigger();
            }
        }

        // The first channel computes each run's damping coefficients; the others take them when
        // their damping clocks agree with it.
        DampingRun unshared;
        auto& dampingRun = lockstep ? shared.dampingRuns[first] : unshared;
        if (channel == 0)
            dampingRun = {};
        body.process (wet, count, shared.dampingCoefficients.data() + start, dampingRun);
        if (! sharedLayer)
            voice.addTo (wet, count);
        else
            addSharedLayer (channel, wet, start, count);
        mixers[c].process (samples + start, wet, samples + start, count);
    }
}

/** The first channel's voice plays the run into the shared layer, which every channel adds. Its
    samples start as -0, to which a voice's sample adds exactly (and a silent voice's +0 gives
    +0), so each channel gets what its own voice would have added. */
void TransientEngine::addSharedLayer (int channel, float* wet, int start, int count) noexcept
{
    float* layer = (*scratch).layer.data() + start;
    if (channel == 0)
    {
        std::fill (layer, layer + count, -0.0f);
        voices[0].addTo (layer, count);
    }
    for (int i = 0; i < count; ++i)
        wet[i] += layer[i];
}

void TransientEngine::findRuns (const bool* triggers, int length) noexcept
{
    auto& shared = *scratch;
    const auto count = static_cast<size_t> (length);
    int numRuns = 0;
    for (size_t i = 0; i < count; i = dspmath::nextSetFlag (shared.push.data(), triggers, i + 1, count))
        shared.runStarts[static_cast<size_t> (numRuns++)] = static_cast<int> (i);
    shared.runStarts[static_cast<size_t> (numRuns)] = length;
    shared.numRuns = numRuns;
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

/** With "Song" sync while the transport plays, every lane takes the phase the song position gives
    it and the pushes of modulated values keep their places in the song; otherwise the lanes run free. */
void TransientEngine::placeMotionOnSong (const ParameterSnapshot& snapshot) noexcept
{
    const bool songSync = snapshot.motionSync == static_cast<int> (MotionSync::song);
    if (! songClock.startBlock (songSync ? snapshot.transport : parameters::TransportPosition {}, snapshot.bpm, sampleRate))
    {
        for (auto& lfo : lfos)
            lfo.runFree();
        return;
    }

    for (auto& lfo : lfos)
        lfo.followSong (songClock.getTime());
    motionTick = static_cast<int> ((songClock.sampleIndex() % motionPushInterval + motionPushInterval) % motionPushInterval);
}

/** At the start of playback or after a jump, the stages hold what motion pushed at the song's last
    push before the block, as if playback had come there without a jump (the pushes keep their
    places in the song, so that push may lie up to 31 samples back). */
void TransientEngine::holdValuesOfTheSongsLastPush (const ModulatedParameters& base) noexcept
{
    auto lastPush = songClock.getTime();
    lastPush.samplesSinceAnchor -= motionTick;
    for (auto& lfo : lfos)
        lfo.followSong (lastPush);
    readMotion (true, motionDepthScale (envelopeFollower.output()), base);
    for (auto& lfo : lfos)
        lfo.followSong (songClock.getTime());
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

void TransientEngine::pushModulatedValues (int channel, const ModulatedParameters& values, bool ownVoice) noexcept
{
    const auto c = static_cast<size_t> (channel);
    shapers[c].setAttackDb (values.attack);
    shapers[c].setSustainDb (values.sustain);

    bodies[c].setGain (values.bodyGain);
    bodies[c].setTilt (values.bodyTilt);
    bodies[c].setDamping (values.bodyDamping);

    if (! ownVoice)
        return; // the shared layer's voice takes them

    voices[c].setLevel (values.synthLevel);
    voices[c].setDecay (values.synthDecay);
    voices[c].applyEngineParameters (channelEngines[c], values);
}

/** The values the stages take at a block start. A field whose lane is off takes its new base value
    at once; a field whose lane is on keeps what motion last gave it, until the next push works from
    the new base. So the stages hear the same values at every sample wherever the host's blocks
    start. */
ModulatedParameters TransientEngine::valuesAtBlockStart (const ParameterSnapshot& snapshot,
                                                         const ModulatedParameters& base) noexcept
{
    auto values = base;
    for (size_t lane = 0; lane < singleFieldLaneTargets.size(); ++lane)
    {
        auto field = singleFieldLaneTargets[lane].field;
        if (snapshot.motion[lane].enabled)
            values.*field = modulated.*field;
        else
            modulated.*field = base.*field;
    }

    const auto takeLane = [&] (size_t lane, const auto& targets)
    {
        if (! snapshot.motion[lane].enabled)
            applySwing (0.0f, targets, base, modulated);
        else
            for (const auto& target : targets)
                values.*target.field = modulated.*target.field;
    };
    takeLane (7, firstEngineParameters);
    takeLane (8, secondEngineParameters);
    return values;
}

/** The modulated values at one sample, each oscillator stepping past it: lanes 0 to 6 are read
    only when the values are pushed, lanes 7 and 8 whenever this is called. */
void TransientEngine::readMotion (bool pushing, float amount, const ModulatedParameters& base) noexcept
{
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
        applySwing (lfos[7].offset (amount), firstEngineParameters, base, modulated);
    if (lfos[8].isEnabled())
        applySwing (lfos[8].offset (amount), secondEngineParameters, base, modulated);
}

void TransientEngine::updateMeters (float blockActivity, float blockGainChange) noexcept
{
    if (blockActivity > transientActivity)
        transientActivity = blockActivity;
    else
        transientActivity = 0.95f * transientActivity + 0.05f * blockActivity;

    gainChangeAmount = 0.1f * blockGainChange + 0.9f * gainChangeAmount;
}

} // namespace ostrevane::orvenna::dsp
