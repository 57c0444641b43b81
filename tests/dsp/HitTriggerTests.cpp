#include "dsp/HitTrigger.h"
#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
/** A tight hand drum made up: noise with a 200 Hz body, decaying with a 20 ms time constant,
    struck at each of `startsMs`. */
std::vector<float> strokes (double sampleRate, const std::vector<double>& startsMs, const std::vector<float>& gains,
                            double lengthMs)
{
    std::vector<float> audio (static_cast<size_t> (lengthMs * 0.001 * sampleRate), 0.0f);
    std::uint32_t noise = 22222u;
    for (size_t k = 0; k < startsMs.size(); ++k)
    {
        const auto start = static_cast<size_t> (std::lround (startsMs[k] * 0.001 * sampleRate));
        for (size_t n = start; n < audio.size(); ++n)
        {
            const double t = static_cast<double> (n - start) / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
            const double body = std::sin (2.0 * 3.141592653589793 * 200.0 * t);
            audio[n] += gains[k] * static_cast<float> ((0.6 * white + 0.4 * body) * std::exp (-t / 0.02));
        }
    }
    return audio;
}

/** The sample indices at which the trigger fires, fed in blocks of `blockSize` (two channels, the
    second at half the level of the first). */
std::vector<int> hitsOf (const std::vector<float>& audio, double sampleRate, float sensitivity, int blockSize)
{
    HitTrigger trigger;
    trigger.prepare (sampleRate, 2);
    trigger.setSensitivity (sensitivity);
    std::vector<float> quieter (audio.size());
    for (size_t n = 0; n < audio.size(); ++n)
        quieter[n] = 0.5f * audio[n];
    const float* channels[] = { audio.data(), quieter.data() };

    std::vector<int> hits;
    const int length = static_cast<int> (audio.size());
    for (int start = 0; start < length; start += blockSize)
    {
        const int count = std::min (blockSize, length - start);
        bool decisions[4096];
        trigger.process (channels, 2, start, count, decisions);
        for (int i = 0; i < count; ++i)
            if (decisions[i])
                hits.push_back (start + i);
    }
    return hits;
}

std::vector<double> inMilliseconds (const std::vector<int>& hits, double sampleRate)
{
    std::vector<double> ms;
    for (int hit : hits)
        ms.push_back (hit * 1000.0 / sampleRate);
    return ms;
}
} // namespace

TEST (HitTrigger, FiresOncePerStrokeRightAtItsStart)
{
    const std::vector<double> starts { 100.0, 400.0, 440.0, 480.0, 520.0, 900.0 }; // a roll 40 ms apart
    const auto ms =
        inMilliseconds (hitsOf (strokes (48000.0, starts, std::vector<float> (6, 0.5f), 1200.0), 48000.0, 0.5f, 512), 48000.0);
    ASSERT_EQ (ms.size(), starts.size());
    for (size_t k = 0; k < starts.size(); ++k)
    {
        EXPECT_GE (ms[k], starts[k]);
        EXPECT_LT (ms[k], starts[k] + 2.0);
    }
}

TEST (HitTrigger, SilenceAndASteadyToneNeverFire)
{
    HitTrigger trigger;
    trigger.prepare (44100.0, 1);
    std::vector<float> tone (44100);
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] = n < 22050 ? 0.0f : 0.5f * static_cast<float> (std::sin (0.05 * static_cast<double> (n)));
    const float* channels[] = { tone.data() };
    bool decisions[4096];
    int fired = 0;
    for (int start = 0; start < 44100; start += 4096)
    {
        const int count = std::min (4096, 44100 - start);
        trigger.process (channels, 1, start, count, decisions);
        for (int i = 0; i < count; ++i)
            fired += (decisions[i] && start + i > 22050 + 441) ? 1 : 0; // the tone's own onset aside
    }
    EXPECT_EQ (fired, 0);
}

// A ghost note 20 dB below the backbeat is a hit; the same pattern 40 dB quieter gives the same hits.
TEST (HitTrigger, FindsQuietHitsAndDoesNotDependOnTheLevel)
{
    const std::vector<double> starts { 50.0, 300.0, 450.0, 700.0 };
    const std::vector<float> gains { 0.8f, 0.08f, 0.8f, 0.08f };
    const auto loud = strokes (48000.0, starts, gains, 1000.0);
    auto quiet = loud;
    for (auto& sample : quiet)
        sample *= 0.01f;

    const auto hits = hitsOf (loud, 48000.0, 0.5f, 256);
    EXPECT_EQ (hits.size(), starts.size());
    EXPECT_EQ (hitsOf (quiet, 48000.0, 0.5f, 256), hits);
}

TEST (HitTrigger, AnyBlockPartitionGivesTheSameHits)
{
    const auto audio = strokes (96000.0, { 20.0, 130.0, 170.0, 410.0 }, { 0.9f, 0.2f, 0.5f, 0.7f }, 600.0);
    const auto whole = hitsOf (audio, 96000.0, 0.5f, 4096);
    ASSERT_FALSE (whole.empty());
    for (int blockSize : { 1, 7, 64, 333, 1000 })
        EXPECT_EQ (hitsOf (audio, 96000.0, 0.5f, blockSize), whole) << blockSize;
}

TEST (HitTrigger, FiresAtTheSameTimesAtEveryRate)
{
    const std::vector<double> starts { 30.0, 250.0, 290.0, 600.0 };
    const std::vector<float> gains { 0.7f, 0.3f, 0.6f, 0.1f };
    const auto reference = inMilliseconds (hitsOf (strokes (48000.0, starts, gains, 900.0), 48000.0, 0.5f, 512), 48000.0);
    ASSERT_EQ (reference.size(), starts.size());
    for (double rate : { 44100.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        const auto ms = inMilliseconds (hitsOf (strokes (rate, starts, gains, 900.0), rate, 0.5f, 512), rate);
        ASSERT_EQ (ms.size(), reference.size()) << rate;
        for (size_t k = 0; k < ms.size(); ++k)
            EXPECT_NEAR (ms[k], reference[k], 0.5) << rate;
    }
}

namespace
{
struct EngineTriggers
{
    std::vector<int> samples;
    std::vector<int> engines;
    std::uint32_t count = 0;
};

/** The engine's triggers over strokes at 100, 300, 500 and 700 ms, with Sequential cycling, hold 1. */
EngineTriggers engineTriggers (TransientEngine::TriggerMode mode)
{
    constexpr double rate = 48000.0;
    const auto audio = strokes (rate, { 100.0, 300.0, 500.0, 700.0 }, { 0.8f, 0.3f, 0.6f, 0.2f }, 900.0);
    ParameterSnapshot snapshot;
    snapshot.cycleEnabled = true;
    snapshot.triggerMode = static_cast<int> (mode);

    TransientEngine engine;
    engine.prepare (rate, 256, 2);
    std::vector<std::int8_t> log (256);
    engine.setTriggerLog (log.data(), 256);
    EngineTriggers result;
    juce::AudioBuffer<float> block (2, 256);
    for (int start = 0; start + 256 <= static_cast<int> (audio.size()); start += 256)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, audio.data() + start, 256);
        engine.process (block, snapshot);
        for (int i = 0; i < 256; ++i)
            if (log[static_cast<size_t> (i)] != TransientEngine::noTrigger)
            {
                result.samples.push_back (start + i);
                result.engines.push_back (log[static_cast<size_t> (i)]);
            }
    }
    result.count = engine.getTriggerCount();
    return result;
}
} // namespace

// Sequential with a hold of 1 plays 0, 1, 2, 3 on four hits, and the published count is the hits'.
TEST (OncePerHitEngine, CyclerCountsHitsAndTheCountFollowsThem)
{
    const auto once = engineTriggers (TransientEngine::TriggerMode::oncePerHit);
    EXPECT_EQ (once.engines, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (once.count, 4u);

    // Every transient sample counts in "Every Sample": more triggers than hits.
    const auto every = engineTriggers (TransientEngine::TriggerMode::everySample);
    EXPECT_GT (every.samples.size(), once.samples.size());
    EXPECT_EQ (every.count, static_cast<std::uint32_t> (every.samples.size()));
}

// Digital silence long enough for every follower to fall to 0 (as the plug-in runs, with
// denormals flushed), starting 10 ms into a stroke while the trigger waits to re-arm, must decide
// exactly as a hiss far below the quietest hit does, and find the strokes after it: the first of
// them so quiet that it is a hit only if the level of the hits before the silence was forgotten.
TEST (HitTrigger, DigitalSilenceDecidesAsAHissFarBelowAnyHit)
{
    const juce::ScopedNoDenormals noDenormals;
    const double rate = 48000.0;
    const std::vector<double> starts { 100.0, 290.0, 6000.0, 6040.0, 6500.0 };
    auto silent = strokes (rate, starts, { 1.0f, 0.5f, 0.002f, 0.7f, 0.05f }, 7000.0);
    const auto silenceStart = static_cast<size_t> (0.3 * rate), silenceEnd = static_cast<size_t> (6.0 * rate);
    auto hiss = silent;
    for (size_t n = silenceStart; n < silenceEnd; ++n)
    {
        silent[n] = 0.0f;
        hiss[n] = n % 2 == 0 ? 1.0e-9f : -1.0e-9f;
    }

    const auto hits = hitsOf (silent, rate, 0.5f, 512);
    EXPECT_EQ (hits.size(), starts.size());
    EXPECT_EQ (hits, hitsOf (hiss, rate, 0.5f, 512));
}
