// Dry/Wet and Output Gain changed while audio runs glide there; unchanged settings and settings
// made while no audio runs take effect as they are.

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

void setPlain (OrvennaAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A setting that the host changes at the start of the block holding `sample`. */
struct Change
{
    int sample;
    const char* id;
    float value;
};

/** Runs the processor over the audio in blocks of blockSize, applying each change at its sample
    (which must start a block). */
void run (OrvennaAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
          const std::vector<Change>& changes = {})
{
    juce::MidiBuffer midi;
    auto next = changes.begin();
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        for (; next != changes.end() && next->sample <= start; ++next)
        {
            EXPECT_EQ (next->sample, start) << "a change between block starts";
            setPlain (processor, next->id, next->value);
        }
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        std::min (blockSize, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
}

juce::AudioBuffer<float> sine (int numSamples, double frequency, float amplitude)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    for (int n = 0; n < numSamples; ++n)
        for (int c = 0; c < 2; ++c)
            audio.setSample (
                c, n,
                amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate)));
    return audio;
}

/** The power spectrum of a Hann-windowed signal whose length is a power of two. */
std::vector<double> powerSpectrum (const float* samples, int numSamples)
{
    std::vector<std::complex<double>> x (static_cast<size_t> (numSamples));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = samples[n]
               * (0.5
                  - 0.5
                        * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (n)
                                    / static_cast<double> (numSamples)));

    for (size_t i = 1, j = 0; i < x.size(); ++i)
    {
        size_t bit = x.size() >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= x.size(); length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / static_cast<double> (length));
        for (size_t start = 0; start < x.size(); start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }

    std::vector<double> power (x.size() / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (x[k]);
    return power;
}

float largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float largest = 0.0f;
    for (int n = std::max (from, 1); n < to; ++n)
        largest = std::max (largest, std::abs (audio.getSample (0, n) - audio.getSample (0, n - 1)));
    return largest;
}

struct GainStep
{
    const char* name;
    float fromDb;
    float toDb;
};

class OutputGainStep : public ::testing::TestWithParam<GainStep>
{
};

// 24 dB within one sample would spread a click over the whole spectrum; the glide keeps every
// sample-to-sample step within the sine's own and the energy next to the sine.
TEST_P (OutputGainStep, DuringASineNeitherJumpsNorSpreadsEnergy)
{
    constexpr int length = 1 << 17;
    constexpr int stepAt = length / 2;
    constexpr double frequency = 1000.0;
    constexpr float amplitude = 0.2f; // 0.8 at +12 dB: below the clipper's knee

    OrvennaAudioProcessor processor;
    setPlain (processor, "dry_wet", 0.0f); // the sine alone, so the output gain is all that changes it
    setPlain (processor, "output_gain", juce::Decibels::decibelsToGain (GetParam().fromDb));
    processor.prepareToPlay (sampleRate, 512);
    auto audio = sine (length, frequency, amplitude);
    run (processor, audio, 512, { { stepAt, "output_gain", juce::Decibels::decibelsToGain (GetParam().toDb) } });

    const float louder = std::max (GetParam().fromDb, GetParam().toDb);
    const float ownStep = amplitude * juce::Decibels::decibelsToGain (louder) * 2.0f
                          * static_cast<float> (std::sin (juce::MathConstants<double>::pi * frequency / sampleRate));
    EXPECT_LE (largestStep (audio, 0, length), ownStep * 1.001f);

    const auto power = powerSpectrum (audio.getReadPointer (0), length);
    double atSine = 0.0, awayFromSine = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double binFrequency = static_cast<double> (k) * sampleRate / length;
        auto& level = std::abs (binFrequency - frequency) > 200.0 ? awayFromSine : atSine;
        level = std::max (level, power[k]);
    }
    EXPECT_LT (10.0 * std::log10 (awayFromSine / atSine), -80.0);
}

INSTANTIATE_TEST_SUITE_P (Steps, OutputGainStep,
                          ::testing::Values (GainStep { "Up", -12.0f, 12.0f }, GainStep { "Down", 12.0f, -12.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** Decaying noise bursts, four a second, with a low tone in them. */
juce::AudioBuffer<float> drums (int numSamples)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    juce::Random random (77);
    const int period = static_cast<int> (sampleRate) / 4;
    for (int n = 0; n < numSamples; ++n)
    {
        const float since = static_cast<float> (n % period) / static_cast<float> (sampleRate);
        const float sample = 0.7f * std::exp (-since * 25.0f)
                             * (0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 80.0f * since)
                                + 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        audio.setSample (0, n, sample);
        audio.setSample (1, n, -0.8f * sample);
    }
    return audio;
}

// A host reads automation at its block starts; where those fall at the same samples for every
// block size, the output must not depend on the block size.
TEST (MixAndGainGlide, AutomatedFadeSoundsTheSameAtEveryBlockSize)
{
    constexpr int stepEvery = 4096;
    constexpr int steps = 24;
    std::vector<Change> fade;
    for (int i = 1; i <= steps; ++i)
    {
        const float done = static_cast<float> (i) / steps;
        fade.push_back ({ i * stepEvery, "output_gain", juce::Decibels::decibelsToGain (6.0f - 18.0f * done) });
        fade.push_back ({ i * stepEvery, "dry_wet", 1.0f - 0.8f * done });
    }

    const auto render = [&] (int blockSize)
    {
        OrvennaAudioProcessor processor;
        processor.setCurrentProgram (1); // shaped and layered: the wet signal is not the dry one
        processor.prepareToPlay (sampleRate, blockSize);
        auto audio = drums ((steps + 2) * stepEvery);
        run (processor, audio, blockSize, fade);
        return audio;
    };

    const auto reference = render (4096);
    for (int blockSize : { 32, 512 })
    {
        const auto output = render (blockSize);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (c, n), reference.getSample (c, n))
                    << "blocks of " << blockSize << ", channel " << c << ", sample " << n;
    }
}

struct StoppedChange
{
    const char* name;
    bool preparedBefore; // a restore between releaseResources and the next prepareToPlay
};

class SettingsWhileStopped : public ::testing::TestWithParam<StoppedChange>
{
};

TEST_P (SettingsWhileStopped, TakeEffectFromTheFirstSample)
{
    OrvennaAudioProcessor processor;
    juce::AudioBuffer<float> scratch (2, 512);
    if (GetParam().preparedBefore)
    {
        processor.prepareToPlay (sampleRate, 512);
        run (processor, scratch, 512);
        processor.releaseResources();
    }

    setPlain (processor, "dry_wet", 0.0f);
    setPlain (processor, "output_gain", 0.5f);
    processor.prepareToPlay (sampleRate, 512);
    auto audio = sine (2048, 440.0, 0.5f);
    const auto input = audio;
    run (processor, audio, 512);

    for (int n = 0; n < audio.getNumSamples(); ++n)
        ASSERT_EQ (audio.getSample (0, n), 0.5f * input.getSample (0, n)) << n;
}

INSTANTIATE_TEST_SUITE_P (Moments, SettingsWhileStopped,
                          ::testing::Values (StoppedChange { "BeforeTheFirstPrepare", false },
                                             StoppedChange { "BetweenReleaseAndPrepare", true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
