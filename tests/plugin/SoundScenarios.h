#pragma once

#include "plugin/PluginProcessor.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

/** Whole-plug-in renders of recorded drums through named settings, for checks that the sound stays
    the same whatever the host does around it. */
namespace test_support
{

/** A parameter set to a value in its own units (a choice takes its index, a switch 0 or 1). */
struct PlainSetting
{
    std::string id;
    float value;
};

/** A factory program with settings on top. */
struct SoundSetup
{
    std::string name;
    int program;
    std::vector<PlainSetting> settings;
};

/** Test output names a setup by its name. */
inline void PrintTo (const SoundSetup& setup, std::ostream* out)
{
    *out << setup.name;
}

/** The nine factory presets as they are. */
std::vector<SoundSetup> factoryPresetSetups();

/** Every motion lane alone at full depth, all nine together, and all nine in each shape. */
std::vector<SoundSetup> motionSetups();

/** Each engine on its own, and the cycler in each mode. */
std::vector<SoundSetup> engineSetups();

/** "Once Per Hit" triggering at the default and the highest sensitivity, with the layer, the
    damping and the cycler it drives. */
std::vector<SoundSetup> triggerSetups();

/** The processor set up, prepared for the rate and the largest block of the partition, and run over
    `input` cut into blocks of the sizes in `partition` (repeated as needed). */
juce::AudioBuffer<float> renderSetup (const SoundSetup& setup, const juce::AudioBuffer<float>& input, double sampleRate,
                                      const std::vector<int>& partition);

/** A fingerprint of every sample's bits. */
std::uint64_t digestOf (const juce::AudioBuffer<float>& audio);

} // namespace test_support
