#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ostrevane::orvenna::dsp
{

/** The index of a motion lane's shape choice. */
enum class LfoShape : int
{
    Sine = 0,
    Triangle = 1,
    Saw = 2,
    Square = 3,
    SampleAndHold = 4
};

/** The index of the "Motion Sync" choice. */
enum class MotionSync : int
{
    free = 0,
    song = 1
};

/** A song position counted in samples: the position in beats at an anchor, the beats each sample
    moves on, and the samples played since the anchor. Counting from the anchor instead of adding up
    steps keeps every position exact, however long the song has played. */
struct SongTime
{
    double anchorBeats = 0.0;
    double beatsPerSample = 0.0;
    std::int64_t samplesSinceAnchor = 0;

    double beats() const noexcept { return anchorBeats + static_cast<double> (samplesSinceAnchor) * beatsPerSample; }
};

/** A tempo-synced oscillator of one motion lane. Running free, its phase is its own: it starts at 0
    and only its rate follows the tempo. Following the song, its phase is where the song position
    puts it (its cycles counted from beat 0), and a sample-and-hold lane holds a value that depends
    only on the number of the cycle, so the same song positions give the same values. */
class MotionLfo
{
public:
    /** Length of one cycle in beats, by rate index ("4 bars" to "1/8D"). */
    static constexpr std::array<float, 13> beatsPerCycle { 16.0f,  8.0f,       4.0f,        2.0f,        1.0f, 0.5f, 0.25f,
                                                           0.125f, 0.6666667f, 0.33333334f, 0.16666667f, 1.5f, 0.75f };
    static constexpr int defaultRateIndex = 5;

    MotionLfo() : MotionLfo (44100.0) {}

    explicit MotionLfo (double sampleRate) : rate (dspmath::validSampleRate (sampleRate)) { recompute(); }

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    void setDepth (float value) noexcept { depth = std::clamp (value, 0.0f, 1.0f); }
    void setShape (int index) noexcept { shape = (index >= 1 && index <= 4) ? index : 0; }

    void setRate (int index) noexcept
    {
        rateIndex = (index >= 0 && index < static_cast<int> (beatsPerCycle.size())) ? index : defaultRateIndex;
        recompute();
    }

    void setBpm (float value) noexcept
    {
        bpm = std::clamp (value, 20.0f, 300.0f);
        recompute();
    }

    /** Adopts a new sample rate; phase and held value carry on. */
    void prepare (double sampleRate) noexcept
    {
        rate = dspmath::validSampleRate (sampleRate);
        phaseIncrement = frequencyHz / static_cast<float> (rate);
    }

    /** base moved by the oscillator by up to depth·amount of the range's width, kept in the range.
        A disabled lane returns base and does not step. */
    float modulate (float base, float minimum, float maximum, float amount) noexcept
    {
        if (! enabled)
            return base;

        return std::clamp (base + tick() * depth * std::clamp (amount, 0.0f, 1.0f) * (maximum - minimum), minimum, maximum);
    }

    /** The oscillator's value scaled by depth·amount; 0 without stepping when disabled. */
    float offset (float amount) noexcept
    {
        if (! enabled)
            return 0.0f;

        return tick() * depth * std::clamp (amount, 0.0f, 1.0f);
    }

    /** Steps an enabled oscillator through `samples` samples exactly as modulate() or offset()
        would, without computing values, for samples whose value nobody reads. */
    void skip (int samples = 1) noexcept
    {
        if (enabled)
            advance (samples);
    }

    /** skip() for every oscillator of `lfos`. Free-running phases take the same steps, but all of
        them at each sample, four at a time; a phase that wraps (a few times per cycle of its
        oscillator) is then wrapped on its own. */
    template <size_t count>
    static void skipAll (std::array<MotionLfo, count>& lfos, int samples) noexcept
    {
        constexpr size_t groups = (count + 3) / 4; // unused places step by 0 from 0, and never wrap
        std::array<MotionLfo*, count> running {};
        std::array<float, groups * 4> phases {};
        std::array<float, groups * 4> increments {};
        size_t numRunning = 0;
        for (auto& lfo : lfos)
        {
            if (lfo.enabled && ! lfo.followingSong)
            {
                running[numRunning] = &lfo;
                phases[numRunning] = lfo.phase;
                increments[numRunning] = lfo.phaseIncrement;
                ++numRunning;
            }
            else
                lfo.skip (samples);
        }
        if (numRunning == 0)
            return;

        std::array<dspmath::Float4, groups> phase {};
        std::array<dspmath::Float4, groups> increment {};
        for (size_t g = 0; g < groups; ++g)
        {
            phase[g] = dspmath::loadFloat4 (phases.data() + 4 * g);
            increment[g] = dspmath::loadFloat4 (increments.data() + 4 * g);
        }

        const auto one = dspmath::everyLane (1.0f);
        for (int i = 0; i < samples; ++i)
        {
            dspmath::Mask4 wrapping {};
            for (size_t g = 0; g < groups; ++g)
            {
                phase[g] += increment[g];
                wrapping |= phase[g] >= one;
            }
            if (! dspmath::anyLane (wrapping))
                continue;

            for (size_t g = 0; g < groups; ++g)
                dspmath::storeFloat4 (phases.data() + 4 * g, phase[g]);
            for (size_t j = 0; j < numRunning; ++j)
                if (phases[j] >= 1.0f)
                    phases[j] = running[j]->wrap (phases[j]);
            for (size_t g = 0; g < groups; ++g)
                phase[g] = dspmath::loadFloat4 (phases.data() + 4 * g);
        }

        for (size_t g = 0; g < groups; ++g)
            dspmath::storeFloat4 (phases.data() + 4 * g, phase[g]);
        for (size_t j = 0; j < numRunning; ++j)
            running[j]->phase = phases[j];
    }

    /** From now on the phase follows the song, starting at `time` for the next sample. */
    void followSong (const SongTime& time) noexcept
    {
        song = time;
        followingSong = true;
        placeOnSong();
    }

    /** From now on the phase runs on by itself from where it stands. */
    void runFree() noexcept { followingSong = false; }

    float getFrequencyHz() const noexcept { return frequencyHz; }
    float getPhase() const noexcept { return phase; }
    float getHeldValue() const noexcept { return heldValue; }
    bool isEnabled() const noexcept { return enabled; }

private:
    void recompute() noexcept
    {
        frequencyHz = std::max (bpm / 60.0f / beatsPerCycle[static_cast<size_t> (rateIndex)], 0.001f);
        phaseIncrement = frequencyHz / static_cast<float> (rate);
    }

    /** The value at the current phase; then the phase advances. */
    float tick() noexcept
    {
        const float value = valueAtPhase();
        advance (1);
        return value;
    }

    void advance (int samples) noexcept
    {
        if (followingSong)
        {
            song.samplesSinceAnchor += samples;
            placeOnSong();
            return;
        }

        float p = phase;
        for (int i = 0; i < samples; ++i)
            p = advancedPhase (p);
        phase = p;
    }

    void placeOnSong() noexcept
    {
        const double cycles = song.beats() / static_cast<double> (beatsPerCycle[static_cast<size_t> (rateIndex)]);
        const double cycle = std::floor (cycles);
        phase = std::min (static_cast<float> (cycles - cycle), largestPhase);
        if (shape == static_cast<int> (LfoShape::SampleAndHold))
            heldValue = heldValueOfCycle (static_cast<std::int64_t> (cycle));
    }

    /** The phase one sample on; a sample-and-hold lane draws its new value as the phase wraps. */
    float advancedPhase (float p) noexcept
    {
        p += phaseIncrement;
        return p >= 1.0f ? wrap (p) : p;
    }

    /** A phase that has reached 1 starts the next cycle. */
    float wrap (float p) noexcept
    {
        p -= 1.0f;
        if (shape == static_cast<int> (LfoShape::SampleAndHold))
            heldValue = drawHeldValue (p);
        return p;
    }

    float valueAtPhase() const noexcept
    {
        switch (static_cast<LfoShape> (shape))
        {
            case LfoShape::Sine: return dspmath::sinCycles (phase);
            case LfoShape::Triangle: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
            case LfoShape::Saw: return 2.0f * phase - 1.0f;
            case LfoShape::Square: return phase < 0.5f ? 1.0f : -1.0f;
            case LfoShape::SampleAndHold: return heldValue;
        }
        return 0.0f;
    }

    /** A value in [-1, 1) that depends only on the phase just after the wrap. */
    static float drawHeldValue (float wrappedPhase) noexcept
    {
        const float h = std::sin (wrappedPhase * 12345.679f) * 43758.547f;
        return 2.0f * (h - std::floor (h)) - 1.0f;
    }

    /** A value in [-1, 1) that depends only on the number of the cycle (a SplitMix64 hash). */
    static float heldValueOfCycle (std::int64_t cycle) noexcept
    {
        auto z = static_cast<std::uint64_t> (cycle) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27u)) * 0x94D049BB133111EBull;
        z ^= z >> 31u;
        return static_cast<float> (z >> 40u) * (2.0f / 16777216.0f) - 1.0f;
    }

    static constexpr float largestPhase = 0.99999994f; // the float below 1

    double rate;
    float frequencyHz = 4.0f;
    int shape = 0;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float heldValue = 0.0f;
    bool enabled = false;
    float depth = 0.5f;
    int rateIndex = defaultRateIndex;
    float bpm = 120.0f;
    SongTime song;
    bool followingSong = false;
};

} // namespace ostrevane::orvenna::dsp
