/*
 * Turns a render's heading and statistics into the plain-text report. Small helpers each format
 * one piece: a signed dB value, a padded label line, the per-engine trigger list, the channel
 * note, the tail length and the clipping note. formatReport strings them together one line at a
 * time. Levels arrive linear and are turned into dBFS here, and the gain change meter is scaled by
 * 12 dB per unit.
 */
#include "tools/render/RenderReport.h"

#include "tools/render/HitExport.h"

namespace ostrevane::orvenna::render
{
namespace
{
/** The shaper's gain change meter reads 1 for 12 dB. */
constexpr float decibelsPerGainChangeUnit = 12.0f;

juce::String signedDecibels (float decibels)
{
    // A plus sign appears only for positive values: 0.5 reads "+0.5 dB", zero reads "0.0 dB", and
    // negatives carry their own minus.
    return (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dB";
}

juce::String line (const juce::String& label, const juce::String& text)
{
    // Labels are padded to 16 characters so every value starts in the same column.
    return label.paddedRight (' ', 16) + text + "\n";
}

juce::String describeTriggers (const RenderStats& stats)
{
    juce::StringArray parts;
    // Engines that never fired are left out; with no triggers at all the line reads "none".
    for (size_t index = 0; index < stats.triggersPerEngine.size(); ++index)
        if (stats.triggersPerEngine[index] > 0)
            parts.add (engineName (static_cast<int> (index)) + " " + juce::String (stats.triggersPerEngine[index]));
    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString (", ");
}

juce::String describeChannels (int fileChannels)
{
    // Any channel count other than 1 is reported as stereo.
    return fileChannels == 1 ? "mono, rendered as stereo" : "stereo";
}

juce::String describeTail (const ReportHeading& heading, const RenderStats& stats)
{
    // Output samples beyond the input's length are the tail: at 48000 Hz, 24000 extra samples read
    // ", then a tail of 0.500 s".
    const auto tailSamples = stats.outputLength - heading.numSamples;
    if (tailSamples <= 0)
        return {};
    return ", then a tail of " + juce::String (static_cast<double> (tailSamples) / heading.sampleRate, 3) + " s";
}

/** Integer samples stop at full scale: say how many were cut and how far the peak went. */
juce::String describeOverload (const ReportHeading& heading, const RenderStats& stats)
{
    // Nothing is added unless the output peak went past full scale.
    if (stats.output.peak <= 1.0f)
        return {};
    if (heading.outputEncoding.floatingPoint)
        return " (over 0 dBFS, kept by the float file)";
    return " (" + juce::String (stats.outputSamplesOverFullScale) + " samples over 0 dBFS clipped in the "
           + juce::String (heading.outputEncoding.bitsPerSample) + "-bit file, peak "
           + formatDecibelsFullScale (stats.output.peak) + "; --float keeps them)";
}
} // namespace

juce::String formatDecibelsFullScale (float level)
{
    // Silence has no logarithm, so zero or less is printed as -inf; above zero, 0.5 reads "-6.0
    // dBFS".
    if (level <= 0.0f)
        return "-inf dBFS";
    return juce::String (juce::Decibels::gainToDecibels (level, -200.0f), 1) + " dBFS";
}

juce::String formatReport (const ReportHeading& heading, const RenderStats& stats)
{
    // A sample rate of zero or less gives a duration of 0 rather than dividing by it.
    const double seconds = heading.sampleRate > 0.0 ? static_cast<double> (heading.numSamples) / heading.sampleRate : 0.0;
    const auto preset = heading.preset.isEmpty() ? juce::String ("Init (defaults)") : heading.preset;

    juce::String report;
    // The gain change line scales the meter by 12 dB per unit, so meter readings from -0.5 to 0.25
    // show as "-6.0 dB to +3.0 dB".
    report << heading.input.getFileName() << " -> " << heading.output.getFileName() << "\n"
           << line ("preset", preset)
           << line ("duration", juce::String (seconds, 3) + " s, " + juce::String (heading.numSamples) + " samples at "
                                    + juce::String (heading.sampleRate, 0) + " Hz, " + describeChannels (heading.fileChannels)
                                    + describeTail (heading, stats))
           << line ("transients", juce::String (static_cast<juce::int64> (stats.transientStarts.size())) + " detected ("
                                      + juce::String (static_cast<juce::int64> (stats.triggers.size())) + " triggers)")
           << line ("peak in/out", formatDecibelsFullScale (stats.input.peak) + " / "
                                       + formatDecibelsFullScale (stats.output.peak) + describeOverload (heading, stats))
           << line ("RMS in/out", formatDecibelsFullScale (stats.input.rms) + " / " + formatDecibelsFullScale (stats.output.rms))
           << line ("gain change", signedDecibels (stats.minGainChange * decibelsPerGainChangeUnit) + " to "
                                       + signedDecibels (stats.maxGainChange * decibelsPerGainChangeUnit))
           << line ("engines fired", describeTriggers (stats));
    return report;
}

} // namespace ostrevane::orvenna::render
