/*
 * Synthesises a drum loop so nothing recorded is needed: makeDrumPattern turns a fixed one-bar
 * step pattern into DrumHit start samples for every bar, and renderDrumHits mixes each hit's
 * synthesised voice into one mono buffer and scales it to a fixed peak. Kick, snare and hat come
 * from the three add functions, each adding into the buffer with += so overlapping hits sum. One
 * Noise generator with a fixed seed is shared by every snare and hat of a render and is consumed
 * in hit order, which makes the output repeatable for the same hits. countDistinctOnsets counts
 * the unique start samples among the hits.
 */
#include "tools/render/DrumLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace ostrevane::orvenna::render
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** A small deterministic noise source (xorshift), uniform in [-1, 1). */
struct Noise
{
    // A fixed non-zero seed: xorshift never leaves an all-zero state, and a fixed start gives the
    // same noise on every run.
    std::uint32_t state = 0x9e3779b9u;

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Scales the 32-bit state by 2^-31 into 0..2 and shifts it down by one, centring the noise
        // on zero.
        return static_cast<float> (state) * 0x1p-31f - 1.0f;
    }
};

/** A sine whose pitch falls from 150 Hz to 48 Hz, with a short click on top. */
void addKick (float* out, int length, double sampleRate, float velocity)
{
    const auto fs = static_cast<float> (sampleRate);
    float phase = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        const float t = static_cast<float> (n) / fs;
        // The pitch starts at 48 + 102 = 150 Hz and glides toward 48 Hz with a 35 ms time
        // constant; at 0.1 s it is about 48 + 102 × 0.057 ≈ 54 Hz.
        const float frequency = 48.0f + 102.0f * std::exp (-t / 0.035f);
        // The phase is summed step by step rather than computed from t because the frequency
        // changes; summing keeps the sine continuous while the pitch slides.
        phase += twoPi * frequency / fs;
        const float body = std::sin (phase) * std::exp (-t / 0.18f);
        const float click = std::exp (-t / 0.002f) * 0.4f;
        out[n] += velocity * 0.9f * (body + click);
    }
}

/** A 185 Hz tone and a band of noise, both decaying fast. */
void addSnare (float* out, int length, double sampleRate, float velocity, Noise& noise)
{
    const auto fs = static_cast<float> (sampleRate);
    float lowPassed = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        const float t = static_cast<float> (n) / fs;
        const float tone = std::sin (twoPi * 185.0f * t) * std::exp (-t / 0.06f);
        const float white = noise.next();
        // A one-pole low-pass with coefficient 0.35; subtracting it from the white noise on the
        // next line keeps the upper band as the rattle.
        lowPassed += 0.35f * (white - lowPassed);
        const float rattle = (white - lowPassed) * std::exp (-t / 0.09f);
        out[n] += velocity * (0.45f * tone + 0.55f * rattle);
    }
}

/** High-passed noise with a very short decay. */
void addHat (float* out, int length, double sampleRate, float velocity, Noise& noise)
{
    const auto fs = static_cast<float> (sampleRate);
    float previous = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        const float t = static_cast<float> (n) / fs;
        const float white = noise.next();
        // The first difference of the noise acts as a simple high-pass, leaving a bright hiss.
        const float highPassed = white - previous;
        previous = white;
        out[n] += velocity * 0.3f * highPassed * std::exp (-t / 0.025f);
    }
}

// How long each voice is rendered before it is cut, e.g. a kick at 44100 Hz gets 0.9 × 44100 =
// 39690 samples.
float hitSeconds (DrumVoice voice)
{
    switch (voice)
    {
        case DrumVoice::Kick: return 0.9f;
        case DrumVoice::Snare: return 0.5f;
        case DrumVoice::Hat: return 0.15f;
    }
    // Reached only for a value outside the three enumerators.
    return 0.5f;
}
} // namespace

std::vector<DrumHit> makeDrumPattern (double sampleRate, double bpm, int bars)
{
    // One bar of sixteenth steps: K = kick, S = snare, h = hat (on every eighth note).
    static constexpr const char* kickSteps = "x.....x.x.......";
    static constexpr const char* snareSteps = "....x.......x...";

    // At 44100 Hz and 120 bpm a step is 5512.5 samples, so starts are rounded per step: step 1
    // lands on 5513.
    const double samplesPerStep = sampleRate * 60.0 / bpm / 4.0;
    std::vector<DrumHit> hits;
    for (int bar = 0; bar < bars; ++bar)
    {
        for (int step = 0; step < 16; ++step)
        {
            // Computed from the absolute step index, so rounding never accumulates from bar to
            // bar.
            const int start = static_cast<int> (std::lround ((bar * 16 + step) * samplesPerStep));
            if (kickSteps[step] == 'x')
                hits.push_back ({ start, DrumVoice::Kick, 1.0f });
            if (snareSteps[step] == 'x')
                hits.push_back ({ start, DrumVoice::Snare, 0.9f });
            // Hats fall on every even step: 0.8 on quarter notes (step % 4 == 0), 0.55 on the
            // eighths between; a bar holds 3 kicks, 2 snares and 8 hats at 8 distinct starts.
            if (step % 2 == 0)
                hits.push_back ({ start, DrumVoice::Hat, step % 4 == 0 ? 0.8f : 0.55f });
        }
    }
    return hits;
}

juce::AudioBuffer<float> renderDrumHits (const std::vector<DrumHit>& hits, double sampleRate, int lengthInSamples)
{
    // A negative length gives an empty buffer; the buffer is cleared because every voice adds into
    // it.
    juce::AudioBuffer<float> buffer (1, std::max (lengthInSamples, 0));
    buffer.clear();
    float* out = buffer.getWritePointer (0);
    // One noise source for all hits, so reordering the hits changes the snare and hat samples.
    Noise noise;

    for (const auto& hit : hits)
    {
        // Hits starting outside the buffer are dropped rather than partly drawn.
        if (hit.startSample < 0 || hit.startSample >= lengthInSamples)
            continue;

        const int wanted = static_cast<int> (hitSeconds (hit.voice) * sampleRate);
        // A hit near the end is cut at the buffer's end: a kick starting 10000 samples before it
        // gets 10000 of its 39690 samples.
        const int length = std::min (wanted, lengthInSamples - hit.startSample);
        float* start = out + hit.startSample;
        switch (hit.voice)
        {
            case DrumVoice::Kick: addKick (start, length, sampleRate, hit.velocity); break;
            case DrumVoice::Snare: addSnare (start, length, sampleRate, hit.velocity, noise); break;
            case DrumVoice::Hat: addHat (start, length, sampleRate, hit.velocity, noise); break;
        }
    }

    // Leave headroom: the loop peaks at -3 dBFS.
    const float peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
    // A silent buffer is left as it is, avoiding a division by zero; otherwise the gain brings the
    // peak to about 0.708 (-3 dB).
    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);
    return buffer;
}

// Hits on the same sample count once, e.g. the kick and hat on step 0 are one onset; the two-bar
// pattern gives 16.
int countDistinctOnsets (const std::vector<DrumHit>& hits)
{
    std::set<int> starts;
    for (const auto& hit : hits)
        starts.insert (hit.startSample);
    return static_cast<int> (starts.size());
}

} // namespace ostrevane::orvenna::render
