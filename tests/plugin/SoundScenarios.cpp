/*
 * Builds named lists of sound scenarios for whole-plug-in renders, then renders and fingerprints
 * them. Each SoundSetup picks a factory program and adds settings in plain units on top of it.
 * renderSetup makes a fresh processor, loads the program first, then applies the settings in list
 * order, so later entries override earlier ones and the preset. It prepares for the largest block
 * of the partition and processes the input in blocks whose sizes cycle through that partition.
 * digestOf reduces the result to a 64-bit hash of every sample's bits, so two renders match only
 * when every sample is bit-identical.
 */
#include "plugin/SoundScenarios.h"

#include "presets/FactoryPresets.h"

#include <algorithm>
#include <cstring>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace test_support
{
namespace
{
// Lane id prefixes in lane order. addLane appends the _en, _depth, _rate and _shape suffixes to
// them.
constexpr const char* laneIds[] = { "mot_atk",    "mot_sus",    "mot_bgain", "mot_btilt", "mot_bdamp",
                                    "mot_slevel", "mot_sdecay", "mot_spa",   "mot_spb" };
// Shape choices run from 0 to 4.
constexpr int numShapes = 5;
// Rate choice indices: 6 when a lane runs alone, 10 when all lanes share one shape.
constexpr float sixteenthRate = 6.0f;
constexpr float sixteenthTripletRate = 10.0f;

/** Something for every lane to move: shaping, body, a loud synthesized layer and every engine in turn. */
SoundSetup motionBase (std::string name)
{
    // Program 0 plus shaping, body, synth layer and the engine cycler, so every lane has something
    // audible to modulate.
    return { std::move (name),
             0,
             { { "attack", 6.0f },
               { "sustain", -6.0f },
               { "body_gain", 0.5f },
               { "body_damp", 0.3f },
               { "syn_level", 0.25f },
               { "eng_cycle_en", 1.0f } } };
}

// Turns a lane on at full depth with the given rate and shape indices. The settings are appended,
// so they apply after anything already in the list.
void addLane (SoundSetup& setup, const std::string& lane, float rateIndex, float shapeIndex)
{
    setup.settings.push_back ({ lane + "_en", 1.0f });
    setup.settings.push_back ({ lane + "_depth", 1.0f });
    setup.settings.push_back ({ lane + "_rate", rateIndex });
    setup.settings.push_back ({ lane + "_shape", shapeIndex });
}

void apply (juce::AudioProcessorValueTreeState& tree, const PlainSetting& setting)
{
    auto* parameter = tree.getParameter (setting.id);
    jassert (parameter != nullptr);
    // PlainSetting holds the value in the parameter's own units, so it is normalised before it is
    // set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}
} // namespace

// One setup per factory program, with no settings added, so the render hears each preset exactly
// as stored.
std::vector<SoundSetup> factoryPresetSetups()
{
    std::vector<SoundSetup> setups;
    for (int program = 0; program < ostrevane::orvenna::presets::getNumFactoryPresets(); ++program)
    {
        const auto name = ostrevane::orvenna::presets::getFactoryPreset (program)->name;
        setups.push_back ({ "preset " + std::string (name), program, {} });
    }
    return setups;
}

// Yields 15 setups: 9 single lanes, 1 with all lanes, and 1 per shape for all 5 shapes.
std::vector<SoundSetup> motionSetups()
{
    std::vector<SoundSetup> setups;
    for (const char* lane : laneIds)
    {
        setups.push_back (motionBase (std::string ("lane ") + lane));
        addLane (setups.back(), lane, sixteenthRate, 0.0f);
    }

    setups.push_back (motionBase ("all lanes"));
    // Each lane gets its own rate and shape. Lane 0 gets rate 4 and shape 0; lane 8 gets rate 12
    // and shape 3, since 8 % 5 is 3.
    for (int lane = 0; lane < 9; ++lane)
        addLane (setups.back(), laneIds[lane], static_cast<float> (lane + 4), static_cast<float> (lane % numShapes));

    for (int shape = 0; shape < numShapes; ++shape)
    {
        setups.push_back (motionBase ("all lanes in shape " + std::to_string (shape)));
        for (const char* lane : laneIds)
            addLane (setups.back(), lane, sixteenthTripletRate, static_cast<float> (shape));
    }
    return setups;
}

std::vector<SoundSetup> engineSetups()
{
    std::vector<SoundSetup> setups;
    // Engine choices 0 to 6, each at synth level 0.5.
    for (int engine = 0; engine < 7; ++engine)
        setups.push_back (
            { "engine " + std::to_string (engine), 0, { { "syn_engine", static_cast<float> (engine) }, { "syn_level", 0.5f } } });

    // Cycle modes 0 to 2, each with hold index 1.
    for (int mode = 0; mode < 3; ++mode)
        setups.push_back ({ "cycle mode " + std::to_string (mode),
                            0,
                            { { "syn_level", 0.5f },
                              { "eng_cycle_en", 1.0f },
                              { "eng_cycle_mode", static_cast<float> (mode) },
                              { "eng_cycle_hold", 1.0f } } });
    return setups;
}

std::vector<SoundSetup> triggerSetups()
{
    std::vector<SoundSetup> setups;
    for (float sensitivity : { 0.5f, 1.0f })
        setups.push_back ({ "once per hit, sensitivity " + std::to_string (juce::roundToInt (sensitivity * 100.0f)),
                            0,
                            { { "trig_mode", 1.0f },
                              { "trig_sens", sensitivity },
                              { "syn_level", 0.5f },
                              { "body_damp", 0.5f },
                              { "eng_cycle_en", 1.0f } } });
    return setups;
}

juce::AudioBuffer<float> renderSetup (const SoundSetup& setup, const juce::AudioBuffer<float>& input, double sampleRate,
                                      const std::vector<int>& partition)
{
    OrvennaAudioProcessor processor;
    // The program is loaded before the settings, so the settings override the preset's values.
    processor.setCurrentProgram (setup.program);
    for (const auto& setting : setup.settings)
        apply (processor.parameterTree, setting);

    // partition must not be empty, and its sizes must be positive for the loop below to move
    // forward.
    const int largestBlock = *std::max_element (partition.begin(), partition.end());
    processor.setRateAndBufferSizeDetails (sampleRate, largestBlock);
    processor.prepareToPlay (sampleRate, largestBlock);

    // The copy is processed in place: each block aliases the copy's channel pointers from `start`,
    // so the processor writes straight into `audio`.
    juce::AudioBuffer<float> audio (input);
    juce::MidiBuffer noMidi;
    size_t next = 0;
    for (int start = 0; start < audio.getNumSamples();)
    {
        // The last block is cut to the samples left. For example, 1000 samples with partition
        // {256, 64} give 256, 64, 256, 64, 256, 64 and then 40.
        const int length = std::min (partition[next], audio.getNumSamples() - start);
        next = (next + 1) % partition.size();
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, noMidi);
        start += length;
    }
    processor.releaseResources();
    return audio;
}

std::uint64_t digestOf (const juce::AudioBuffer<float>& audio)
{
    // 64-bit FNV offset basis; the multiplier below is the 64-bit FNV prime.
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            // memcpy reads the float's bit pattern without breaking aliasing rules. Bytes are
            // hashed from low to high, channel by channel, so a change of order between channels
            // alters the digest.
            std::uint32_t bits;
            const float sample = audio.getSample (channel, n);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

} // namespace test_support
