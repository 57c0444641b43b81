/*
 * Writes the triggers a render collects to a side file. writeHitFile chooses between a CSV table
 * and a one-track Standard MIDI file by the file's extension, builds the whole content in memory,
 * writes it to a hidden ".part" file beside the target and moves that over the target only when
 * everything was written, deleting it otherwise. velocityForPeak turns each hit's peak into the
 * MIDI velocity, and engineName reads the engine labels from the syn_engine parameter's choice
 * list.
 */
#include "tools/render/HitExport.h"

#include "parameters/ParameterDefinitions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace ostrevane::orvenna::render
{
namespace
{
constexpr int drumNote = 36;    // the kick of the General MIDI drum map, which samplers play by default
constexpr int drumChannel = 10; // the General MIDI drum channel
constexpr int ticksPerQuarter = 480;
constexpr int noteLengthTicks = ticksPerQuarter / 8; // a 1/32 note
constexpr float quietestDecibels = -60.0f;

juce::String decibelsText (float peak)
{
    // One decimal with a -200 dB floor, e.g. a peak of 0.5 gives "-6.0"; zero or a negative peak
    // gives "-inf".
    return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) : juce::String ("-inf");
}

juce::String hitTable (const std::vector<HitRecord>& hits, double sampleRate)
{
    // Seconds carry six decimals: sample 22050 at 44100 Hz gives 0.500000.
    juce::String table = "sample,seconds,engine,peak_dbfs\n";
    for (const auto& hit : hits)
        table << hit.sample << ',' << juce::String (static_cast<double> (hit.sample) / sampleRate, 6) << ','
              << engineName (hit.engine) << ',' << decibelsText (hit.peak) << '\n';
    return table;
}

juce::MidiFile hitMidiFile (const std::vector<HitRecord>& hits, double sampleRate, double bpm)
{
    juce::MidiMessageSequence track;
    // The tempo event is in microseconds per quarter note: 120 bpm gives 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / bpm)), 0.0);
    // At 120 bpm and 44100 Hz this is about 0.0218 ticks per sample, so sample 22050, one beat in,
    // lands on tick 480.
    const double ticksPerSample = bpm / 60.0 * ticksPerQuarter / sampleRate;
    double lastTick = 0.0;
    for (const auto& hit : hits)
    {
        const double tick = std::round (static_cast<double> (hit.sample) * ticksPerSample);
        const auto velocity = static_cast<juce::uint8> (velocityForPeak (hit.peak));
        track.addEvent (juce::MidiMessage::noteOn (drumChannel, drumNote, velocity), tick);
        track.addEvent (juce::MidiMessage::noteOff (drumChannel, drumNote), tick + noteLengthTicks);
        // The end-of-track event goes at the last note-off written, or at tick 0 when there are no
        // hits.
        lastTick = tick + noteLengthTicks;
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), lastTick);
    // Links each note-on with its note-off in the sequence.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}
} // namespace

juce::String engineName (int index)
{
    const auto* engine = parameters::findParameterDefinition ("syn_engine");
    // The index picks a label from the syn_engine choice list.
    return juce::String (engine->choices[static_cast<size_t> (index)]);
}

bool isHitFileName (const juce::File& file)
{
    return file.hasFileExtension (".csv") || file.hasFileExtension (".mid");
}

int velocityForPeak (float peak)
{
    const float decibels = juce::Decibels::gainToDecibels (peak, quietestDecibels);
    // The dB value floors at -60, then maps linearly: -60 dB gives 1, 0 dB gives 127, -6 dB gives
    // 1 + round(54 / 60 × 126) = 114; louder peaks clamp to 127.
    return std::clamp (1 + juce::roundToInt ((decibels - quietestDecibels) / -quietestDecibels * 126.0f), 1, 127);
}

juce::String writeHitFile (const juce::File& file, const std::vector<HitRecord>& hits, double sampleRate, double bpm)
{
    // A hidden sibling such as ".hits.csv.part" for "hits.csv", so a failed write never leaves a
    // partial file under the target's name.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".part");
    bool written = false;
    {
        juce::FileOutputStream stream (temporary);
        // JUCE's FileOutputStream appends to an existing file, so a leftover .part is rewound and
        // truncated first.
        if (stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk())
        {
            // Only ".csv" selects the table; any other name gets the MIDI file.
            written = file.hasFileExtension (".csv") ? stream.writeText (hitTable (hits, sampleRate), false, false, "\n")
                                                     : hitMidiFile (hits, sampleRate, bpm).writeTo (stream, 0);
            stream.flush();
            // Flushing and checking the status counts a failed write to disk as a failure.
            written = written && stream.getStatus().wasOk();
        }
    }
    // The stream has closed at the end of the block above, so the move sees a complete file.
    if (written && temporary.moveFileTo (file))
        return {};
    temporary.deleteFile();
    return "cannot write hits file: " + file.getFullPathName();
}

} // namespace ostrevane::orvenna::render
