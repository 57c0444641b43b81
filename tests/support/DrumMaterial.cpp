/*
 * Builds drum test material from the recorded one-shot files. Pattern functions fill DrumLoop hit
 * lists, and drumLoops and hitLoops build their lists once and keep them. renderLoop mixes a loop
 * into a stereo buffer at materialSampleRate, reading each file once per render. onsets and
 * distinctHits describe what a listener of that render would hear, and file helpers read, write
 * and resample audio through JUCE and sox.
 */
#include "support/DrumMaterial.h"
#include "support/WavWriting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace test_support
{

juce::File materialFolder()
{
    return juce::File (ORVENNA_MATERIAL_DIR);
}

AudioFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A missing file or an unknown format yields a default AudioFile: an empty buffer and a rate
    // of 0.
    if (reader == nullptr)
        return {};

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    return writeWav (file, audio, sampleRate, bitsPerSample);
}

int DrumLoop::distinctHits() const
{
    std::set<double> starts;
    // Only beat values are compared and offsetSeconds is ignored, so a flam's grace note and its
    // slap, which share a beat, count once here.
    for (const auto& hit : hits)
        starts.insert (hit.beat);
    return static_cast<int> (starts.size());
}

namespace
{
int startSample (const DrumLoop& loop, const LoopHit& hit)
{
    // For example, at 120 bpm a beat is 44100 * 60 / 120 = 22050 samples, so beat 0.5 starts at
    // sample 11025.
    const double samplesPerBeat = materialSampleRate * 60.0 / loop.bpm;
    return static_cast<int> (std::lround (hit.beat * samplesPerBeat + hit.offsetSeconds * materialSampleRate));
}
} // namespace

std::vector<DrumLoop::Onset> DrumLoop::onsets() const
{
    constexpr double together = 0.005;
    std::vector<Onset> starts;
    for (const auto& hit : hits)
        starts.push_back ({ startSample (*this, hit) / materialSampleRate, hit.gain });
    std::sort (starts.begin(), starts.end(), [] (const Onset& a, const Onset& b) { return a.seconds < b.seconds; });

    std::vector<Onset> merged;
    for (const auto& start : starts)
    {
        // The gap is measured from the group's first hit, whose time is kept. Hits at 0, 4 and 8
        // ms give two onsets, because 0 and 4 merge while 8 - 0 = 8 is not below 5.
        if (! merged.empty() && start.seconds - merged.back().seconds < together)
            merged.back().gain = std::max (merged.back().gain, start.gain);
        else
            merged.push_back (start);
    }
    return merged;
}

namespace
{
DrumLoop rockEighths()
{
    DrumLoop loop { "rock-eighths", 120.0, 8.0, {} };
    for (int eighth = 0; eighth < 16; ++eighth)
    {
        const double beat = eighth * 0.5;
        // Hats fall on every eighth, louder on the beat; dununba.wav falls on beats 0, 2, 4 and 6,
        // and snare.wav on beats 1, 3, 5 and 7.
        loop.hits.push_back ({ "hat.wav", beat, eighth % 2 == 0 ? 0.7f : 0.45f });
        if (eighth % 4 == 0)
            loop.hits.push_back ({ "dununba.wav", beat, 0.9f });
        if (eighth % 4 == 2)
            loop.hits.push_back ({ "snare.wav", beat, 0.8f });
    }
    return loop;
}

DrumLoop acousticSixteenths()
{
    DrumLoop loop { "acoustic-sixteenths", 100.0, 8.0, {} };
    // The pattern repeats every eight sixteenths (two beats), with an accent on each beat.
    constexpr std::string_view pattern[] = { "tom-low.wav", "hat.wav", "noise-tom.wav", "hat.wav",
                                             "snare.wav",   "hat.wav", "tom-high.wav",  "hat.wav" };
    for (int sixteenth = 0; sixteenth < 32; ++sixteenth)
    {
        const auto& file = pattern[sixteenth % 8];
        const float accent = sixteenth % 4 == 0 ? 0.9f : 0.55f;
        loop.hits.push_back ({ file, sixteenth * 0.25, accent });
    }
    return loop;
}

DrumLoop westAfricanTriplets()
{
    DrumLoop loop { "west-african-triplets", 110.0, 8.0, {} };
    constexpr std::string_view pattern[] = { "djembe-bass.wav", "djembe-tone.wav", "djembe-slap.wav",
                                             "djembe-tone.wav", "djembe-slap.wav", "djembe-slap.wav" };
    for (int triplet = 0; triplet < 24; ++triplet)
    {
        // triplet / 3.0 places the strokes at beats 0, 1/3, 2/3 and so on; dununba.wav joins every
        // sixth triplet, which is every two beats.
        loop.hits.push_back ({ pattern[triplet % 6], triplet / 3.0, triplet % 3 == 0 ? 0.9f : 0.6f });
        if (triplet % 6 == 0)
            loop.hits.push_back ({ "dununba.wav", triplet / 3.0, 0.6f });
    }
    return loop;
}
/** Kick and backbeat with hats on the eighths and ghost notes on the off sixteenths, 12 to 20 dB
    below the backbeat, each sixteenth a few milliseconds off the grid as a drummer plays it. */
DrumLoop ghostSixteenths()
{
    DrumLoop loop { "ghost-sixteenths", 96.0, 8.0, {} };
    constexpr float backbeat = 0.6f;
    constexpr float ghostDecibels[] = { -12.0f, -14.0f, -16.0f, -18.0f, -20.0f, -13.0f, -15.0f, -17.0f, -19.0f, -20.0f };
    constexpr double humanMs[] = { 0.0, 3.0, -2.0, 4.0, -3.0, 1.0, -4.0, 2.0, 3.0, -1.0, 0.0, -3.0, 2.0, 4.0, -2.0, 1.0 };
    size_t ghost = 0;
    for (int sixteenth = 0; sixteenth < 32; ++sixteenth)
    {
        const int inBar = sixteenth % 16;
        const double beat = sixteenth * 0.25;
        // Because 7 and 16 share no factor, sixteenth * 7 % 16 visits every entry once per bar,
        // and both bars get the same offsets. Sixteenth 1 maps to index 7, which is +2 ms.
        const double offset = humanMs[static_cast<size_t> (sixteenth * 7 % 16)] * 0.001;
        if (inBar == 0 || inBar == 10)
            loop.hits.push_back ({ "dununba.wav", beat, backbeat, offset });
        if (inBar == 4 || inBar == 12)
            loop.hits.push_back ({ "snare.wav", beat, backbeat, offset });
        if (inBar % 2 == 0)
            loop.hits.push_back ({ "hat.wav", beat, 0.3f, offset });
        if (inBar == 3 || inBar == 7 || inBar == 9 || inBar == 15)
        {
            const float decibels = ghostDecibels[ghost++ % std::size (ghostDecibels)];
            // For example, -12 dB gives 0.6 * 10^(-0.6), about 0.151.
            loop.hits.push_back ({ "snare.wav", beat, backbeat * std::pow (10.0f, decibels / 20.0f), offset });
        }
    }
    return loop;
}

/** Djembes in triplets played by hand: every stroke off the grid by up to 9 ms, a flam (a soft
    grace note 40 ms early) before every slap on the third triplet, and a roll of four tones 40 ms
    apart in place of the last two triplets. */
DrumLoop djembeFlams()
{
    DrumLoop loop { "djembe-flams", 100.0, 8.0, {} };
    constexpr std::string_view pattern[] = { "djembe-bass.wav", "djembe-tone.wav", "djembe-slap.wav",
                                             "djembe-tone.wav", "djembe-slap.wav", "djembe-tone.wav" };
    constexpr float gains[] = { 0.65f, 0.4f, 0.5f, 0.35f, 0.55f, 0.4f };
    constexpr double humanMs[] = { 0.0, 6.0, -5.0, 9.0, -8.0, 3.0, -2.0, 7.0, -9.0, 4.0, 5.0, -6.0 };
    // The lead applies to every stroke, including the roll, so the whole pattern sits 100 ms
    // behind the grid.
    constexpr double lead = 0.1; // room for the first grace note
    constexpr double strokeGap = 0.040;
    constexpr int rollTriplet = 22;
    // Triplets 0 to 21 cover beats 0 to 7; at 100 bpm the roll starts at beat 22 / 3 = 4.4 s plus
    // the lead, and its four strokes end 120 ms later, inside the 4.8 s loop.
    for (int triplet = 0; triplet < rollTriplet; ++triplet)
    {
        const auto step = static_cast<size_t> (triplet);
        const double beat = triplet / 3.0;
        // humanMs has twelve entries and the pattern six, so the offsets repeat every twelve
        // triplets.
        const double offset = lead + humanMs[step % std::size (humanMs)] * 0.001;
        loop.hits.push_back ({ pattern[step % 6], beat, gains[step % 6], offset });
        // triplet % 6 == 2 is the slap at pattern[2]; the grace note is the same sound at gain
        // 0.25, 40 ms earlier.
        if (triplet % 6 == 2)
            loop.hits.push_back ({ "djembe-slap.wav", beat, 0.25f, offset - strokeGap });
    }
    for (int stroke = 0; stroke < 4; ++stroke)
        loop.hits.push_back ({ "djembe-tone.wav", rollTriplet / 3.0, 0.4f, lead + stroke * strokeGap });
    return loop;
}
} // namespace

const std::vector<DrumLoop>& drumLoops()
{
    // Built on the first call and kept for the rest of the run; C++ makes this initialisation
    // thread-safe.
    static const std::vector<DrumLoop> loops { rockEighths(), acousticSixteenths(), westAfricanTriplets() };
    return loops;
}

const std::vector<DrumLoop>& hitLoops()
{
    static const std::vector<DrumLoop> loops { rockEighths(), acousticSixteenths(), westAfricanTriplets(), ghostSixteenths(),
                                               djembeFlams() };
    return loops;
}

juce::AudioBuffer<float> renderLoop (const DrumLoop& loop)
{
    const double samplesPerBeat = materialSampleRate * 60.0 / loop.bpm;
    // For example, 8 beats at 120 bpm give 8 * 22050 = 176400 samples, which is 4 s.
    const int length = static_cast<int> (std::lround (loop.lengthInBeats * samplesPerBeat));
    juce::AudioBuffer<float> mix (2, length);
    mix.clear();

    std::map<std::string_view, AudioFile> hits;
    for (const auto& hit : loop.hits)
    {
        auto& sound = hits[hit.file];
        // An unreadable file stays empty and is read again at each of its hits; since its count is
        // 0, it adds nothing to the mix.
        if (sound.audio.getNumSamples() == 0)
            sound = readAudioFile (materialFolder().getChildFile (juce::String (hit.file.data(), hit.file.size())));

        const int start = startSample (loop, hit);
        // Hits that run past the end of the loop are cut off there rather than wrapped to the
        // start.
        const int count = std::min (sound.audio.getNumSamples(), length - start);
        for (int channel = 0; channel < 2 && count > 0; ++channel)
            mix.addFrom (channel, start, sound.audio, std::min (channel, sound.audio.getNumChannels() - 1), 0, count, hit.gain);
    }
    return mix;
}

std::vector<juce::File> oneShotFiles()
{
    auto files = materialFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    // Sorted, so the order does not depend on the file system.
    std::sort (files.begin(), files.end());
    return { files.begin(), files.end() };
}

bool resampleWithSox (const juce::File& source, double sampleRate, const juce::File& destination)
{
    juce::ChildProcess sox;
    // Writes 32-bit float output, resamples with rate -v, and rounds the target rate to an
    // integer.
    const juce::StringArray command { "sox",
                                      source.getFullPathName(),
                                      "-b",
                                      "32",
                                      "-e",
                                      "floating-point",
                                      destination.getFullPathName(),
                                      "rate",
                                      "-v",
                                      juce::String (juce::roundToInt (sampleRate)) };
    if (! sox.start (command, juce::ChildProcess::wantStdErr))
        return false;
    // Reads all of the process's output until the process closes it, before waiting for it to
    // finish.
    sox.readAllProcessOutput();
    // Waits up to 60 s; success needs exit code 0 and an existing destination file.
    return sox.waitForProcessToFinish (60000) && sox.getExitCode() == 0 && destination.existsAsFile();
}

} // namespace test_support
