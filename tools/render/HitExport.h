#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ostrevane::orvenna::render
{

/** One trigger of the engine: where it fired, the engine it played and the input's peak over the
    hit that follows it (linear, every channel). */
struct HitRecord
{
    juce::int64 sample = 0;
    int engine = 0;
    float peak = 0.0f;
};

/** How long after a trigger the input's peak is taken as the hit's level. */
inline constexpr double hitPeakSeconds = 0.02;

/** The name of an engine (0 Noise ... 6 Click), as the Engine choice shows it. */
juce::String engineName (int index);

/** True for the names --hits writes: ".csv" (a table) or ".mid" (a Standard MIDI File). */
bool isHitFileName (const juce::File& file);

/** A MIDI velocity 1..127 for a hit's peak: -60 dBFS and below give 1, 0 dBFS and above 127. */
int velocityForPeak (float peak);

/** Writes the triggers as the file's extension asks: a CSV table of sample, seconds, engine and
    peak level in dBFS, or a MIDI file with note 36 on channel 10 for every trigger at the tempo.
    Returns an error message, empty on success. */
juce::String writeHitFile (const juce::File& file, const std::vector<HitRecord>& hits, double sampleRate, double bpm);

} // namespace ostrevane::orvenna::render
