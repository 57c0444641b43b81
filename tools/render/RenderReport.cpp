#include "tools/render/RenderReport.h"

#include "parameters/ParameterDefinitions.h"

namespace ostrevane::orvenna::render
{
namespace
{
/** The shaper's gain change meter reads 1 for 12 dB. */
constexpr float decibelsPerGainChangeUnit = 12.0f;

juce::String signedDecibels (float decibels)
{
    return (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dB";
}

juce::String line (const juce::String& label, const juce::String& text)
{
    return label.paddedRight (' ', 16) + text + "\n";
}

juce::String engineName (size_t index)
{
    const auto* engine = parameters::findParameterDefinition ("syn_engine");
    return juce::String (engine->choices[index]);
}

juce::String describeTriggers (const RenderStats& stats)
{
    juce::StringArray parts;
    for (size_t index = 0; index < stats.triggersPerEngine.size(); ++index)
        if (stats.triggersPerEngine[index] > 0)
            parts.add (engineName (index) + " " + juce::String (stats.triggersPerEngine[index]));
    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString (", ");
}

juce::String describeChannels (int fileChannels)
{
    return fileChannels == 1 ? "mono, rendered as stereo" : "stereo";
}
} // namespace

juce::String formatDecibelsFullScale (float level)
{
    if (level <= 0.0f)
        return "-inf dBFS";
    return juce::String (juce::Decibels::gainToDecibels (level, -200.0f), 1) + " dBFS";
}

juce::String formatReport (const ReportHeading& heading, const RenderStats& stats)
{
    const double seconds = heading.sampleRate > 0.0 ? static_cast<double> (heading.numSamples) / heading.sampleRate : 0.0;
    const auto preset = heading.preset.isEmpty() ? juce::String ("Init (defaults)") : heading.preset;

    juce::String report;
    report << heading.input.getFileName() << " -> " << heading.output.getFileName() << "\n"
           << line ("preset", preset)
           << line ("duration", juce::String (seconds, 3) + " s, " + juce::String (heading.numSamples) + " samples at "
                                    + juce::String (heading.sampleRate, 0) + " Hz, " + describeChannels (heading.fileChannels))
           << line ("transients", juce::String (static_cast<juce::int64> (stats.transientStarts.size())) + " detected ("
                                      + juce::String (stats.transientSamples) + " transient samples)")
           << line ("peak in/out", formatDecibelsFullScale (stats.input.peak) + " / " + formatDecibelsFullScale (stats.output.peak)
                                       + (stats.output.peak > 1.0f ? " (over 0 dBFS: integer files clip it, --float keeps it)" : ""))
           << line ("RMS in/out", formatDecibelsFullScale (stats.input.rms) + " / " + formatDecibelsFullScale (stats.output.rms))
           << line ("gain change", signedDecibels (stats.minGainChange * decibelsPerGainChangeUnit) + " to "
                                       + signedDecibels (stats.maxGainChange * decibelsPerGainChangeUnit))
           << line ("engines fired", describeTriggers (stats));
    return report;
}

} // namespace ostrevane::orvenna::render
