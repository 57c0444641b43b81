/*
 * Pins the sample-level behaviour of the resynthesized voice and its engines at 48 kHz. makeVoice
 * builds a voice with an engine and level, and playBurst triggers it and collects samples until it
 * falls silent. Most tests recompute the expected first or second sample by hand from the formulas
 * for noise, impulse resonator, FM, waveshaper, additive partials, band-passed air and swept
 * click. Others check clamping of setters, coefficient limits near the Nyquist frequency, and that
 * block processing gives bit-identical output to per-sample calls.
 */
#include "dsp/ResynthVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ostrevane::orvenna::dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr float twoPi = 6.2831855f;

ResynthVoice makeVoice (ResynthEngine engine, float level = 1.0f)
{
    ResynthVoice voice (rate);
    voice.setEngine (static_cast<int> (engine));
    voice.setLevel (level);
    return voice;
}

/** Every sample of one burst, up to the limit; the voice is then silent. */
std::vector<float> playBurst (ResynthVoice& voice, size_t limit = 200000)
{
    voice.trigger();
    std::vector<float> samples;
    while (voice.isActive() && samples.size() < limit)
        samples.push_back (voice.process());
    return samples;
}

struct LengthCase
{
    ResynthEngine engine;
    size_t samples;
};

class TimedBurstLength : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P (TimedBurstLength, RunsForItsDurationThenFallsSilent)
{
    auto voice = makeVoice (GetParam().engine);
    const auto burst = playBurst (voice);
    EXPECT_EQ (burst.size(), GetParam().samples + 1) << "the sample after the end is 0 and ends the voice";
    EXPECT_EQ (burst.back(), 0.0f);
    EXPECT_FALSE (voice.isActive());
    EXPECT_EQ (voice.process(), 0.0f);
}

// At 48 kHz, 2400 samples is 50 ms, 1440 is 30 ms and 4800 is 100 ms.
INSTANTIATE_TEST_SUITE_P (Engines, TimedBurstLength,
                          ::testing::Values (LengthCase { ResynthEngine::Noise, 2400 }, LengthCase { ResynthEngine::FM, 2400 },
                                             LengthCase { ResynthEngine::Waveshape, 1440 },
                                             LengthCase { ResynthEngine::Additive, 4800 },
                                             LengthCase { ResynthEngine::Air, 4800 }, LengthCase { ResynthEngine::Click, 1440 }));

TEST (ResynthHelpers, XorshiftAndBurstLengths)
{
    // Fixed outputs pin the generator's sequence; the second line feeds the first output back in
    // to check the next step.
    EXPECT_EQ (xorshift32 (12345u), 3336926330u);
    EXPECT_EQ (xorshift32 (3336926330u), 1697253807u);
    // Lengths are milliseconds times rate over 1000, rounded to the nearest sample: 50 ms at 48
    // kHz gives 2400, and 1 ms at 44.1 kHz gives 44.1, which becomes 44.
    EXPECT_EQ (dspmath::burstLengthInSamples (50.0f, 48000.0), 2400u);
    EXPECT_EQ (dspmath::burstLengthInSamples (0.0104f, 48000.0), 0u); // 0.4992 samples
    EXPECT_EQ (dspmath::burstLengthInSamples (0.0105f, 48000.0), 1u); // 0.504 rounds up
    EXPECT_EQ (dspmath::burstLengthInSamples (1.0f, 44100.0), 44u);   // 44.1
    EXPECT_EQ (dspmath::burstLengthInSamples (30.0f, 44100.0), 1323u);
}

TEST (NoiseEngine, FirstSampleAndProgressFollowTheGenerator)
{
    auto voice = makeVoice (ResynthEngine::Noise, 0.5f);
    voice.setDecay (0.1f);
    voice.trigger();
    // One step of the linear congruential update from 12345. Read as a signed 32-bit value and
    // scaled by 2 to the -31, it lands in [-1, 1).
    const std::uint32_t state = 12345u * 1103515245u + 12345u;
    const float first = static_cast<float> (static_cast<std::int32_t> (state)) * 0x1p-31f;
    // No envelope applies to the first sample, only the 0.5 level, so exact equality holds.
    EXPECT_EQ (voice.process(), first * 0.5f);

    const std::uint32_t next = state * 1103515245u + 12345u;
    const float second = static_cast<float> (static_cast<std::int32_t> (next)) * 0x1p-31f;
    // The second sample carries the envelope exp(-8 n / 2400) at n = 1 for the 2400-sample default
    // burst, with decay set to 0.1.
    EXPECT_NEAR (voice.process(), second * std::exp (-8.0f / 2400.0f) * 0.5f, 1e-6f);
}

TEST (NoiseEngine, DurationIsClampedToOneMillisecond)
{
    auto voice = makeVoice (ResynthEngine::Noise);
    voice.setNoiseDuration (0.2f);
    // 0.2 ms is raised to 1 ms, which is 48 samples; 900 ms is lowered to 24000 samples, which is
    // 500 ms.
    EXPECT_EQ (playBurst (voice).size(), 48u + 1u);
    voice.setNoiseDuration (900.0f);
    EXPECT_EQ (playBurst (voice).size(), 24000u + 1u);
}

TEST (ResynthVoice, LevelThresholdDecidesWhetherItStarts)
{
    // The level cut-off sits between 0.0009 and 0.001. A voice below it ignores trigger and stays
    // inactive.
    auto quiet = makeVoice (ResynthEngine::Noise, 0.0009f);
    quiet.trigger();
    EXPECT_FALSE (quiet.isActive());
    EXPECT_EQ (quiet.process(), 0.0f);

    auto lowest = makeVoice (ResynthEngine::Noise, 0.001f);
    lowest.trigger();
    EXPECT_TRUE (lowest.isActive());
    EXPECT_NE (lowest.process(), 0.0f);
}

TEST (ResynthVoice, AnEngineOutsideTheRangeEndsTheVoice)
{
    auto voice = makeVoice (ResynthEngine::Noise);
    voice.trigger();
    voice.setEngine (7);
    EXPECT_EQ (voice.process(), 0.0f);
    EXPECT_FALSE (voice.isActive());
}

TEST (ResynthVoice, SwitchingEngineMidBurstSilencesTheOldOneUntilSelectedAgain)
{
    auto voice = makeVoice (ResynthEngine::Click);
    auto reference = makeVoice (ResynthEngine::Click);
    voice.trigger();
    reference.trigger();
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ (voice.process(), reference.process());

    voice.setEngine (static_cast<int> (ResynthEngine::FM)); // FM is not running: the voice ends
    EXPECT_EQ (voice.process(), 0.0f);
    EXPECT_FALSE (voice.isActive());
    // The click clock stopped at the 10 samples it played before the switch, so reselecting Click
    // would resume from there.
    EXPECT_EQ (voice.click.clock.position, 10u);
}

TEST (ImpulseEngine, RingsUntilItsEnergyDiesWithinTwoSeconds)
{
    auto voice = makeVoice (ResynthEngine::Impulse);
    voice.setImpulseFrequency (1000.0f);
    voice.setImpulseResonance (0.99f);
    const auto ring = playBurst (voice);

    // 96000 samples is the two-second limit at 48 kHz.
    EXPECT_GT (ring.size(), 100u);
    EXPECT_LE (ring.size(), 96000u);
    // f is the resonator's tuning, 2 sin(pi f0 / rate). With resonance 0.99 the first output is f
    // times (0.99 times 9 plus 1).
    const float f = 2.0f * std::sin (0.5f * 1000.0f * twoPi / 48000.0f);
    EXPECT_FLOAT_EQ (ring[0], f * (0.99f * 9.0f + 1.0f)) << "band after the excitation";
}

TEST (ImpulseEngine, EnergyTestWaitsOneHundredSamples)
{
    auto voice = makeVoice (ResynthEngine::Impulse);
    voice.setImpulseFrequency (10000.0f);
    voice.setImpulseResonance (0.0f);
    const auto ring = playBurst (voice);
    // With no resonance at 10 kHz the ring dies almost at once, yet the energy check starts only
    // after 100 samples, so the burst holds at least 100 samples plus the one that ends it.
    EXPECT_GE (ring.size(), 101u);
    EXPECT_LT (ring.size(), 150u);
}

TEST (ImpulseEngine, StopsAtItsMaximumLength)
{
    resynth::ImpulseResonator resonator (48000.0);
    // The default cap is two seconds of samples.
    EXPECT_EQ (resonator.maximumLength, 96000u);
    resonator.maximumLength = 500;
    resonator.setResonance (0.99f);
    resonator.trigger();
    // Counts next() calls while active. With a 500-sample cap and high resonance, the cap ends the
    // ring, not the energy test.
    int samples = 0;
    while (resonator.isActive())
    {
        resonator.next();
        ++samples;
    }
    EXPECT_EQ (samples, 500);
}

TEST (ImpulseEngine, RetriggerExcitesTheRingingState)
{
    auto once = makeVoice (ResynthEngine::Impulse);
    auto twice = makeVoice (ResynthEngine::Impulse);
    once.trigger();
    twice.trigger();
    for (int n = 0; n < 30; ++n)
        ASSERT_EQ (once.process(), twice.process());

    const float ringing = once.process();
    twice.trigger();
    const float excitedAgain = twice.process();
    const float f = 2.0f * std::sin (0.5f * 1000.0f * twoPi / 48000.0f);
    // The jump equals a fresh excitation at the defaults of 1000 Hz and resonance 0.5 added to the
    // ringing state, f times (0.5 times 9 plus 1), rather than a reset.
    EXPECT_NEAR (excitedAgain - ringing, f * (0.5f * 9.0f + 1.0f), 1e-4f);
}

TEST (FmEngine, StartsAtZeroPhaseAndFollowsTheFormula)
{
    auto voice = makeVoice (ResynthEngine::FM);
    voice.setFmRatio (3.0f);
    voice.setFmIndex (4.0f);
    voice.setDecay (0.5f);
    voice.trigger();
    // Both oscillators start at phase 0, so the first sample is sin(0) = 0.
    EXPECT_EQ (voice.process(), 0.0f);

    const float carrier = 440.0f * twoPi / 48000.0f;
    const float modulator = 440.0f * 3.0f * twoPi / 48000.0f;
    const float r = 1.0f / 2400.0f;
    // Second sample with n = 1 of 2400: the modulation index decays as exp(-8 r) and the amplitude
    // as exp(-5 r). The carrier is 440 Hz and the modulator 1320 Hz for ratio 3.
    const float expected = std::sin (std::exp (-8.0f * r) * 4.0f * std::sin (modulator) + carrier) * std::exp (-5.0f * r);
    EXPECT_NEAR (voice.process(), expected, 1e-6f);
}

TEST (WaveshapeEngine, FirstSampleIsSaturatedSeededNoise)
{
    auto voice = makeVoice (ResynthEngine::Waveshape);
    voice.setWaveshapeTone (0.5f);
    voice.setWaveshapeDrive (4.0f);
    voice.trigger();

    // The waveshaper's noise starts from one congruential step of its fixed seed, then one
    // xorshift, mapped to [-1, 1).
    const std::uint32_t seeded = 0x12345678u * 1103515245u + 12345u;
    const float noise = static_cast<float> (xorshift32 (seeded)) * 0x1p-32f * 2.0f - 1.0f;
    const float mixed = 0.65f * noise;
    // At tone 0.5 the one-pole low-pass's first output is half its input; tone then blends it
    // equally with the unfiltered signal before tanh drive 4.
    const float lowpass = 0.5f * mixed;
    EXPECT_NEAR (voice.process(), std::tanh ((0.5f * lowpass + 0.5f * mixed) * 4.0f), 1e-6f);
}

TEST (AdditiveEngine, FullBrightnessStartsAllPartialsAtEqualWeight)
{
    auto voice = makeVoice (ResynthEngine::Additive);
    voice.setAdditiveBrightness (1.0f);
    voice.setAdditiveInharmonicity (0.0f);
    voice.trigger();

    float expected = 0.0f;
    for (int i = 0; i < 8; ++i)
        expected += std::sin (twoPi * std::fmod (static_cast<float> (3 + 7 * i) * 0.618034f, 1.0f));
    EXPECT_NEAR (voice.process(), expected / 8.0f, 1e-6f);

    for (int k = 1; k <= 8; ++k)
    {
        const float start = std::fmod (static_cast<float> (3 + 7 * (k - 1)) * 0.618034f, 1.0f);
        // After one sample each harmonic k has advanced by k times 440 Hz over 48 kHz, wrapped
        // into [0, 1).
        const float advanced = std::fmod (start + static_cast<float> (k) * 440.0f / 48000.0f, 1.0f);
        EXPECT_NEAR (voice.additive.phases[static_cast<size_t> (k - 1)], advanced, 1e-6f) << "harmonic " << k;
    }
}

// A voice adds an Additive burst four samples at a time where it can; sample by sample and in runs
// (of uneven lengths, with the settings moved in between) it must give the same bits.
TEST (AdditiveEngine, RunsGiveTheSameSamplesAsOneSampleAtATime)
{
    auto single = makeVoice (ResynthEngine::Additive, 0.7f);
    auto runs = makeVoice (ResynthEngine::Additive, 0.7f);
    for (auto* voice : { &single, &runs })
    {
        voice->setAdditiveInharmonicity (0.6f);
        voice->trigger();
    }

    // Both buffers run 100 samples past the 4800-sample burst. The run lengths sum past 4900, so
    // the last run is cut to the 2695 samples left.
    std::vector<float> one (4900, 0.0f), many (4900, 0.0f); // the burst lasts 4800
    size_t done = 0;
    for (int length : { 3, 64, 1, 130, 2000, 7, 4800 })
    {
        const auto count = std::min (static_cast<size_t> (length), one.size() - done);
        for (size_t n = done; n < done + count; ++n)
            single.addTo (one.data() + n, 1);
        runs.addTo (many.data() + done, static_cast<int> (count));
        done += count;
        for (auto* voice : { &single, &runs })
        {
            // Brightness and decay change at the same sample index in both voices, so any
            // difference in when runs pick up settings would show in the output.
            voice->setAdditiveBrightness (static_cast<float> (done % 10) / 10.0f);
            voice->setDecay (static_cast<float> (done % 7) / 7.0f);
        }
    }

    ASSERT_EQ (done, one.size());
    EXPECT_FALSE (runs.isActive()); // the burst ended inside the last run
    for (size_t n = 0; n < one.size(); ++n)
        ASSERT_EQ (std::memcmp (&one[n], &many[n], sizeof (float)), 0) << n << ": " << one[n] << " against " << many[n];
    // A non-zero sample late in the burst shows the comparison was not made on silence.
    EXPECT_NE (one[4000], 0.0f);
}

TEST (AdditiveEngine, InharmonicityStretchesThePartials)
{
    auto voice = makeVoice (ResynthEngine::Additive);
    voice.setAdditiveInharmonicity (1.0f);
    voice.trigger();
    voice.process();
    // The third partial starts from 3 + 7 times 2 = 17.
    const float start = std::fmod (17.0f * 0.618034f, 1.0f); // partial 3
    // Inharmonicity 1 stretches partial k by sqrt(1 + 0.01 k squared); for k = 3 that is
    // sqrt(1.09).
    const float step = std::sqrt (1.0f + 0.01f * 9.0f) * 3.0f * 440.0f / 48000.0f;
    EXPECT_NEAR (voice.additive.phases[2], std::fmod (start + step, 1.0f), 1e-6f);
}

TEST (AirEngine, WidestBandUsesQOfOneHalf)
{
    auto voice = makeVoice (ResynthEngine::Air);
    voice.setAirFrequency (9000.0f); // clamped to 8000
    voice.setAirBandwidth (1.0f);
    const float w = 8000.0f * twoPi / 48000.0f;
    const float alpha = std::sin (w);
    // A bandwidth of 1 gives Q 0.5, so alpha = sin(w) / (2Q) = sin(w). Every coefficient is
    // normalised by 1 + alpha.
    EXPECT_NEAR (voice.air.b0, alpha / (1.0f + alpha), 1e-6f);
    EXPECT_NEAR (voice.air.b2, -alpha / (1.0f + alpha), 1e-6f);
    EXPECT_NEAR (voice.air.a1, -2.0f * std::cos (w) / (1.0f + alpha), 1e-6f);
    EXPECT_NEAR (voice.air.a2, (1.0f - alpha) / (1.0f + alpha), 1e-6f);
}

// At low sample rates the centre is held at 0.45 times the rate, below the Nyquist frequency where
// the band-pass would turn unstable (the extreme-settings tests run every engine there); centres
// below that keep exactly their coefficients.
TEST (AirEngine, CentreIsHeldBelowTheNyquistFrequency)
{
    resynth::AirBurst held (11025.0), atLimit (11025.0);
    held.setFrequency (8000.0f);
    // The limit at 11025 Hz is 0.45 times 11025 = 4961.25 Hz, and 8000 Hz must give exactly the
    // coefficients of that centre.
    atLimit.setFrequency (0.45f * 11025.0f);
    EXPECT_EQ (held.b0, atLimit.b0);
    EXPECT_EQ (held.a1, atLimit.a1);
    EXPECT_EQ (held.a2, atLimit.a2);
    // A positive b0 and an a2 below 1 keep both poles inside the unit circle.
    EXPECT_GT (held.b0, 0.0f);
    EXPECT_LT (held.a2, 1.0f);
}

TEST (AirEngine, CentresBelowTheLimitKeepTheirCoefficients)
{
    resynth::AirBurst air (16000.0);
    // 7000 Hz is below the 7200 Hz limit at 16 kHz. Bandwidth 0 gives alpha sin(w)/16, the
    // narrowest band.
    air.setFrequency (7000.0f);
    air.setBandwidth (0.0f);
    const float w = 7000.0f * twoPi / 16000.0f;
    const float alpha = std::sin (w) / 16.0f;
    EXPECT_FLOAT_EQ (air.b0, alpha / (1.0f + alpha));
    EXPECT_FLOAT_EQ (air.a1, -2.0f * std::cos (w) / (1.0f + alpha));
    EXPECT_FLOAT_EQ (air.a2, (1.0f - alpha) / (1.0f + alpha));
}

TEST (ClickEngine, SweepsFromThreeTimesItsPitch)
{
    auto voice = makeVoice (ResynthEngine::Click);
    voice.setClickPitch (150.0f);
    voice.setClickSweep (0.5f);
    voice.trigger();
    EXPECT_EQ (voice.process(), 0.0f);
    // The first sample is sin of phase 0. The phase then steps by three times 150 Hz, that is 450
    // Hz over 48 kHz.
    EXPECT_NEAR (voice.click.phase, 450.0f / 48000.0f, 1e-7f);

    for (int n = 1; n < 1439; ++n)
        voice.process();
    const float r = 1439.0f / 1440.0f;
    // The sweep factor falls as exp(-8 r) times 2 plus 1, so at r = 1439/1440 the step is barely
    // above 150 Hz.
    const float lastIncrement = (std::exp (-8.0f * r) * 2.0f + 1.0f) * 150.0f / 48000.0f;
    const float before = voice.click.phase;
    voice.process();
    EXPECT_NEAR (std::fmod (voice.click.phase - before + 1.0f, 1.0f), lastIncrement, 1e-6f);
    EXPECT_LT (lastIncrement, 151.0f / 48000.0f);
}

TEST (ResynthVoice, SettersClamp)
{
    // At the 44.1 kHz fallback the impulse cap is 88200 samples, two seconds.
    ResynthVoice voice (0.0); // falls back to 44.1 kHz
    voice.setDecay (0.0f);
    // Decay 0 is raised to 0.1 for noise but kept as 0 for FM, so each engine clamps on its own.
    EXPECT_EQ (voice.noise.decay, 0.1f);
    EXPECT_EQ (voice.fm.decay, 0.0f);
    voice.setImpulseResonance (1.0f);
    EXPECT_EQ (voice.impulse.resonance, 0.99f);
    voice.setFmRatio (40.0f);
    EXPECT_EQ (voice.fm.ratio, 16.0f);
    voice.setWaveshapeDrive (0.0f);
    EXPECT_EQ (voice.waveshape.drive, 1.0f);
    voice.setClickPitch (1000.0f);
    EXPECT_EQ (voice.click.pitchHz, 500.0f);
    EXPECT_EQ (voice.impulse.maximumLength, 88200u);
}

TEST (ResynthVoice, ParametersReachOnlyTheNamedEngine)
{
    ResynthVoice voice (rate);
    ModulatedParameters values;
    values.noiseDurationMs = 123.0f;
    values.fmRatio = 7.0f;
    voice.applyEngineParameters (static_cast<int> (ResynthEngine::FM), values);
    EXPECT_EQ (voice.fm.ratio, 7.0f);
    // Noise keeps its 50 ms default because only the FM index was applied.
    EXPECT_EQ (voice.noise.durationMs, 50.0f);

    // Indices outside the engine range, below or above, leave every engine unchanged.
    voice.applyEngineParameters (-1, values);
    voice.applyEngineParameters (7, values);
    EXPECT_EQ (voice.noise.durationMs, 50.0f);
}
struct ResonatorCase
{
    double rate;
    float frequency;
    float resonance;
};

class ImpulseStability : public ::testing::TestWithParam<ResonatorCase>
{
};

// High frequencies at low rates, or near the Nyquist frequency with little resonance, used to make
// the resonator grow without limit into infinity and NaN.
TEST_P (ImpulseStability, RingsOutWithoutGrowing)
{
    const auto& c = GetParam();
    resynth::ImpulseResonator resonator (c.rate);
    resonator.setFrequency (c.frequency);
    resonator.setResonance (c.resonance);

    float largest = 0.0f, lastTail = 0.0f;
    // Each of the four hits rings for a quarter second. largest covers all of them, while lastTail
    // takes the loudest of the last 100 samples of any ring.
    const int ring = static_cast<int> (c.rate) / 4;
    for (int hit = 0; hit < 4; ++hit)
    {
        resonator.trigger();
        for (int n = 0; n < ring; ++n)
        {
            const float sample = resonator.next();
            ASSERT_TRUE (std::isfinite (sample)) << "hit " << hit << ", sample " << n;
            largest = std::max (largest, std::abs (sample));
            if (n >= ring - 100)
                lastTail = std::max (lastTail, std::abs (sample));
        }
    }
    EXPECT_LT (lastTail, 0.1f * largest) << "each ring dies away";
}

// Each case puts the centre near or past half the rate: 10 kHz at 8 kHz and 22.05 kHz, or 3999 Hz
// at 8 kHz.
INSTANTIATE_TEST_SUITE_P (NearAndAboveNyquist, ImpulseStability,
                          ::testing::Values (ResonatorCase { 44100.0, 10000.0f, 0.0f },
                                             ResonatorCase { 22050.0, 10000.0f, 0.34f },
                                             ResonatorCase { 22050.0, 10000.0f, 0.99f }, ResonatorCase { 8000.0, 10000.0f, 0.0f },
                                             ResonatorCase { 8000.0, 3999.0f, 0.5f }));

// Settings that were stable keep exactly their tuning.
TEST (ImpulseStability, StableSettingsAreUnchanged)
{
    resynth::ImpulseResonator resonator (48000.0);
    resonator.setFrequency (3600.0f);
    resonator.setResonance (0.72f);
    // The expected tuning is the plain 2 sin(pi f / rate), with no limit applied at 3600 Hz and 48
    // kHz.
    EXPECT_FLOAT_EQ (resonator.tuning, 2.0f * std::sin (0.5f * 3600.0f * 6.2831855f / 48000.0f));
}
} // namespace
