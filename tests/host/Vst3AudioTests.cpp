/*
 * Checks that the built VST3 changes audio in the way its parameters describe. Each case renders
 * two seconds of a synthetic drum loop twice through fresh instances: once at the defaults and
 * once with the case's settings. It then compares a peak or RMS level measured in a window after
 * each hit. setPlain sets each setting in the parameter's own units, using the range from the
 * parameter definitions. A separate test checks that the default state returns quiet drums almost
 * unchanged.
 */
#include "PluginHostSupport.h"

#include "parameters/ParameterDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvenna::testing;
namespace params = ostrevane::orvenna::parameters;

constexpr double sampleRate = 48000.0;
constexpr int hitsPerSecond = 4;
// 48000 / 4 = 12000 samples between hits, the same period makeDrumLoop uses.
constexpr int hitPeriod = static_cast<int> (sampleRate) / hitsPerSecond;

void setPlain (juce::AudioPluginInstance& instance, const std::string& id, float value)
{
    const auto* definition = params::findParameterDefinition (id);
    // A fatal failure here returns only from setPlain.
    ASSERT_NE (definition, nullptr) << id;
    setHostedParameter (instance, id, value, definition->minValue, definition->maxValue);
}

/** Where in each hit a measurement looks, in samples after the onset. */
struct Window
{
    int from;
    int to;
};

constexpr Window onset { 0, 240 };       // the first 5 ms
constexpr Window tail { 4800, 9600 };    // 100 to 200 ms after the hit
constexpr Window afterOnset { 0, 2400 }; // the first 50 ms

/** The peak (or RMS) level inside the window, averaged over every hit but the first: the detector
    starts from silence there. */
float meanOverHits (const juce::AudioBuffer<float>& audio, Window window, bool peak)
{
    const int length = window.to - window.from;
    float sum = 0.0f;
    int hits = 0;
    // Measurement starts at the second hit and takes only hits whose whole window fits. In 96000
    // samples the starts run from 12000 to 84000, which is 7 hits for every window here.
    for (int start = hitPeriod; start + window.to <= audio.getNumSamples(); start += hitPeriod, ++hits)
        sum += peak ? audio.getMagnitude (0, start + window.from, length) : audio.getRMSLevel (0, start + window.from, length);
    return sum / static_cast<float> (hits);
}

juce::AudioBuffer<float> renderWith (const std::vector<std::pair<std::string, float>>& settings)
{
    // Each render gets a new instance, so the changed and unchanged runs start from the same
    // default state.
    auto instance = createBuiltVst3Instance (sampleRate, 512);
    if (instance == nullptr)
        return {};

    for (const auto& [id, value] : settings)
        setPlain (*instance, id, value);

    instance->prepareToPlay (sampleRate, 512);
    auto audio = makeDrumLoop (sampleRate, static_cast<int> (sampleRate) * 2, hitsPerSecond);
    processInBlocks (*instance, audio, 512);
    instance->releaseResources();
    return audio;
}

struct AudibleCase
{
    const char* description;
    std::vector<std::pair<std::string, float>> settings;
    Window window;
    bool measurePeak;
    float minimumRatio; // changed / unchanged; below 1 means the measure must fall at least that far
};

class Vst3Audio : public ::testing::TestWithParam<AudibleCase>
{
};

TEST_P (Vst3Audio, ParametersChangeTheDrumsAsTheySay)
{
    const auto& c = GetParam();
    const auto unchanged = renderWith ({});
    const auto changed = renderWith (c.settings);
    ASSERT_GT (unchanged.getNumSamples(), 0);
    ASSERT_GT (changed.getNumSamples(), 0);

    // For example, an unchanged onset peak of 0.5 against a changed peak of 0.65 gives a ratio of
    // 1.3, which passes a minimum of 1.2.
    const auto ratio = meanOverHits (changed, c.window, c.measurePeak) / meanOverHits (unchanged, c.window, c.measurePeak);
    // The minimum also sets the direction: 1 or more requires a rise, less than 1 requires a fall.
    if (c.minimumRatio >= 1.0f)
        EXPECT_GT (ratio, c.minimumRatio) << c.description;
    else
        EXPECT_LT (ratio, c.minimumRatio) << c.description;
}

INSTANTIATE_TEST_SUITE_P (
    Drums, Vst3Audio,
    ::testing::Values (AudibleCase { "attack +15 dB raises the onset peaks", { { "attack", 15.0f } }, onset, true, 1.2f },
                       AudibleCase { "attack -15 dB lowers the onset peaks", { { "attack", -15.0f } }, onset, true, 0.8f },
                       AudibleCase { "sustain -24 dB lowers the tails", { { "sustain", -24.0f } }, tail, false, 0.5f },
                       AudibleCase { "syn_level 0 dB adds energy after the onsets",
                                     { { "syn_level", 1.0f }, { "syn_engine", 0.0f } },
                                     afterOnset,
                                     false,
                                     1.1f },
                       AudibleCase {
                           "output_gain -12 dB lowers everything", { { "output_gain", 0.25118864f } }, tail, false, 0.3f }));

TEST (Vst3Audio, InitPassesTheDrumsThroughUnchangedBelowTheClipper)
{
    auto instance = createBuiltVst3Instance (sampleRate, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, 512);

    // Init shapes nothing and its synth layer sits at -60 dB: quiet drums come back nearly as they went in.
    auto audio = makeDrumLoop (sampleRate, static_cast<int> (sampleRate), hitsPerSecond);
    // The loop's samples never exceed 0.8 in magnitude, so after halving they stay at or below
    // 0.4.
    audio.applyGain (0.5f);
    // The original is copied before processing, because processInBlocks overwrites the audio.
    const auto original = audio;
    processInBlocks (*instance, audio, 512);

    // Every left-channel sample must stay within 0.002 of the input, and the first one that does
    // not stops the test.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        ASSERT_NEAR (audio.getSample (0, i), original.getSample (0, i), 0.002f) << i;
}
} // namespace
