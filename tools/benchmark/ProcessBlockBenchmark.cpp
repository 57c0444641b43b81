// Processes 48 kHz stereo drum-like material in 512-sample blocks through the processor's
// processBlock and reports nanoseconds per stereo frame and the real-time factor.

#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int materialSeconds = 4;

struct ParameterValue
{
    std::string id;
    float value;
};

float gain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

/** Four seconds of kick, snare and hats at 120 BPM, slightly different in each channel. */
juce::AudioBuffer<float> makeDrumMaterial()
{
    const int length = static_cast<int> (sampleRate) * materialSeconds;
    juce::AudioBuffer<float> material (2, length);
    std::uint32_t noiseState = 0x2545f491u;
    const int sixteenth = static_cast<int> (sampleRate * 0.125);

    for (int n = 0; n < length; ++n)
    {
        const int step = (n / sixteenth) % 16;
        const float t = static_cast<float> (n % sixteenth) / static_cast<float> (sampleRate);
        noiseState = noiseState * 1664525u + 1013904223u;
        const float noise = static_cast<float> (static_cast<std::int32_t> (noiseState)) * 0x1p-31f;

        float kick = 0.0f;
        if (step % 4 == 0)
            kick = 0.8f * std::exp (-t * 18.0f) * std::sin (6.2831855f * (50.0f * t + 40.0f * (1.0f - std::exp (-t * 30.0f))));
        const float snare = (step % 8 == 4) ? 0.5f * std::exp (-t * 25.0f) * noise : 0.0f;
        const float hat = 0.12f * std::exp (-t * 90.0f) * noise;

        material.setSample (0, n, kick + snare + hat);
        material.setSample (1, n, kick + 0.8f * snare + 1.2f * hat);
    }
    return material;
}

const juce::AudioBuffer<float>& drumMaterial()
{
    static const auto material = makeDrumMaterial();
    return material;
}

void setParameter (OrvennaAudioProcessor& processor, const juce::String& id, float plainValue)
{
    if (auto* parameter = processor.parameterTree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void setAll (OrvennaAudioProcessor& processor, const std::vector<ParameterValue>& values)
{
    for (const auto& v : values)
        setParameter (processor, juce::String (v.id), v.value);
}

/** The factory presets' values, applied over the defaults. */
std::vector<std::pair<std::string, std::vector<ParameterValue>>> factoryPresetValues()
{
    const float trim = gain (3.0f);
    return {
        { "Init", {} },
        { "PunchyDrums",
          { { "attack", 6 }, { "sustain", -6 }, { "body_tilt", 2 }, { "body_damp", 0.2f }, { "syn_engine", 1 },
            { "syn_level", gain (-18) }, { "syn_decay", 0.3f }, { "syn_noise_dur", 30 }, { "syn_imp_freq", 2000 },
            { "syn_imp_res", 0.5f }, { "env_sens", 0.7f }, { "env_attack", 5 }, { "env_release", 80 }, { "output_gain", trim } } },
        { "SnapGate",
          { { "attack", 12 }, { "sustain", -20 }, { "body_gain", gain (-2) }, { "body_tilt", 3 }, { "body_damp", 0.05f },
            { "dry_wet", 1 }, { "output_gain", trim }, { "env_sens", 0.9f }, { "env_attack", 1.5f }, { "env_release", 30 },
            { "mot_atk_en", 1 }, { "mot_atk_rate", 7 }, { "mot_atk_depth", 0.55f }, { "mot_atk_shape", 3 },
            { "mot_sus_en", 1 }, { "mot_sus_rate", 7 }, { "mot_sus_depth", 0.65f }, { "mot_sus_shape", 3 } } },
        { "SoftLift",
          { { "attack", -2.5f }, { "sustain", 10 }, { "body_gain", gain (-1) }, { "body_tilt", -3 }, { "body_damp", 0.45f },
            { "syn_engine", 5 }, { "syn_level", gain (-30) }, { "syn_decay", 0.85f }, { "syn_air_freq", 6200 },
            { "syn_air_bw", 0.25f }, { "dry_wet", 0.42f }, { "output_gain", trim }, { "env_sens", 0.45f },
            { "env_attack", 24 }, { "env_release", 260 }, { "mot_sus_en", 1 }, { "mot_sus_rate", 2 },
            { "mot_sus_depth", 0.55f }, { "mot_sus_shape", 0 }, { "mot_btilt_en", 1 }, { "mot_btilt_rate", 3 },
            { "mot_btilt_depth", 0.3f }, { "mot_btilt_shape", 1 }, { "mot_bdamp_en", 1 }, { "mot_bdamp_rate", 11 },
            { "mot_bdamp_depth", 0.35f }, { "mot_bdamp_shape", 0 } } },
        { "ClickTrace",
          { { "attack", 10 }, { "sustain", -18 }, { "body_tilt", 5 }, { "body_damp", 0.05f }, { "syn_engine", 6 },
            { "syn_level", gain (-13) }, { "syn_decay", 0.14f }, { "syn_click_pitch", 420 }, { "syn_click_sweep", 0.92f },
            { "dry_wet", 1 }, { "output_gain", trim }, { "env_sens", 0.9f }, { "env_attack", 1 }, { "env_release", 25 },
            { "mot_slevel_en", 1 }, { "mot_slevel_rate", 10 }, { "mot_slevel_depth", 0.45f }, { "mot_slevel_shape", 3 },
            { "mot_spa_en", 1 }, { "mot_spa_rate", 7 }, { "mot_spa_depth", 0.55f }, { "mot_spa_shape", 2 },
            { "mot_spb_en", 1 }, { "mot_spb_rate", 9 }, { "mot_spb_depth", 0.5f }, { "mot_spb_shape", 1 } } },
        { "FmKnock",
          { { "attack", -1 }, { "sustain", 8 }, { "body_gain", gain (1.5f) }, { "body_tilt", -5 }, { "body_damp", 0.25f },
            { "syn_engine", 2 }, { "syn_level", gain (-11) }, { "syn_decay", 0.65f }, { "syn_fm_ratio", 0.75f },
            { "syn_fm_index", 7.5f }, { "dry_wet", 0.82f }, { "output_gain", trim }, { "env_sens", 0.78f },
            { "env_attack", 8 }, { "env_release", 165 }, { "mot_bgain_en", 1 }, { "mot_bgain_rate", 3 },
            { "mot_bgain_depth", 0.35f }, { "mot_bgain_shape", 1 }, { "mot_sdecay_en", 1 }, { "mot_sdecay_rate", 4 },
            { "mot_sdecay_depth", 0.45f }, { "mot_sdecay_shape", 0 }, { "mot_spa_en", 1 }, { "mot_spa_rate", 8 },
            { "mot_spa_depth", 0.35f }, { "mot_spa_shape", 1 }, { "mot_spb_en", 1 }, { "mot_spb_rate", 12 },
            { "mot_spb_depth", 0.3f }, { "mot_spb_shape", 0 } } },
        { "DustMachine",
          { { "attack", -4 }, { "sustain", 14 }, { "body_gain", gain (-3) }, { "body_tilt", -8 }, { "body_damp", 0.82f },
            { "syn_engine", 0 }, { "syn_level", gain (-12) }, { "syn_decay", 0.9f }, { "syn_noise_dur", 180 },
            { "dry_wet", 0.9f }, { "output_gain", trim }, { "env_sens", 0.62f }, { "env_attack", 18 },
            { "env_release", 300 }, { "mot_bdamp_en", 1 }, { "mot_bdamp_rate", 7 }, { "mot_bdamp_depth", 0.45f },
            { "mot_bdamp_shape", 4 }, { "mot_btilt_en", 1 }, { "mot_btilt_rate", 1 }, { "mot_btilt_depth", 0.5f },
            { "mot_btilt_shape", 4 }, { "mot_slevel_en", 1 }, { "mot_slevel_rate", 12 }, { "mot_slevel_depth", 0.4f },
            { "mot_slevel_shape", 4 }, { "mot_spa_en", 1 }, { "mot_spa_rate", 5 }, { "mot_spa_depth", 0.6f },
            { "mot_spa_shape", 4 } } },
        { "CycleSketch",
          { { "attack", 8 }, { "sustain", -10 }, { "body_tilt", 2 }, { "body_damp", 0.18f }, { "syn_engine", 1 },
            { "eng_cycle_en", 1 }, { "eng_cycle_mode", 2 }, { "eng_cycle_hold", 1 }, { "syn_level", gain (-9) },
            { "syn_decay", 0.34f }, { "syn_noise_dur", 22 }, { "syn_imp_freq", 3600 }, { "syn_imp_res", 0.72f },
            { "syn_fm_ratio", 5 }, { "syn_fm_index", 8 }, { "syn_ws_drive", 12 }, { "syn_ws_tone", 0.82f },
            { "syn_add_bright", 0.95f }, { "syn_add_inharm", 0.58f }, { "syn_air_freq", 5200 }, { "syn_air_bw", 0.32f },
            { "syn_click_pitch", 320 }, { "syn_click_sweep", 0.8f }, { "dry_wet", 0.88f }, { "output_gain", trim },
            { "env_sens", 0.88f }, { "env_attack", 2.5f }, { "env_release", 70 }, { "mot_atk_en", 1 },
            { "mot_atk_rate", 6 }, { "mot_atk_depth", 0.45f }, { "mot_atk_shape", 2 }, { "mot_slevel_en", 1 },
            { "mot_slevel_rate", 10 }, { "mot_slevel_depth", 0.55f }, { "mot_slevel_shape", 3 }, { "mot_sdecay_en", 1 },
            { "mot_sdecay_rate", 7 }, { "mot_sdecay_depth", 0.45f }, { "mot_sdecay_shape", 2 }, { "mot_spa_en", 1 },
            { "mot_spa_rate", 7 }, { "mot_spa_depth", 0.5f }, { "mot_spa_shape", 2 }, { "mot_spb_en", 1 },
            { "mot_spb_rate", 9 }, { "mot_spb_depth", 0.45f }, { "mot_spb_shape", 4 } } },
        { "EvolvingTexture",
          { { "attack", 3 }, { "sustain", 6 }, { "body_damp", 0.4f }, { "syn_engine", 5 }, { "syn_level", gain (-12) },
            { "syn_decay", 0.7f }, { "syn_air_freq", 3000 }, { "syn_air_bw", 0.6f }, { "dry_wet", 0.8f },
            { "output_gain", trim }, { "env_sens", 0.8f }, { "env_attack", 15 }, { "env_release", 150 },
            { "mot_atk_en", 1 }, { "mot_atk_rate", 5 }, { "mot_atk_depth", 0.4f }, { "mot_atk_shape", 0 },
            { "mot_sus_en", 1 }, { "mot_sus_rate", 4 }, { "mot_sus_depth", 0.3f }, { "mot_sus_shape", 1 },
            { "mot_btilt_en", 1 }, { "mot_btilt_rate", 2 }, { "mot_btilt_depth", 0.5f }, { "mot_btilt_shape", 0 },
            { "mot_spa_en", 1 }, { "mot_spa_rate", 3 }, { "mot_spa_depth", 0.4f }, { "mot_spa_shape", 0 } } },
    };
}

std::vector<ParameterValue> worstCaseValues()
{
    std::vector<ParameterValue> values { { "syn_engine", 4 }, { "syn_level", 0.5f }, { "body_damp", 1 } };
    for (const auto* lane : { "mot_atk", "mot_sus", "mot_bgain", "mot_btilt", "mot_bdamp", "mot_slevel", "mot_sdecay", "mot_spa", "mot_spb" })
        values.push_back ({ std::string (lane) + "_en", 1.0f });
    return values;
}

enum class Input
{
    drums,
    silenceAfterDrums
};

void processMaterial (benchmark::State& state, const std::vector<ParameterValue>& values, Input input)
{
    OrvennaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    setAll (processor, values);

    const auto& material = drumMaterial();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    const auto nextBlock = [&] (bool silent) {
        if (silent)
            block.clear();
        else
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, material, c, position, blockSize);
        position = (position + blockSize) % (material.getNumSamples() - blockSize);
        processor.processBlock (block, midi);
    };

    // Let every envelope, burst and filter reach its running state (or, for silence, decay from it).
    for (int n = 0; n < 2 * static_cast<int> (sampleRate) / blockSize; ++n)
        nextBlock (false);

    const bool silent = input == Input::silenceAfterDrums;
    for (auto _ : state)
    {
        nextBlock (silent);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void registerCase (const std::string& name, std::vector<ParameterValue> values, Input input = Input::drums)
{
    benchmark::RegisterBenchmark (name.c_str(), [values, input] (benchmark::State& state) { processMaterial (state, values, input); });
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& [name, values] : factoryPresetValues())
        registerCase ("Preset/" + name, values);

    const char* engineNames[] = { "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click" };
    for (int engine = 0; engine < 7; ++engine)
        registerCase (std::string ("Engine/") + engineNames[engine],
                      { { "syn_engine", static_cast<float> (engine) }, { "syn_level", 0.5f } });

    registerCase ("WorstCase", worstCaseValues());
    registerCase ("SilenceAfterDrums/Init", {}, Input::silenceAfterDrums);
    registerCase ("SilenceAfterDrums/DustMachine", factoryPresetValues()[6].second, Input::silenceAfterDrums);
    registerCase ("SilenceAfterDrums/WorstCase", worstCaseValues(), Input::silenceAfterDrums);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
