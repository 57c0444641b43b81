/*
 * Runs every resynthesis engine at seven sample rates through eight corners of extreme settings.
 * Each corner feeds half a second of alternating tone and pulse hits in 512-sample blocks, and
 * every output sample must be finite and no larger in magnitude than clipperBound. loudest builds
 * each corner's snapshot. It finds the engine's own parameters through the member pointers in
 * engineFields and sets them to the ends of the ranges in firstEngineParameters and
 * secondEngineParameters.
 */
#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace ostrevane::orvenna::dsp;

// Contract: with finite input, every engine at every sample rate a host may use, with its own
// parameters at the ends of their ranges and every gain at its maximum, gives finite output within
// the soft clipper's bound, with motion lanes sweeping everything at full depth or without them.
namespace
{
// Every output sample's magnitude is checked against this product.
constexpr float clipperBound = 1.5f * 0.8912509f;
constexpr int blockSize = 512;

/** Each engine's own parameters in the snapshot; the second is null for the Noise burst. */
struct EngineFields
{
    // Member pointers let loudest set any engine's parameters by index alone, without a switch on
    // the engine.
    float ParameterSnapshot::*first;
    float ParameterSnapshot::*second;
};

// Entries must follow engine index order, because loudest indexes this array with c.engine.
constexpr std::array<EngineFields, numResynthEngines> engineFields { {
    { &ParameterSnapshot::noiseDurationMs, nullptr },
    { &ParameterSnapshot::impFreq, &ParameterSnapshot::impResonance },
    { &ParameterSnapshot::fmRatio, &ParameterSnapshot::fmIndex },
    { &ParameterSnapshot::waveshapeDrive, &ParameterSnapshot::waveshapeTone },
    { &ParameterSnapshot::additiveBrightness, &ParameterSnapshot::additiveInharmonicity },
    { &ParameterSnapshot::airFreq, &ParameterSnapshot::airBandwidth },
    { &ParameterSnapshot::clickPitch, &ParameterSnapshot::clickSweep },
} };

struct ExtremeCase
{
    double sampleRate;
    int engine;
};

// gtest calls this overload to print a case by engine and rate in failure messages.
void PrintTo (const ExtremeCase& c, std::ostream* stream)
{
    *stream << "engine " << c.engine << " at " << c.sampleRate << " Hz";
}

/** Four hits a second, a decaying tone and a 64-sample full-scale pulse in turn; the second channel
    is the first inverted. */
float hits (int channel, int n, double sampleRate)
{
    // A hit starts every quarter second; for example, at 8000 Hz the period is 2000 samples. Even
    // hits are a decaying tone and odd hits a 64-sample pulse at 1.0.
    const int period = static_cast<int> (sampleRate / 4.0);
    const int sinceHit = n % period;
    const int hit = n / period;
    const float t = static_cast<float> (sinceHit) / static_cast<float> (sampleRate);
    const float sample = hit % 2 == 0 ? std::exp (-t * 40.0f) * std::sin (t * 900.0f) : (sinceHit < 64 ? 1.0f : 0.0f);
    // The inverted second channel drives the engine with both polarities at once.
    return channel == 0 ? sample : -sample;
}

ParameterSnapshot loudest (const ExtremeCase& c, bool firstAtMaximum, bool secondAtMaximum, bool motion)
{
    ParameterSnapshot snapshot;
    snapshot.attack = 15.0f;
    snapshot.sustain = 24.0f;
    snapshot.bodyGain = 3.9810717f;
    // The two flags also move tilt, synthDecay and damping to their ends, so every corner pushes
    // several shared parameters together.
    snapshot.bodyTilt = firstAtMaximum ? 12.0f : -12.0f;
    snapshot.bodyDamping = secondAtMaximum ? 1.0f : 0.0f;
    snapshot.synthLevel = 3.9810717f;
    snapshot.synthDecay = firstAtMaximum ? 1.0f : 0.1f;
    snapshot.engineIndex = c.engine;
    snapshot.outputGain = 3.9810717f;

    const auto& fields = engineFields[static_cast<size_t> (c.engine)];
    const auto& first = firstEngineParameters[static_cast<size_t> (c.engine)];
    snapshot.*fields.first = firstAtMaximum ? first.maximum : first.minimum;
    if (fields.second != nullptr)
    {
        // Only entry 0 has no second parameter, so the second ranges start at engine 1 and are
        // indexed with engine - 1.
        const auto& second = secondEngineParameters[static_cast<size_t> (c.engine) - 1];
        snapshot.*fields.second = secondAtMaximum ? second.maximum : second.minimum;
    }

    for (auto& lane : snapshot.motion)
    {
        lane.enabled = motion;
        lane.depth = 1.0f;
        lane.rateIndex = 7;                        // 1/32, the fastest
        lane.shapeIndex = secondAtMaximum ? 3 : 2; // square or saw: the ends of every range
    }
    snapshot.envSensitivity = 1.0f;
    snapshot.bpm = 300.0f;
    return snapshot;
}

class ExtremeSettings : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P (ExtremeSettings, GiveFiniteOutputWithinTheClipperBound)
{
    const auto& c = GetParam();
    // Half a second gives two hits at any rate, one tone and one pulse; at 8000 Hz that is 4000
    // samples.
    const int length = static_cast<int> (c.sampleRate / 2.0);

    // Bit 0 selects the first-parameter ends, bit 1 the second, and bit 2 turns the motion lanes
    // on, giving all eight combinations.
    for (int corner = 0; corner < 8; ++corner)
    {
        const bool firstAtMaximum = (corner & 1) != 0, secondAtMaximum = (corner & 2) != 0, motion = (corner & 4) != 0;
        const auto snapshot = loudest (c, firstAtMaximum, secondAtMaximum, motion);
        // A fresh engine for each corner keeps one corner's state from reaching the next.
        TransientEngine engine;
        engine.prepare (c.sampleRate, blockSize, 2);

        juce::AudioBuffer<float> block (2, blockSize);
        // Whole 512-sample blocks are always processed, so when length is not a multiple of 512
        // the last block runs past it; for example, 4000 samples end in a block covering 3584 to
        // 4095.
        for (int start = 0; start < length; start += blockSize)
        {
            // The block is refilled each time because process overwrites its input with output.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, hits (ch, start + i, c.sampleRate));

            engine.process (block, snapshot);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float out = block.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (out) && std::abs (out) <= clipperBound)
                        << "corner " << corner << ", channel " << ch << ", sample " << start + i << ": " << out;
                }
        }
    }
}

std::vector<ExtremeCase> allEnginesAtEveryRate()
{
    std::vector<ExtremeCase> cases;
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 96000.0, 384000.0 })
        for (int engine = 0; engine < numResynthEngines; ++engine)
            cases.push_back ({ rate, engine });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EnginesAndRates, ExtremeSettings, ::testing::ValuesIn (allEnginesAtEveryRate()),
                          [] (const auto& testCase)
                          {
                              // The rate is cast to int for the name, which gives names such as
                              // Engine3At11025Hz.
                              return "Engine" + std::to_string (testCase.param.engine) + "At"
                                     + std::to_string (static_cast<int> (testCase.param.sampleRate)) + "Hz";
                          });
} // namespace
