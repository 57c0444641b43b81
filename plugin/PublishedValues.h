#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace ostrevane::orvenna::plugin
{

inline constexpr int sparklineSize = 16;

using SparklineValues = std::array<float, sparklineSize>;
using PublishedSparkline = std::array<std::atomic<float>, sparklineSize>;

/** The signed peak of each sixteenth of the block over all channels, clamped to -1..1.
    A block shorter than 16 samples repeats samples across segments. */
void computeSparkline (const juce::AudioBuffer<float>& buffer, SparklineValues& destination);

/** Stores each value whole, so the editor may read while the audio thread writes. */
void publishSparkline (const SparklineValues& values, PublishedSparkline& destination);

/** A copy of the published values, element by element (two blocks may mix). */
SparklineValues readSparkline (const PublishedSparkline& source);

/** The windows that show the meters (the sparklines and the gain change). Nothing else reads
    them, so the audio thread works them out only while at least one window is open. */
class MeterViewers
{
public:
    bool any() const noexcept { return count.load (std::memory_order_relaxed) > 0; }

    /** Held by a window for as long as it shows the meters. */
    class Viewing
    {
    public:
        explicit Viewing (MeterViewers& viewersToJoin) noexcept : viewers (viewersToJoin) { ++viewers.count; }
        ~Viewing() { --viewers.count; }
        Viewing (const Viewing&) = delete;
        Viewing& operator= (const Viewing&) = delete;

    private:
        MeterViewers& viewers;
    };

private:
    std::atomic<int> count { 0 };
};

} // namespace ostrevane::orvenna::plugin
