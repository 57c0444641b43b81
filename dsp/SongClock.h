#pragma once

#include "dsp/MotionLfo.h"
#include "parameters/ParameterSnapshot.h"

#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::dsp
{

/** The song position the motion lanes follow while the host's transport plays. It takes the host's
    position at the start of playback and at every jump (a block whose position does not continue
    the previous one: a locate, a loop going back); in between it counts samples itself, so that
    playback sounds the same however the host cuts it into blocks. */
class SongClock
{
public:
    /** A position this close to where the previous block ended continues it (about a millisecond
        at 120 BPM): hosts round the song position they tell, Ardour to 1/1920 of a beat. */
    static constexpr double jumpToleranceInBeats = 1.0 / 480.0;

    /** Takes the block's transport and tempo; returns whether the motion follows the song in it. */
    bool startBlock (const parameters::TransportPosition& transport, double bpm, double sampleRate) noexcept
    {
        following = transport.playing && std::isfinite (transport.beats) && std::abs (transport.beats) < largestBeats
                    && std::isfinite (bpm) && bpm > 0.0 && sampleRate > 0.0;
        if (! following)
            return false;

        const double beatsPerSample = bpm / 60.0 / sampleRate;
        const bool continuing = continues (transport.beats);
        lastHostBeats = transport.beats;
        jumped = ! continuing;
        if (! continuing)
        {
            time = { transport.beats, beatsPerSample, 0 };
            anchorSample = static_cast<std::int64_t> (std::llround (transport.beats / beatsPerSample));
        }
        else if (beatsPerSample != time.beatsPerSample)
        {
            time = { time.beats(), beatsPerSample, 0 };
            anchorSample = sampleIndex();
        }
        return true;
    }

    /** After a block of numSamples; every block that started must end. */
    void endBlock (int numSamples) noexcept
    {
        wasFollowing = following;
        if (following)
            time.samplesSinceAnchor += numSamples;
    }

    /** Whether the current block follows the song. */
    bool isFollowing() const noexcept { return following; }

    /** Whether the current block follows the song from the host's position (a start or a jump)
        rather than from where the previous block ended. */
    bool tookHostPosition() const noexcept { return following && jumped; }

    const SongTime& getTime() const noexcept { return time; }

    /** The song position of the block's first sample in samples from beat 0 at the tempo of the
        last jump or tempo change. */
    std::int64_t sampleIndex() const noexcept { return anchorSample + time.samplesSinceAnchor; }

private:
    /** A host that tells the position only when it jumps (as LV2 hosts do) repeats its last one
        in between: a playing transport never starts two blocks at the same position. */
    bool continues (double hostBeats) const noexcept
    {
        return wasFollowing && (std::abs (hostBeats - time.beats()) <= jumpToleranceInBeats || hostBeats == lastHostBeats);
    }

    static constexpr double largestBeats = 1.0e9; // far beyond any song; keeps sample counts exact

    SongTime time;
    double lastHostBeats = 0.0;
    std::int64_t anchorSample = 0;
    bool following = false;
    bool jumped = false;
    bool wasFollowing = false;
};

} // namespace ostrevane::orvenna::dsp
