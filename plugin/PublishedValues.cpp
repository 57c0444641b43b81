#include "plugin/PublishedValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ostrevane::orvenna::plugin
{
namespace
{
/** The magnitude of a sample as the bits of a positive float, which order as the floats do; a
    sample that is not finite shows as silence, as the engine treats it. Integer work, so that the
    peak search runs on several samples at once. */
std::int32_t shownMagnitude (float sample) noexcept
{
    std::int32_t bits = 0;
    std::memcpy (&bits, &sample, sizeof bits);
    bits &= 0x7fffffff;
    return bits < 0x7f800000 ? bits : 0;
}
} // namespace

void computeSparkline (const juce::AudioBuffer<float>& buffer, SparklineValues& destination)
{
    const auto numSamples = static_cast<std::int64_t> (buffer.getNumSamples());
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
    {
        destination.fill (0.0f);
        return;
    }

    for (std::int64_t segment = 0; segment < sparklineSize; ++segment)
    {
        // Within the block even when it is shorter than 16 samples (segments then share samples).
        const auto start = segment * numSamples / sparklineSize;
        const auto end = std::max (start + 1, (segment + 1) * numSamples / sparklineSize);

        // The peak magnitude first, then the first sample (channel by channel) that reaches it.
        std::int32_t peak = 0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (auto j = start; j < end; ++j)
                peak = std::max (peak, shownMagnitude (samples[j]));
        }

        float kept = 0.0f;
        bool found = peak == 0;
        for (int channel = 0; channel < numChannels && ! found; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (auto j = start; j < end && ! found; ++j)
            {
                found = shownMagnitude (samples[j]) == peak;
                kept = found ? samples[j] : kept;
            }
        }

        destination[static_cast<size_t> (segment)] = juce::jlimit (-1.0f, 1.0f, kept);
    }
}

void publishSparkline (const SparklineValues& values, PublishedSparkline& destination)
{
    for (size_t i = 0; i < values.size(); ++i)
        destination[i].store (values[i], std::memory_order_relaxed);
}

SparklineValues readSparkline (const PublishedSparkline& source)
{
    SparklineValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = source[i].load (std::memory_order_relaxed);
    return values;
}

} // namespace ostrevane::orvenna::plugin
