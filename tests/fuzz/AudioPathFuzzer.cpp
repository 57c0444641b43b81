// Fuzzes the audio path as hosts drive it: prepareToPlay at any rate from 8 kHz to 384 kHz and any
// block size, parameters set to any value between blocks, blocks of 0 to 8192 samples with 0 to 4
// channels holding silence, full scale, DC, denormals, huge values, NaN, infinity, noise, clicks
// or the fuzzer's own bit patterns.
//
// Invariants, checked after every block:
// - processBlock allocates nothing;
// - before the first prepareToPlay, and in channels beyond the two the engine runs, the audio
//   passes through untouched;
// - as long as every sample fed to the engine has been finite, the output is finite and never
//   above the soft clipper's bound, 1.5 times its knee;
// - a block without samples or without channels leaves the engine's state as it was: the engine
//   and a copy taken before that block give identical output for the same next block.

#include "FuzzSupport.h"

#include "parameters/ParameterDefinitions.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace params = ostrevane::orvenna::parameters;
using namespace fuzzsupport;

namespace
{
constexpr int maxBlockSize = 8192;
constexpr int maxBufferChannels = 4;
constexpr int engineChannels = 2; // the processor's stereo buses
constexpr int maxOperations = 24;
// The soft clipper approaches 1.5 times its knee at -1 dBFS but never passes it.
constexpr float clipperKnee = 0.8912509f;
constexpr float outputBound = 1.5f * clipperKnee;

enum class Signal
{
    silence,
    fullScale,
    dc,
    denormals,
    huge,
    nan,
    infinity,
    noise,
    clicks,
    fuzzedBits,
    count
};

float constantFor (Signal signal, FuzzedDataProvider& in)
{
    switch (signal)
    {
        case Signal::fullScale: return in.ConsumeBool() ? 1.0f : -1.0f;
        case Signal::dc: return in.ConsumeFloatingPointInRange (-2.0f, 2.0f);
        case Signal::denormals:
            return std::numeric_limits<float>::denorm_min() * static_cast<float> (in.ConsumeIntegralInRange (1, 1 << 22));
        case Signal::huge:
            return in.PickValueInArray (
                { 1.0e6f, -1.0e19f, 3.0e38f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() });
        case Signal::nan: return std::numeric_limits<float>::quiet_NaN();
        case Signal::infinity:
            return in.ConsumeBool() ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case Signal::silence:
        case Signal::noise:
        case Signal::clicks:
        case Signal::fuzzedBits:
        case Signal::count: break;
    }

    return 0.0f;
}

void fillChannel (float* samples, int length, Signal signal, FuzzedDataProvider& in)
{
    const float constant = constantFor (signal, in);
    auto seed = in.ConsumeIntegral<std::uint32_t>() | 1u;
    const int clickSpacing = in.ConsumeIntegralInRange (1, 4096);

    for (int n = 0; n < length; ++n)
    {
        switch (signal)
        {
            case Signal::noise:
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                samples[n] = static_cast<float> (seed) / 2147483648.0f - 1.0f;
                break;
            case Signal::clicks: samples[n] = n % clickSpacing == 0 ? 0.9f : samples[n > 0 ? n - 1 : 0] * 0.999f; break;
            case Signal::fuzzedBits:
            {
                const auto bits = in.ConsumeIntegral<std::uint32_t>();
                std::memcpy (samples + n, &bits, sizeof (float));
                break;
            }
            default: samples[n] = constant; break;
        }
    }
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (c, n)))
                return false;

    return true;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int firstChannel)
{
    for (int c = firstChannel; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples()))
            != 0)
            return false;

    return true;
}

/** Set ORVENNA_FUZZ_TRACE when replaying an input to see the host calls it makes. */
const bool tracing = std::getenv ("ORVENNA_FUZZ_TRACE") != nullptr;

#define TRACE(...)                                                                                                               \
    do                                                                                                                           \
    {                                                                                                                            \
        if (tracing)                                                                                                             \
            std::fprintf (stderr, __VA_ARGS__);                                                                                  \
    } while (false)

class AudioPathRun
{
public:
    explicit AudioPathRun (FuzzedDataProvider& input) : in (input) {}

    void run()
    {
        for (int operation = 0; operation < maxOperations && in.remaining_bytes() > 0; ++operation)
        {
            switch (in.ConsumeIntegralInRange (0, 3))
            {
                case 0: prepare(); break;
                case 1: setParameters(); break;
                case 2: processBlock(); break;
                default: processEmptyBlock(); break;
            }
        }
    }

private:
    void prepare()
    {
        const auto rate = in.ConsumeBool()
                              ? in.PickValueInArray ({ 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
                              : in.ConsumeFloatingPointInRange (8000.0, 384000.0);
        const int blockSize = in.ConsumeIntegralInRange (0, maxBlockSize);
        TRACE ("prepareToPlay %f Hz, %d samples\n", rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        prepared = true;
    }

    void setParameters()
    {
        const auto& definitions = params::getParameterDefinitions();
        const int count = in.ConsumeIntegralInRange (1, static_cast<int> (definitions.size()));

        for (int i = 0; i < count; ++i)
        {
            const auto& definition = definitions[in.ConsumeIntegralInRange<size_t> (0, definitions.size() - 1)];
            auto* parameter = processor.parameterTree.getParameter (definition.id);
            parameter->setValueNotifyingHost (in.ConsumeProbability<float>());
            TRACE ("  %s = %s\n", definition.id.c_str(), parameter->getCurrentValueAsText().toRawUTF8());
        }
    }

    void processBlock()
    {
        const int channels = in.ConsumeIntegralInRange (0, maxBufferChannels);
        const int length = in.ConsumeIntegralInRange (0, maxBlockSize);
        juce::AudioBuffer<float> buffer (channels, length);

        TRACE ("block of %d channels, %d samples:", channels, length);

        for (int c = 0; c < channels; ++c)
        {
            const auto signal = static_cast<Signal> (in.ConsumeIntegralInRange (0, static_cast<int> (Signal::count) - 1));
            fillChannel (buffer.getWritePointer (c), length, signal, in);
            TRACE (" %d", static_cast<int> (signal));
        }

        TRACE ("\n");

        const int engineInput = prepared ? std::min (channels, engineChannels) : 0;
        finiteSoFar = finiteSoFar && allFinite (buffer, engineInput);
        const juce::AudioBuffer<float> input (buffer);

        allocationCounter::start();
        processor.processBlock (buffer, midi);
        allocationCounter::stop();

        require (allocationCounter::allocations() == 0 && allocationCounter::releases() == 0, "processBlock used the heap");
        require (sameSamples (buffer, input, engineInput), "audio the engine does not run was changed");

        if (! finiteSoFar)
            return;

        require (allFinite (buffer, engineInput), "finite input gave non-finite output");

        for (int c = 0; c < engineInput; ++c)
            require (buffer.getMagnitude (c, 0, length) <= outputBound, "output above the soft clipper's bound");
    }

    void processEmptyBlock()
    {
        const bool withoutChannels = in.ConsumeBool();
        TRACE ("empty block%s\n", withoutChannels ? " without channels" : " without samples");
        juce::AudioBuffer<float> empty (withoutChannels ? 0 : engineChannels,
                                        withoutChannels ? in.ConsumeIntegralInRange (1, maxBlockSize) : 0);
        const TransientEngine before = processor.engine;

        allocationCounter::start();
        processor.processBlock (empty, midi);
        allocationCounter::stop();
        require (allocationCounter::allocations() == 0, "an empty block used the heap");

        require (processor.engine.getTransientActivity() == before.getTransientActivity()
                     && processor.engine.getGainChangeAmount() == before.getGainChangeAmount()
                     && processor.engine.getCyclePosition() == before.getCyclePosition()
                     && processor.engine.getMotionTick() == before.getMotionTick(),
                 "an empty block moved the engine's meters, cycler or motion");

        requireSameNextBlock (before);
    }

    /** Feeds one block of clicks to the engine and to its earlier copy: the same state gives
        the same samples, bit for bit (NaN included). */
    void requireSameNextBlock (TransientEngine reference)
    {
        juce::AudioBuffer<float> probe (engineChannels, 512);
        for (int c = 0; c < engineChannels; ++c)
            for (int n = 0; n < probe.getNumSamples(); ++n)
                probe.setSample (c, n, n % 128 == 0 ? 0.8f : 0.1f * static_cast<float> (c));

        juce::AudioBuffer<float> referenceProbe (probe);
        const auto snapshot = processor.takeParameterSnapshot();
        processor.engine.process (probe, snapshot);
        reference.process (referenceProbe, snapshot);
        require (sameSamples (probe, referenceProbe, 0), "an empty block changed the engine's state");
    }

    FuzzedDataProvider& in;
    OrvennaAudioProcessor processor;
    juce::MidiBuffer midi;
    bool prepared = false;
    bool finiteSoFar = true;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    AudioPathRun (input).run();
    return 0;
}
