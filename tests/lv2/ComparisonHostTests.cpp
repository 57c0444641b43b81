// The lilv host of the benchmark's peer comparison (tools/benchmark/Lv2Host.h) on the built bundle:
// the comparison's figures mean something only if that host runs the plug-in as set.

#include "benchmark/Lv2Host.h"
#include "lv2/BuiltBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using orvenna::lv2host::Lv2Plugin;
using orvenna::lv2host::Lv2World;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double twoPi = 6.283185307179586;

/** A block of a hit: a 0.2 peak tone at 110 Hz that decays, alike in both channels. */
std::vector<float> hitBlock()
{
    std::vector<float> block (blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        const double t = n / sampleRate;
        block[static_cast<std::size_t> (n)] = static_cast<float> (0.2 * std::exp (-t * 30.0) * std::sin (twoPi * 110.0 * t));
    }
    return block;
}

struct StereoBlock
{
    std::vector<float> left = std::vector<float> (blockSize);
    std::vector<float> right = std::vector<float> (blockSize);
};

/** The last of `numBlocks` blocks the plug-in gives for the hit repeated. */
StereoBlock lastOfBlocks (Lv2Plugin& plugin, int numBlocks)
{
    const auto input = hitBlock();
    const float* in[] { input.data(), input.data() };
    StereoBlock output;
    float* out[] { output.left.data(), output.right.data() };
    for (int n = 0; n < numBlocks; ++n)
        plugin.process (in, out, blockSize);
    return output;
}

double rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const auto sample : samples)
        sum += static_cast<double> (sample) * sample;
    return std::sqrt (sum / static_cast<double> (samples.size()));
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float sample) { return std::isfinite (sample); });
}
} // namespace

TEST (Lv2ComparisonHost, RunsTheBuiltBundleOnAHit)
{
    const Lv2World world (ORVENNA_LV2_BUNDLE);
    Lv2Plugin plugin (world, ORVENNA_LV2_URI, sampleRate, blockSize);
    ASSERT_TRUE (plugin.isValid());

    const auto output = lastOfBlocks (plugin, 1);
    EXPECT_TRUE (allFinite (output.left));
    EXPECT_TRUE (allFinite (output.right));
    EXPECT_GT (rms (output.left), 0.01);
    EXPECT_GT (rms (output.right), 0.01);
}

// The comparison sets presets this way: a value that never arrived would time the defaults.
TEST (Lv2ComparisonHost, ParameterValuesReachThePlugin)
{
    const Lv2World world (ORVENNA_LV2_BUNDLE);
    Lv2Plugin asBuilt (world, ORVENNA_LV2_URI, sampleRate, blockSize);
    Lv2Plugin quieter (world, ORVENNA_LV2_URI, sampleRate, blockSize);
    ASSERT_TRUE (asBuilt.isValid() && quieter.isValid());

    constexpr float outputGain = 0.25f; // about -12 dB, as a linear factor
    quieter.setParameter (orvenna::lv2test::parameterUri ("output_gain"), outputGain);

    // Ten blocks: well past the output gain's glide.
    const auto reference = lastOfBlocks (asBuilt, 10);
    const auto result = lastOfBlocks (quieter, 10);
    EXPECT_NEAR (rms (result.left) / rms (reference.left), outputGain, 0.01);
    EXPECT_NEAR (rms (result.right) / rms (reference.right), outputGain, 0.01);
}

TEST (Lv2ComparisonHost, APlugInTheWorldLacksIsNotValid)
{
    const Lv2World world (ORVENNA_LV2_BUNDLE);
    EXPECT_FALSE (Lv2Plugin (world, "http://calf.sourceforge.net/plugins/TransientDesigner", sampleRate, blockSize).isValid());
}
