#pragma once

#include "dsp/BodyRefiner.h"
#include "dsp/EngineCycler.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/GainChangeMeter.h"
#include "dsp/HitTrigger.h"
#include "dsp/ModulatedParameters.h"
#include "dsp/MotionLfo.h"
#include "dsp/OutputMixer.h"
#include "dsp/ResynthVoice.h"
#include "dsp/SongClock.h"
#include "dsp/TransientShaper.h"
#include "parameters/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace ostrevane::orvenna::dsp
{

/** The per-sample signal path: linked transient detection, shaping, body, the synthesized layer,
    engine cycling, motion and the output stage, for every channel the engine was prepared for. */
class TransientEngine
{
public:
    static constexpr int numMotionLanes = 9;
    /** Modulated values reach the stages once every this many samples. */
    static constexpr int motionPushInterval = 32;
    static_assert (numMotionLanes == std::tuple_size<decltype (ParameterSnapshot::motion)>::value);
    static_assert (singleFieldLaneTargets.size() + 2 == numMotionLanes);

    explicit TransientEngine (double sampleRate = 44100.0);

    /** Rebuilds every channel's stages for the rate and channel count. All audio memory is
        allocated here; cycler, motion phases, follower envelope and meters carry on. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Processes the buffer in place. Channels beyond the prepared ones are left untouched.

        A sample that is not finite (NaN or an infinity) is taken as 0 by every stage and is
        replaced by 0 in the buffer before anything reads it: it cannot stay in any filter, follower
        or meter, and the output is exactly what a 0 in its place would give. A finite sample beyond
        +-inputLimit is taken at the limit in the same way. */
    void process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot) noexcept;

    /** What fires the layer, the damping retrigger and the cycler: the index of the Trigger choice. */
    enum class TriggerMode : int
    {
        everySample = 0, // every transient sample of the shaper's detector
        oncePerHit = 1   // the hit trigger, once per hit
    };

    int getCyclePosition() const noexcept { return cycler.position; }
    /** Triggers fired since construction, wrapping: each sample at which the layer was started. */
    std::uint32_t getTriggerCount() const noexcept { return triggerCount; }
    float getTransientActivity() const noexcept { return transientActivity; }
    float getGainChangeAmount() const noexcept { return gainChangeAmount; }
    /** Whether process() measures the shapers' gain change for getGainChangeAmount() (it does unless
        told otherwise; unmeasured blocks count as no change). It is only ever shown. */
    void setGainChangeMetered (bool metered) noexcept { gainChangeMetered = metered; }

    const EngineCycler& getCycler() const noexcept { return cycler; }
    int getMotionTick() const noexcept { return motionTick; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** For offline tools (the plug-in never sets it): while a log is set, process() writes for every
        sample of a block the engine a transient triggered there, or noTrigger. A block longer than
        the log's capacity is not logged. Pass null to stop logging. */
    static constexpr std::int8_t noTrigger = -1;

    /** Input beyond +-1e6 (+120 dBFS) is taken at this limit: with every gain of the signal path at
        its maximum, the stages' values then stay far inside the range of a float. */
    static constexpr float inputLimit = 1.0e6f;
    void setTriggerLog (std::int8_t* engineAtSample, int capacity) noexcept
    {
        triggerLog = engineAtSample;
        triggerLogCapacity = engineAtSample != nullptr ? capacity : 0;
    }

    /** A block is worked through in runs of at most this many samples: first the work shared by all
        channels for the run, then each channel's stages over the whole run. */
    static constexpr int chunkSize = 256;

private:
    /** What stays the same for a whole block. */
    struct BlockSettings
    {
        int channels;
        int selectedEngine;
        bool cycling;
        bool motionActive;
        int cycleMode;
        int cycleHoldIndex;
        bool oncePerHit;
        ModulatedParameters base;
    };

    /** One detector's results for each sample of a chunk. */
    struct ChunkDetection
    {
        std::array<float, chunkSize> transientAmount {};
        std::array<float, chunkSize> sustainAmount {};
        std::array<bool, chunkSize> transient {};
    };

    /** Everything a chunk's shared pass leaves for the channels. */
    struct ChunkScratch
    {
        std::array<float, chunkSize> peak {};
        const bool* transientSeen = nullptr; // in any channel: the detector's own flags in lockstep
        std::array<bool, chunkSize> anyTransient {};
        std::array<float, chunkSize> hitMagnitudes {}; // what the hit trigger hears
        std::array<bool, chunkSize> hits {};           // the hit trigger's decisions, for every channel
        std::array<int, chunkSize> triggerEngine {};
        std::array<bool, chunkSize> push {};
        std::array<float, chunkSize> motionAmount {};         // the channels' mean, then the follower's envelope
        std::array<ModulatedParameters, chunkSize> values {}; // at pushes and cycled transients
        std::array<int, chunkSize + 1> runStarts {};          // of a channel's runs, then the chunk's end
        int numRuns = 0;
        std::array<float, chunkSize> wet {};
        std::array<float, chunkSize> layer {}; // the synthesized layer, when the channels share it
        std::array<float, chunkSize> dampingCoefficients {};
        std::array<DampingRun, chunkSize> dampingRuns {}; // by the sample that starts the run
    };

    /** The chunks' working memory. Nothing in it outlives a chunk, so a copy of the engine gets
        fresh memory of its own. */
    class ScratchMemory
    {
    public:
        ScratchMemory() = default;
        ScratchMemory (const ScratchMemory& other) { *this = other; }
        ScratchMemory& operator= (const ScratchMemory& other)
        {
            if (other.isAllocated())
                allocate();
            return *this;
        }
        ScratchMemory (ScratchMemory&&) noexcept = default;
        ScratchMemory& operator= (ScratchMemory&&) noexcept = default;
        ~ScratchMemory() = default;

        void allocate()
        {
            if (memory == nullptr)
                memory = std::make_unique<ChunkScratch>();
        }
        bool isAllocated() const noexcept { return memory != nullptr; }
        ChunkScratch& operator*() const noexcept { return *memory; }

    private:
        std::unique_ptr<ChunkScratch> memory;
    };

    void processChunk (float* const* data, int offset, int length, const BlockSettings& settings, bool lockstep,
                       float& blockActivity) noexcept;
    void detectChunk (float* const* data, int offset, int length, int detectors, const BlockSettings& settings,
                      float& blockActivity) noexcept;
    void cycleChunk (int length, const BlockSettings& settings) noexcept;
    void logTriggers (int offset, int length) noexcept;
    void runMotionChunk (float* const* data, int offset, int length, const BlockSettings& settings) noexcept;
    void processChannelChunk (int channel, float* samples, int offset, int length, const BlockSettings& settings,
                              const ChunkDetection& detection, const bool* triggers, bool lockstep, bool sharedLayer) noexcept;
    void addSharedLayer (int channel, float* wet, int start, int count) noexcept;
    void findRuns (const bool* triggers, int length) noexcept;
    void pushMotionSettings (const ParameterSnapshot& snapshot) noexcept;
    void placeMotionOnSong (const ParameterSnapshot& snapshot) noexcept;
    void holdValuesOfTheSongsLastPush (const ModulatedParameters& base) noexcept;
    void pushBaseValues (int channels, const ParameterSnapshot& snapshot, int selectedEngine,
                         const ModulatedParameters& base) noexcept;
    void pushModulatedValues (int channel, const ModulatedParameters& values, bool ownVoice) noexcept;
    ModulatedParameters valuesAtBlockStart (const ParameterSnapshot& snapshot, const ModulatedParameters& base) noexcept;
    void readMotion (bool pushing, float amount, const ModulatedParameters& base) noexcept;
    void updateMeters (float blockActivity, float blockGainChange) noexcept;

    double sampleRate = 44100.0;
    int maximumBlockSize = 0;
    int numChannels = 0;
    EngineCycler cycler;
    std::uint32_t triggerCount = 0;
    int motionTick = 0;
    float transientActivity = 0.0f;
    float gainChangeAmount = 0.0f;
    bool gainChangeMetered = true;
    std::vector<TransientShaper> shapers;
    std::vector<BodyRefiner> bodies;
    std::vector<ResynthVoice> voices;
    std::vector<OutputMixer> mixers;
    std::vector<int> channelEngines;
    HitTrigger hitTrigger;
    std::array<MotionLfo, numMotionLanes> lfos {};
    EnvelopeFollower envelopeFollower { 44100.0 };
    SongClock songClock;
    ModulatedParameters modulated;              // as motion last set them; they outlast the block
    std::vector<ChunkDetection> detections;     // one per channel; the first serves all in lockstep
    std::vector<GainChangeTracker> gainChanges; // one per channel
    ScratchMemory scratch;
    std::int8_t* triggerLog = nullptr;
    int triggerLogCapacity = 0;
    std::int8_t* blockTriggerLog = nullptr; // triggerLog when this block fits in it, else null
};

} // namespace ostrevane::orvenna::dsp
