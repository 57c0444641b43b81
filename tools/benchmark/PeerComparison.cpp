/*
 * Times the built plug-in and a peer effect through the same LV2 host, over recorded drums and
 * then an equal length of silence, and prints three tables of verdicts against fixed targets. The
 * drums are built once and resampled to 48 kHz, and each comparison case pairs a factory preset,
 * or the worst case, with a trigger mode. In each of three rounds, every case runs a fresh peer
 * instance and then a fresh Orvenna instance, and each side keeps its fastest signal and silence
 * times. The tables find Init and the worst cases by position, so they depend on the order in
 * which comparisonCases builds the list.
 */
#include "benchmark/PeerComparison.h"

#include "benchmark/BenchmarkCases.h"
#include "benchmark/Lv2Host.h"
#include "parameters/ParameterTable.h"
#include "presets/FactoryPresets.h"
#include "support/DrumMaterial.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace orvenna::benchmark
{
namespace
{
namespace params = ostrevane::orvenna::parameters;
namespace presets = ostrevane::orvenna::presets;
using lv2host::Lv2Plugin;
using lv2host::Lv2World;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 20 s at 48 kHz is 960000 frames, which 512-sample blocks divide exactly (1875 blocks), so
// secondsToProcess drops no frames.
constexpr int loopSeconds = 20;
constexpr int rounds = 3;
constexpr auto peerName = "Calf Transient Designer";
constexpr auto peerUri = "http://calf.sourceforge.net/plugins/TransientDesigner";

constexpr double initTarget = 0.25;        // Init's time at most this share of the peer's
constexpr double presetTarget = 0.6;       // every factory preset's, in either trigger mode
constexpr double worstCaseRealTime = 500;  // the worst case at least this many times real time
constexpr double silenceToInitLimit = 2.0; // on silence, no preset above this multiple of Init

/** One of Orvenna's parameters by its ID (the last part of its LV2 URI), in its own units. */
struct Setting
{
    std::string id;
    float value;
};

struct Case
{
    std::string name;
    std::vector<Setting> settings;
    // Cases marked here appear only in the worst-case table; the drums and silence tables skip
    // them.
    bool isWorstCase = false;
};

/** The fastest seconds a run took over the loop and over the silence after it. */
struct Timing
{
    // Starting at infinity means the first keepFastest always takes the first run's times.
    double signal = std::numeric_limits<double>::infinity();
    double silence = std::numeric_limits<double>::infinity();

    void keepFastest (const Timing& other)
    {
        signal = std::min (signal, other.signal);
        silence = std::min (silence, other.silence);
    }
};

struct Result
{
    Case comparisonCase;
    Timing orvenna;
    Timing peer;
};

/** The three recorded loops of the tests, one after another until the length is filled, at 48 kHz. */
juce::AudioBuffer<float> recordedDrums()
{
    const auto sourceRate = test_support::materialSampleRate;
    // Sized at the material's own rate, because the conversion to 48 kHz happens after the buffer
    // is filled.
    juce::AudioBuffer<float> drums (2, static_cast<int> (sourceRate) * loopSeconds);
    const auto& loops = test_support::drumLoops();
    for (int start = 0, next = 0; start < drums.getNumSamples(); ++next)
    {
        // The loops cycle in order, each rendered afresh, and the last copy is cut short to end
        // exactly at the buffer's length.
        const auto loop = test_support::renderLoop (loops[static_cast<std::size_t> (next) % loops.size()]);
        const int count = std::min (loop.getNumSamples(), drums.getNumSamples() - start);
        for (int channel = 0; channel < 2; ++channel)
            drums.copyFrom (channel, start, loop, channel, 0, count);
        start += count;
    }

    const juce::TemporaryFile source (".wav");
    const juce::TemporaryFile resampled (".wav");
    // Writes a 32-bit WAV and resamples it with sox; any failure returns an empty buffer, which
    // runPeerComparison treats as missing material. Both temporary files are removed when they go
    // out of scope.
    if (! test_support::writeWavFile (source.getFile(), drums, sourceRate, 32)
        || ! test_support::resampleWithSox (source.getFile(), sampleRate, resampled.getFile()))
        return {};

    auto result = test_support::readAudioFile (resampled.getFile()).audio;
    if (result.getNumChannels() != 2)
        return {};
    // The resampler's output can be a few frames off, so it is cut or zero-padded to exactly
    // 960000 frames.
    result.setSize (2, static_cast<int> (sampleRate) * loopSeconds, true, true);
    return result;
}

std::vector<Setting> settingsOf (const presets::FactoryPreset& preset)
{
    std::vector<Setting> settings;
    for (std::size_t n = 0; n < preset.numValues; ++n)
        settings.push_back ({ std::string (preset.values[n].parameterId), preset.values[n].value });
    return settings;
}

std::vector<Setting> settingsOf (const std::vector<ParameterValue>& values)
{
    std::vector<Setting> settings;
    for (const auto& [parameter, value] : values)
        settings.push_back ({ params::idOf (parameter), value });
    return settings;
}

/** Every factory preset in the first trigger mode, then every one in the second, then the worst
    case in both. Init in the first mode sets nothing but the mode's default: program 0. */
std::vector<Case> comparisonCases()
{
    std::vector<Case> cases;
    // The mode is sent as its index as a float: 0 for the first label, 1 for the second.
    const auto triggerMode = params::idOf (params::ParameterIndex::triggerMode);
    const auto modeName = [] (std::size_t mode) { return std::string (params::triggerModeLabels[mode]); };

    // Mode is the outer loop, so with P presets, case n is preset n % P in mode n / P; both the
    // signal and silence tables rely on this layout.
    for (std::size_t mode = 0; mode < params::triggerModeLabels.size(); ++mode)
        for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
        {
            const auto& preset = *presets::getFactoryPreset (index);
            auto settings = settingsOf (preset);
            settings.push_back ({ triggerMode, static_cast<float> (mode) });
            cases.push_back ({ std::string (preset.name) + " / " + modeName (mode), settings });
        }

    // The worst cases come last, after all 2P preset cases.
    for (std::size_t mode = 0; mode < params::triggerModeLabels.size(); ++mode)
    {
        auto settings = settingsOf (worstCaseValues());
        settings.push_back ({ triggerMode, static_cast<float> (mode) });
        cases.push_back ({ "Worst case / " + modeName (mode), settings, true });
    }
    return cases;
}

/** The processor time this thread has used: time the machine's other work takes from it does not count. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are combined into one floating-point count of seconds.
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

double secondsToProcess (Lv2Plugin& plugin, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    const auto start = threadSeconds();
    // Only whole blocks are timed; with 960000 frames there is no remainder.
    for (int offset = 0; offset + blockSize <= input.getNumSamples(); offset += blockSize)
    {
        const float* in[] { input.getReadPointer (0, offset), input.getReadPointer (1, offset) };
        // Every block overwrites the same output buffer; only the time is kept.
        plugin.process (in, output.getArrayOfWritePointers(), blockSize);
    }
    return threadSeconds() - start;
}

/** What every run processes: the drums, then as much silence. */
struct Material
{
    juce::AudioBuffer<float> drums;
    juce::AudioBuffer<float> silence;
};

/** A fresh instance, given its settings in one untimed block of silence, then timed over the drums
    and over the silence after them. */
Timing timeOneRun (const Lv2World& world, const std::string& uri, const std::vector<Setting>& settings, const Material& material)
{
    // A fresh instance for every run, so no state carries over from an earlier case or round.
    Lv2Plugin plugin (world, uri, sampleRate, blockSize);
    for (const auto& [id, value] : settings)
        plugin.setParameter (uri + ":" + id, value);

    juce::AudioBuffer<float> output (2, blockSize);
    // The queued changes are delivered in this untimed block, using the first 512 samples of
    // silence, so the timed loop does not pay for them.
    plugin.process (material.silence.getArrayOfReadPointers(), output.getArrayOfWritePointers(), blockSize);

    Timing timing;
    timing.signal = secondsToProcess (plugin, material.drums, output);
    // The silence runs on the same instance right after the drums, so it measures how the plug-in
    // behaves while its state decays from the loop.
    timing.silence = secondsToProcess (plugin, material.silence, output);
    return timing;
}

double nanosecondsPerFrame (double seconds)
{
    // For example, 0.0192 s spread over 960000 frames gives 20 ns per frame.
    return seconds * 1.0e9 / (sampleRate * loopSeconds);
}

const char* verdict (bool met)
{
    return met ? "PASS" : "MISS";
}

void printSignalTable (const std::vector<Result>& results)
{
    std::printf ("\nDrums: ns per stereo frame, Orvenna / peer\n");
    std::printf ("%-34s %9s %9s %8s  %-9s %s\n", "Case", "Orvenna", "Peer", "Ratio", "Target", "");
    for (std::size_t n = 0; n < results.size(); ++n)
    {
        const auto& [comparisonCase, orvenna, peer] = results[n];
        if (comparisonCase.isWorstCase)
            continue;
        // Below 1 means Orvenna took less time than the peer.
        const double ratio = orvenna.signal / peer.signal;
        // Only n == 0 gets initTarget. Init in the second mode sits at index P, so it is held to
        // presetTarget like any other preset.
        const double target = n == 0 ? initTarget : presetTarget; // the first case is Init, as program 0
        std::printf ("%-34s %9.1f %9.1f %7.3fx  <= %.2fx  %s\n", comparisonCase.name.c_str(),
                     nanosecondsPerFrame (orvenna.signal), nanosecondsPerFrame (peer.signal), ratio, target,
                     verdict (ratio <= target));
    }
}

void printWorstCaseTable (const std::vector<Result>& results)
{
    std::printf ("\nWorst case (Additive engine, damping 100 %%, all nine lanes on) on the drums\n");
    std::printf ("%-34s %9s %9s %8s %11s  %-9s %s\n", "Case", "Orvenna", "Peer", "Ratio", "Real time", "Target", "");
    for (const auto& [comparisonCase, orvenna, peer] : results)
    {
        if (! comparisonCase.isWorstCase)
            continue;
        // For example, 20 s of drums processed in 0.04 s gives 500 times real time, which just
        // meets the target.
        const double realTime = loopSeconds / orvenna.signal;
        std::printf ("%-34s %9.1f %9.1f %7.3fx %10.0fx  >= %.0fx  %s\n", comparisonCase.name.c_str(),
                     nanosecondsPerFrame (orvenna.signal), nanosecondsPerFrame (peer.signal), orvenna.signal / peer.signal,
                     realTime, worstCaseRealTime, verdict (realTime >= worstCaseRealTime));
    }
}

/** Silence must cost less than the drums did, and no preset more than twice Init in the same
    trigger mode. */
void printSilenceTable (const std::vector<Result>& results)
{
    std::printf ("\nDigital silence after the drums: ns per stereo frame\n");
    std::printf ("%-34s %9s %9s %8s %8s  %-18s %s\n", "Case", "Orvenna", "Peer", "/ drums", "/ Init", "Target", "");
    // The number of presets is also the number of cases in each trigger mode's block.
    const auto perMode = static_cast<std::size_t> (presets::getNumFactoryPresets());
    for (std::size_t n = 0; n < results.size(); ++n)
    {
        const auto& [comparisonCase, orvenna, peer] = results[n];
        if (comparisonCase.isWorstCase)
            continue;
        const double toDrums = orvenna.silence / orvenna.signal;
        // n - n % perMode is the first case of n's mode block, which is Init: with 8 presets, case
        // 11 is compared with case 8. Init rows therefore always show 1.
        const double toInit = orvenna.silence / results[n - n % perMode].orvenna.silence;
        std::printf ("%-34s %9.1f %9.1f %7.3fx %7.2fx  < 1x, <= %.0fx Init  %s\n", comparisonCase.name.c_str(),
                     nanosecondsPerFrame (orvenna.silence), nanosecondsPerFrame (peer.silence), toDrums, toInit,
                     silenceToInitLimit, verdict (toDrums < 1.0 && toInit <= silenceToInitLimit));
    }
}
} // namespace

int runPeerComparison()
{
    // Every installed plug-in is visible here; the peer is taken from this world.
    const Lv2World installed;
    // A probe instance, destroyed at once. A missing peer is not an error, so the program exits
    // with 0.
    if (! Lv2Plugin (installed, peerUri, sampleRate, blockSize).isValid())
    {
        std::printf ("The peer, %s (%s, Debian package calf-plugins), is not installed: no comparison.\n", peerName, peerUri);
        return 0;
    }

    const Lv2World built (ORVENNA_LV2_BUNDLE);
    // Unlike the missing peer, a bundle that will not load ends the run with exit code 1.
    if (! Lv2Plugin (built, ORVENNA_LV2_URI, sampleRate, blockSize).isValid())
    {
        std::fprintf (stderr, "Cannot load the built LV2 bundle %s\n", ORVENNA_LV2_BUNDLE);
        return 1;
    }

    Material material { recordedDrums(), {} };
    if (material.drums.getNumSamples() == 0)
    {
        std::fprintf (stderr, "Cannot build the drum loop from %s (is sox installed?)\n",
                      test_support::materialFolder().getFullPathName().toRawUTF8());
        return 1;
    }
    // Silence has the same length as the drums and is cleared so that it holds digital zeros.
    material.silence.setSize (2, material.drums.getNumSamples());
    material.silence.clear();

    std::printf ("Orvenna (%s) against the peer, %s at its default settings, both through lilv.\n", ORVENNA_LV2_BUNDLE, peerName);
    std::printf ("%d s of recorded drums at %.0f Hz, stereo, %d-sample blocks, then as much silence; each case "
                 "after a run of the peer, fastest of %d rounds.\n",
                 loopSeconds, sampleRate, blockSize, rounds);

    std::vector<Result> results;
    for (auto& comparisonCase : comparisonCases())
        results.push_back ({ std::move (comparisonCase), {}, {} });

    for (int round = 0; round < rounds; ++round)
    {
        std::printf ("Round %d of %d\n", round + 1, rounds);
        // The output is flushed so that progress shows before each long round starts.
        std::fflush (stdout);
        for (auto& result : results)
        {
            // The peer always runs just before Orvenna on the same case, so both see similar
            // machine conditions; each case keeps its own fastest peer time, although every peer
            // run uses the same default settings.
            result.peer.keepFastest (timeOneRun (installed, peerUri, {}, material));
            result.orvenna.keepFastest (timeOneRun (built, ORVENNA_LV2_URI, result.comparisonCase.settings, material));
        }
    }

    printSignalTable (results);
    printWorstCaseTable (results);
    printSilenceTable (results);
    return 0;
}

} // namespace orvenna::benchmark
