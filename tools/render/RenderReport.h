#pragma once

#include "tools/render/AudioFiles.h"
#include "tools/render/Rendering.h"

namespace ostrevane::orvenna::render
{

/** What the report says the file was and what was done to it. */
struct ReportHeading
{
    juce::File input;
    juce::File output;
    juce::String preset; // empty: the defaults ("Init")
    double sampleRate = 44100.0;
    juce::int64 numSamples = 0; // of the input; the output may add a tail
    int fileChannels = 2;
    SampleEncoding outputEncoding;
};

/** A short, aligned, multi-line report: duration (and tail), transients, peak and RMS in and out
    (with the samples an integer output clips), the gain change range and how often each engine fired. */
juce::String formatReport (const ReportHeading& heading, const RenderStats& stats);

/** A linear level in dBFS with one decimal, "-inf" for silence. */
juce::String formatDecibelsFullScale (float level);

} // namespace ostrevane::orvenna::render
