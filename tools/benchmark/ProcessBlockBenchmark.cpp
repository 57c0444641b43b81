// Processes stereo drum-like material in 512-sample blocks through the processor's
// processBlock and reports nanoseconds per stereo frame and the real-time factor.
// With --peer it compares the built LV2 plug-in with the reference peer instead (PeerComparison.h).

#include "benchmark/BenchmarkCases.h"
#include "benchmark/PeerComparison.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The material is always generated at this rate. The 96 kHz cases play the same samples and only
// tell the processor a different rate.
constexpr double materialRate = 48000.0;
constexpr int blockSize = 512;
// 4 s at 48 kHz is 192000 frames.
constexpr int materialSeconds = 4;

namespace params = ostrevane::orvenna::parameters;
using orvenna::benchmark::ParameterValue;
using orvenna::benchmark::worstCaseValues;
using params::ParameterIndex;

/** What a case runs: a program of the processor, settings on top, the rate and the input. */
enum class Input
{
    drums,
    silenceAfterDrums
};

struct Case
{
    int program;
    std::vector<ParameterValue> values;
    double sampleRate = 48000.0;
    Input input = Input::drums;
};

/** Four seconds of kick, snare and hats at 120 BPM, slightly different in each channel. */
juce::AudioBuffer<float> makeDrumMaterial()
{
    const int length = static_cast<int> (materialRate) * materialSeconds;
    juce::AudioBuffer<float> material (2, length);
    std::uint32_t noiseState = 0x2545f491u;
    // At 120 BPM a sixteenth lasts 0.125 s, which is 6000 samples. With 16 steps per bar, the kick
    // falls on steps 0, 4, 8 and 12, the snare on 4 and 12, and a hat on every step.
    const int sixteenth = static_cast<int> (materialRate * 0.125);

    for (int n = 0; n < length; ++n)
    {
        const int step = (n / sixteenth) % 16;
        // t restarts at each sixteenth, so every hit's envelope starts at its step boundary.
        const float t = static_cast<float> (n % sixteenth) / static_cast<float> (materialRate);
        noiseState = noiseState * 1664525u + 1013904223u;
        // The 32-bit state is read as signed and scaled by 2^-31, which gives noise in [-1, 1).
        const float noise = static_cast<float> (static_cast<std::int32_t> (noiseState)) * 0x1p-31f;

        float kick = 0.0f;
        if (step % 4 == 0)
            kick = 0.8f * std::exp (-t * 18.0f) * std::sin (6.2831855f * (50.0f * t + 40.0f * (1.0f - std::exp (-t * 30.0f))));
        const float snare = (step % 8 == 4) ? 0.5f * std::exp (-t * 25.0f) * noise : 0.0f;
        const float hat = 0.12f * std::exp (-t * 90.0f) * noise;

        material.setSample (0, n, kick + snare + hat);
        // The right channel has the snare at 0.8 times and the hats at 1.2 times the left
        // channel's level, so the two channels differ.
        material.setSample (1, n, kick + 0.8f * snare + 1.2f * hat);
    }
    return material;
}

const juce::AudioBuffer<float>& drumMaterial()
{
    // The material is built once on first use and shared by every case.
    static const auto material = makeDrumMaterial();
    return material;
}

void setAll (OrvennaAudioProcessor& processor, const std::vector<ParameterValue>& values)
{
    for (const auto& [parameter, value] : values)
        if (auto* target = processor.parameterTree.getParameter (juce::String (params::idOf (parameter))))
            target->setValueNotifyingHost (target->convertTo0to1 (value));
}

void processMaterial (benchmark::State& state, const Case& benchmarkCase)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (benchmarkCase.program);
    processor.prepareToPlay (benchmarkCase.sampleRate, blockSize);
    // The values are applied after the program is chosen, so they sit on top of the program's own
    // settings.
    setAll (processor, benchmarkCase.values);

    const auto& material = drumMaterial();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    const auto nextBlock = [&] (bool silent)
    {
        if (silent)
            block.clear();
        else
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, material, c, position, blockSize);
        // Wrapping at length minus one block keeps copyFrom inside the material: 191488 / 512 =
        // 374 blocks, after which position returns to 0.
        position = (position + blockSize) % (material.getNumSamples() - blockSize);
        processor.processBlock (block, midi);
    };

    // Let every envelope, burst and filter reach its running state (or, for silence, decay from it).
    for (int n = 0; n < 2 * static_cast<int> (benchmarkCase.sampleRate) / blockSize; ++n)
        nextBlock (false);

    // Silent cases still advance position, but they clear the block instead of copying drums into
    // it.
    const bool silent = benchmarkCase.input == Input::silenceAfterDrums;
    for (auto _ : state)
    {
        nextBlock (silent);
        // This keeps the processed block observable, so the compiler cannot drop the work.
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    // kIsRate divides by elapsed time and kInvert takes the reciprocal, so this counter reports
    // seconds per frame.
    state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio processed per second of run, at the case's own rate.
    state.counters["realtime_x"] = benchmark::Counter (frames / benchmarkCase.sampleRate, benchmark::Counter::kIsRate);
}

void registerCase (const juce::String& name, const Case& benchmarkCase)
{
    // Spaces are stripped from the name. The lambda holds its own copy of the case because it runs
    // after registerCase returns.
    benchmark::RegisterBenchmark (name.removeCharacters (" ").toRawUTF8(),
                                  [benchmarkCase] (benchmark::State& state) { processMaterial (state, benchmarkCase); });
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE stays initialised for the whole of main, before any processor is built.
    const juce::ScopedJuceInitialiser_GUI juce;

    // --peer counts only as the sole argument; any other arguments go to benchmark::Initialize.
    if (argc == 2 && std::strcmp (argv[1], "--peer") == 0)
        return orvenna::benchmark::runPeerComparison();

    // This instance only supplies the program count and names; every case builds its own
    // processor.
    OrvennaAudioProcessor programs;
    for (int program = 0; program < programs.getNumPrograms(); ++program)
    {
        registerCase ("Preset/" + programs.getProgramName (program), { program, {} });
        registerCase ("Preset96k/" + programs.getProgramName (program), { program, {}, 96000.0 });
    }

    for (size_t engine = 0; engine < params::engineLabels.size(); ++engine)
        registerCase ("Engine/" + juce::String (std::string (params::engineLabels[engine])),
                      { 0, { { ParameterIndex::engine, static_cast<float> (engine) }, { ParameterIndex::synthLevel, 0.5f } } });

    // The two trigger modes over the same settings: "Once Per Hit" runs its own detector besides
    // the shaper's, and should cost little more.
    for (size_t mode = 0; mode < params::triggerModeLabels.size(); ++mode)
        registerCase (
            "Trigger/" + juce::String (std::string (params::triggerModeLabels[mode])),
            { 0, { { ParameterIndex::triggerMode, static_cast<float> (mode) }, { ParameterIndex::synthLevel, 0.5f } } });

    const int dustMachine = 6;
    registerCase ("WorstCase", { 0, worstCaseValues() });
    registerCase ("SilenceAfterDrums/Init", { 0, {}, 48000.0, Input::silenceAfterDrums });
    registerCase ("SilenceAfterDrums/InitOncePerHit",
                  { 0, { { ParameterIndex::triggerMode, 1.0f } }, 48000.0, Input::silenceAfterDrums });
    registerCase ("SilenceAfterDrums/" + programs.getProgramName (dustMachine),
                  { dustMachine, {}, 48000.0, Input::silenceAfterDrums });
    registerCase ("SilenceAfterDrums/WorstCase", { 0, worstCaseValues(), 48000.0, Input::silenceAfterDrums });

    // All cases must be registered before Initialize and RunSpecifiedBenchmarks; Initialize
    // consumes the benchmark's flags from argc and argv.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
