// The triggers that start the synthesized layer, the damping and the cycler, measured on recorded
// loops with known hit positions resampled with sox to the common studio rates.
#include "dsp/TransientEngine.h"
#include "support/DrumMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

using namespace ostrevane::orvenna::dsp;

using namespace test_support;

namespace
{
constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr double referenceRate = 48000.0;

/** A trigger belongs to a hit from 2 ms before it to 15 ms after it. */
constexpr double matchBefore = 0.002;
constexpr double matchAfter = 0.015;

struct Trigger
{
    double seconds;
    int engine;
};

/** Every trigger of the audio through an engine with these settings, in blocks of 512. */
std::vector<Trigger> triggersOf (const juce::AudioBuffer<float>& audio, double sampleRate, const ParameterSnapshot& snapshot)
{
    constexpr int blockSize = 512;
    TransientEngine engine;
    engine.prepare (sampleRate, blockSize, 2);
    std::vector<std::int8_t> log (blockSize);
    engine.setTriggerLog (log.data(), blockSize);

    std::vector<Trigger> triggers;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int count = std::min (blockSize, audio.getNumSamples() - start);
        block.setSize (2, count, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, audio, std::min (channel, audio.getNumChannels() - 1), start, count);
        engine.process (block, snapshot);
        for (int i = 0; i < count; ++i)
            if (log[static_cast<size_t> (i)] != TransientEngine::noTrigger)
                triggers.push_back ({ (start + i) / sampleRate, log[static_cast<size_t> (i)] });
    }
    return triggers;
}

/** How the triggers meet the loop's hits. */
struct Score
{
    int hits = 0;
    int triggers = 0;
    std::vector<int> triggersPerHit; // within each hit's window
    std::vector<int> engineAtHit;    // of the hit's first trigger, -1 when none

    int found() const
    {
        return static_cast<int> (std::count_if (triggersPerHit.begin(), triggersPerHit.end(), [] (int n) { return n > 0; }));
    }

    /** Each trigger counts for one hit at most; a trigger in no hit's window is a false one. */
    double f1() const
    {
        const int truePositives = found();
        return hits + triggers == 0 ? 1.0 : 2.0 * truePositives / (hits + triggers);
    }

    double triggersPerFoundHit() const
    {
        int inWindows = 0;
        for (int n : triggersPerHit)
            inWindows += n;
        return found() == 0 ? 0.0 : static_cast<double> (inWindows) / found();
    }
};

Score score (const DrumLoop& loop, const std::vector<Trigger>& triggers)
{
    Score result;
    const auto onsets = loop.onsets();
    result.hits = static_cast<int> (onsets.size());
    result.triggers = static_cast<int> (triggers.size());
    for (const auto& onset : onsets)
    {
        int inWindow = 0;
        int engine = -1;
        for (const auto& trigger : triggers)
            if (trigger.seconds >= onset.seconds - matchBefore && trigger.seconds <= onset.seconds + matchAfter)
            {
                if (inWindow++ == 0)
                    engine = trigger.engine;
            }
        result.triggersPerHit.push_back (inWindow);
        result.engineAtHit.push_back (engine);
    }
    return result;
}

ParameterSnapshot oncePerHit (float sensitivity)
{
    ParameterSnapshot snapshot;
    snapshot.triggerMode = static_cast<int> (TransientEngine::TriggerMode::oncePerHit);
    snapshot.triggerSensitivity = sensitivity;
    return snapshot;
}

/** The engine cycling of the factory preset Cycle Sketch: Ping-Pong, a new engine every two triggers. */
ParameterSnapshot cycleSketchCycling (TransientEngine::TriggerMode mode)
{
    ParameterSnapshot snapshot;
    snapshot.cycleEnabled = true;
    snapshot.cycleMode = static_cast<int> (CycleMode::PingPong);
    snapshot.cycleHoldIndex = 1;
    snapshot.triggerMode = static_cast<int> (mode);
    return snapshot;
}

/** Every hit loop at every rate, resampled once for all the tests of the program. */
class RecordedLoops : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("orvenna-triggers-" + juce::String::toHexString (juce::Random().nextInt64()), {});
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& loop : hitLoops())
        {
            const auto name = juce::String (loop.name.data(), loop.name.size());
            const auto source = folder.getChildFile (name + ".wav");
            ASSERT_TRUE (writeWavFile (source, renderLoop (loop), materialSampleRate, 24));
            for (double rate : rates)
            {
                const auto destination = folder.getChildFile (name + "-" + juce::String (juce::roundToInt (rate)) + ".wav");
                ASSERT_TRUE (resampleWithSox (source, rate, destination)) << "sox could not resample " << loop.name;
                audio[{ std::string (loop.name), rate }] = readAudioFile (destination).audio;
            }
        }
    }

    static void TearDownTestSuite()
    {
        folder.deleteRecursively();
        audio.clear();
    }

    static const juce::AudioBuffer<float>& at (const DrumLoop& loop, double rate)
    {
        return audio.at ({ std::string (loop.name), rate });
    }

    static juce::File folder;
    static std::map<std::pair<std::string, double>, juce::AudioBuffer<float>> audio;
};

juce::File RecordedLoops::folder;
std::map<std::pair<std::string, double>, juce::AudioBuffer<float>> RecordedLoops::audio;

std::string rateName (double rate)
{
    std::ostringstream name;
    name << std::setprecision (4) << rate / 1000.0 << " kHz";
    return name.str();
}
} // namespace

TEST_F (RecordedLoops, OncePerHitFindsEveryLoopsHitsOnceAtEveryRate)
{
    for (const auto& loop : hitLoops())
    {
        std::vector<int> foundAtReference;
        std::ostringstream figures;
        std::map<double, std::vector<int>> foundAt;
        for (double rate : rates)
        {
            const auto result = score (loop, triggersOf (at (loop, rate), rate, oncePerHit (0.5f)));
            const std::string where = std::string (loop.name) + " at " + rateName (rate);
            EXPECT_GE (result.f1(), 0.95) << where;
            for (size_t hit = 0; hit < result.triggersPerHit.size(); ++hit)
                EXPECT_LE (result.triggersPerHit[hit], 1) << where << ", hit " << hit;
            foundAt[rate] = result.triggersPerHit;
            figures << ' ' << rateName (rate) << ": F1 " << std::fixed << std::setprecision (3) << result.f1() << " ("
                    << result.found() << '/' << result.hits << " hits, " << result.triggers << " triggers)";
        }

        for (double rate : rates)
        {
            int differing = 0;
            for (size_t hit = 0; hit < foundAt[rate].size(); ++hit)
                differing += (foundAt[rate][hit] > 0) != (foundAt[referenceRate][hit] > 0);
            EXPECT_LE (differing, 1) << loop.name << ": hits found at " << rateName (rate) << " and not at 48 kHz or back";
        }
        RecordProperty (std::string (loop.name), figures.str());
        std::cout << loop.name << ':' << figures.str() << '\n';
    }
}

// The ghost-note loop: 0 % hears only the kicks and the backbeat, 100 % every ghost note; no
// setting fires twice on one hit.
TEST_F (RecordedLoops, SensitivityChoosesBetweenAccentsAndGhostNotes)
{
    const auto& loop = hitLoops()[3];
    ASSERT_EQ (loop.name, "ghost-sixteenths");
    const auto onsets = loop.onsets();
    const float loudest =
        std::max_element (onsets.begin(), onsets.end(), [] (auto& a, auto& b) { return a.gain < b.gain; })->gain;
    const auto isAccent = [&] (size_t hit) { return onsets[hit].gain >= loudest; };
    const auto isGhost = [&] (size_t hit) { return onsets[hit].gain <= loudest * 0.26f; }; // 12 dB down or more

    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        const auto least = score (loop, triggersOf (at (loop, rate), rate, oncePerHit (0.0f)));
        const auto most = score (loop, triggersOf (at (loop, rate), rate, oncePerHit (1.0f)));
        int ghosts = 0;
        for (size_t hit = 0; hit < onsets.size(); ++hit)
        {
            const std::string where = rateName (rate) + ", hit " + std::to_string (hit);
            if (isAccent (hit))
                EXPECT_EQ (least.triggersPerHit[hit], 1) << where;
            else
                EXPECT_EQ (least.triggersPerHit[hit], 0) << where;
            if (isGhost (hit))
            {
                ++ghosts;
                EXPECT_EQ (most.triggersPerHit[hit], 1) << where;
            }
            EXPECT_LE (most.triggersPerHit[hit], 1) << where;
        }
        EXPECT_EQ (least.triggers, least.found()) << rateName (rate) << ": a trigger of 0 % outside the accents";
        EXPECT_GE (ghosts, 8);
    }
}

// Above 48 kHz "Every Sample" passes on at most one transient sample per 48 kHz period, so a hit
// starts the layer about as often as at 48 kHz: within 25 % on the hand percussion. On the kit loops
// the noisy snares' rise passes the growth test over more 48 kHz periods at the higher rates, so
// they keep more; their bounds pin what the rule gives (without it they would be about 4 times the
// 48 kHz figure at 192 kHz). The engine the cycler plays on each hit is reported: a single extra
// transient sample shifts every later engine, which "Once Per Hit" avoids (the test below).
TEST_F (RecordedLoops, EverySampleTriggersAboutAsOftenPerHitAboveAsAt48kHz)
{
    const std::map<std::string_view, double> largestRatio { { "rock-eighths", 1.6 },
                                                            { "acoustic-sixteenths", 1.35 },
                                                            { "west-african-triplets", 1.25 },
                                                            { "ghost-sixteenths", 1.35 },
                                                            { "djembe-flams", 1.25 } };
    for (const auto& loop : hitLoops())
    {
        const auto snapshot = cycleSketchCycling (TransientEngine::TriggerMode::everySample);
        const auto reference = score (loop, triggersOf (at (loop, referenceRate), referenceRate, snapshot));
        std::ostringstream figures;
        figures << std::fixed << std::setprecision (2) << " 48 kHz: " << reference.triggersPerFoundHit();
        for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0 })
        {
            const auto result = score (loop, triggersOf (at (loop, rate), rate, snapshot));
            int sameEngine = 0, foundInBoth = 0;
            for (size_t hit = 0; hit < result.engineAtHit.size(); ++hit)
                if (result.engineAtHit[hit] >= 0 && reference.engineAtHit[hit] >= 0)
                {
                    ++foundInBoth;
                    sameEngine += result.engineAtHit[hit] == reference.engineAtHit[hit];
                }
            const double agreement = foundInBoth == 0 ? 0.0 : static_cast<double> (sameEngine) / foundInBoth;
            const double ratio = result.triggersPerFoundHit() / reference.triggersPerFoundHit();
            figures << ", " << rateName (rate) << ": " << result.triggersPerFoundHit() << " (x" << ratio
                    << ", Cycle Sketch's engine as at 48 kHz on " << std::setprecision (0) << 100.0 * agreement
                    << std::setprecision (2) << " %)";
            EXPECT_EQ (result.found(), reference.found()) << loop.name << " at " << rateName (rate);
            EXPECT_LE (ratio, largestRatio.at (loop.name)) << loop.name << " at " << rateName (rate);
            EXPECT_GE (ratio, 0.75) << loop.name << " at " << rateName (rate);
        }
        RecordProperty (std::string (loop.name), figures.str());
        std::cout << loop.name << " transient samples per found hit:" << figures.str() << '\n';
    }
}

// "Once Per Hit": the cycler counts hits, so Cycle Sketch plays the same engine on every hit at
// every rate.
TEST_F (RecordedLoops, OncePerHitCyclesTheSameEnginesOnTheHitsAtEveryRate)
{
    const auto snapshot = cycleSketchCycling (TransientEngine::TriggerMode::oncePerHit);
    for (const auto& loop : hitLoops())
    {
        const auto reference = score (loop, triggersOf (at (loop, referenceRate), referenceRate, snapshot));
        for (double rate : rates)
            EXPECT_EQ (score (loop, triggersOf (at (loop, rate), rate, snapshot)).engineAtHit, reference.engineAtHit)
                << loop.name << " at " << rateName (rate);
    }
}
