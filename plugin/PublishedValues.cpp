#include "plugin/PublishedValues.h"

#include <cmath>
#include <cstdint>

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
        const auto start = segment * numSamples / sparklineSize;
        const auto end = std::max (start + 1, (segment + 1) * numSamples / sparklineSize);
        float kept = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            for (auto j = start; j < end; ++j)
            {
                const auto sample = samples[std::min (j, numSamples - 1)];
                if (std::abs (sample) > std::abs (kept))
                    kept = sample;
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
