#pragma once

#include "parameters/ParameterDefinitions.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace stress
{
// The soft clipper approaches 1.5 times its knee at -1 dBFS but never passes it.
inline constexpr float outputBound = 1.5f * 0.8912509f;

/** A small deterministic generator, cheap enough for the audio thread. */
struct Random
{
    std::uint32_t state;

    std::uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    int below (int limit) noexcept { return static_cast<int> (next() % static_cast<std::uint32_t> (limit)); }
    float unit() noexcept { return static_cast<float> (next() >> 8) / 16777216.0f; }
};

/** Drum-like material: decaying noisy hits of varying level at irregular spacing, with pauses
    long enough for every envelope to fall into the denormal range. */
struct DrumSource
{
    Random random { 0x2545f491u };
    int untilNextHit = 0;
    float envelope = 0.0f;
    float level = 0.0f;

    void fill (juce::AudioBuffer<float>& buffer, int channels, int length) noexcept
    {
        for (int n = 0; n < length; ++n)
        {
            if (--untilNextHit <= 0)
            {
                const bool pause = random.below (16) == 0;
                untilNextHit = pause ? 96000 + random.below (96000) : 2000 + random.below (20000);
                level = pause ? 0.0f : 0.05f + 0.95f * random.unit();
                envelope = 1.0f;
            }

            envelope *= 0.9995f;
            const float noise = 2.0f * random.unit() - 1.0f;

            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, n, level * envelope * (c == 0 ? noise : 0.5f * noise + 0.3f));
        }
    }
};

/** Sets a parameter as host automation does, from a normalised value. */
inline void automate (OrvennaAudioProcessor& processor, const std::string& id, float normalisedValue)
{
    processor.parameterTree.getParameter (id)->setValueNotifyingHost (normalisedValue);
}

/** One of the table's parameters, chosen by the generator, set to a random value. */
inline void automateRandomParameter (OrvennaAudioProcessor& processor, Random& random)
{
    const auto& definitions = ostrevane::orvenna::parameters::getParameterDefinitions();
    automate (processor, definitions[static_cast<size_t> (random.below (static_cast<int> (definitions.size())))].id,
              random.unit());
}

/** The largest magnitude in the first channels, or infinity when any sample is not finite. */
inline float peakOrInfinity (const juce::AudioBuffer<float>& buffer, int channels, int length) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
        {
            const float v = buffer.getSample (c, n);
            if (! std::isfinite (v))
                return INFINITY;
            peak = std::max (peak, std::abs (v));
        }

    return peak;
}
} // namespace stress
