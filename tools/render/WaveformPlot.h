#pragma once

#include "tools/render/WaveformSummary.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ostrevane::orvenna::render
{

/** Every plot has this size in pixels, whatever the length of the audio. */
inline constexpr int plotWidth = 1200;
inline constexpr int plotHeight = 640;

/** The input waveform above the output waveform, the channels' envelope drawn as a band of
    per-column minimum and maximum, with a marker line at every detected transient. */
juce::Image drawWaveformPlot (const WaveformSummary& input, const WaveformSummary& output,
                              const std::vector<juce::int64>& transientStarts, const juce::String& title);

/** Writes the image as PNG through a temporary file. Empty string on success, else a one-line error. */
juce::String writePlot (const juce::File& file, const juce::Image& image);

} // namespace ostrevane::orvenna::render
