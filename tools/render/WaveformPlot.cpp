/*
 * Renders a fixed-size RGB image with the input waveform stacked above the output waveform, and
 * saves it as PNG. drawWaveformPlot lays out a title strip and then splits the rest into two equal
 * panels with a gap between them, each topped by a label. Each panel gets a band built from
 * per-column ranges queried from a WaveformSummary, then amber transient markers placed by that
 * summary's own sample count. writePlot passes writeFileAtomically a callback that fills a
 * temporary file and reports success.
 */
#include "tools/render/WaveformPlot.h"

#include "tools/render/AudioFiles.h"
#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <algorithm>

namespace ostrevane::orvenna::render
{
namespace
{
namespace palette = ui::palette;

constexpr int margin = 16;
constexpr int titleHeight = 28;
constexpr int labelHeight = 18;
constexpr int panelGap = 12;

// Fills and outlines the panel and draws its centre line, then draws one vertical line per pixel
// column spanning that column's lowest and highest sample; audio with no samples leaves only the
// empty panel and centre line.
void drawWaveform (juce::Graphics& g, juce::Rectangle<int> area, const WaveformSummary& audio, juce::Colour colour)
{
    g.setColour (palette::surface);
    g.fillRect (area);
    g.setColour (palette::outline);
    g.drawRect (area);
    const float centre = static_cast<float> (area.getCentreY());
    g.drawHorizontalLine (static_cast<int> (centre), static_cast<float> (area.getX()), static_cast<float> (area.getRight()));

    const auto total = audio.numSamples();
    if (total == 0)
        return;

    // The minus one keeps a full-scale peak a pixel inside the outlined panel.
    const float halfHeight = static_cast<float> (area.getHeight()) * 0.5f - 1.0f;
    g.setColour (colour);
    for (int column = 0; column < area.getWidth(); ++column)
    {
        // Each column starts at the previous column's last sample, so the band has no gaps.
        const auto first = std::max<juce::int64> (total * column / area.getWidth() - 1, 0);
        // The first + 2 floor still gives each column two samples when there are fewer samples
        // than columns (50 samples over 100 columns: column 3 reads 0 up to 2); the outer min
        // keeps end inside the audio.
        const auto end = std::min (total, std::max (first + 2, total * (column + 1) / area.getWidth()));
        const auto range = audio.rangeOf (first, end);
        // Clamping to ±1 keeps overs inside the panel; screen y grows downward, so the high value
        // maps above the centre.
        const float top = centre - juce::jlimit (-1.0f, 1.0f, range.high) * halfHeight;
        const float bottom = centre - juce::jlimit (-1.0f, 1.0f, range.low) * halfHeight;
        // The top + 1 floor makes a silent or flat column still draw a one-pixel line.
        g.drawVerticalLine (area.getX() + column, top, std::max (bottom, top + 1.0f));
    }
}

// Maps each transient's sample index linearly onto the panel's width; a non-positive total draws
// nothing, which also avoids dividing by zero.
void drawTransientMarkers (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 totalSamples,
                           const std::vector<juce::int64>& transientStarts)
{
    if (totalSamples <= 0)
        return;

    g.setColour (palette::amber.withAlpha (0.8f));
    for (const auto start : transientStarts)
    {
        // Example: start 24000 of 48000 samples in a 1168-pixel panel at x 16 lands at x 600.
        const auto x = static_cast<float> (area.getX())
                       + static_cast<float> (area.getWidth()) * static_cast<float> (start) / static_cast<float> (totalSamples);
        g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (area.getY()), static_cast<float> (area.getBottom()));
        juce::Path tick;
        // A downward-pointing triangle 8 pixels wide and 6 tall, hanging from the panel's top
        // edge.
        tick.addTriangle (x - 4.0f, static_cast<float> (area.getY()), x + 4.0f, static_cast<float> (area.getY()), x,
                          static_cast<float> (area.getY()) + 6.0f);
        g.fillPath (tick);
    }
}

void drawLabel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (palette::textBright);
    g.setFont (ui::makeFont (13.0f, true));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
}
} // namespace

juce::Image drawWaveformPlot (const WaveformSummary& input, const WaveformSummary& output,
                              const std::vector<juce::int64>& transientStarts, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (palette::background);

    // On the 1200 × 640 image this leaves 1168 × 608. After the 28-pixel title, (580 − 12) / 2
    // gives 284-pixel panels, each with 266 pixels of waveform under its 18-pixel label.
    auto area = image.getBounds().reduced (margin);
    g.setColour (palette::phosphorBright);
    g.setFont (ui::makeFont (17.0f, true));
    g.drawFittedText (title, area.removeFromTop (titleHeight), juce::Justification::centredLeft, 1);

    const int panelHeight = (area.getHeight() - panelGap) / 2;
    auto inputPanel = area.removeFromTop (panelHeight);
    area.removeFromTop (panelGap);
    auto outputPanel = area.removeFromTop (panelHeight);

    const auto inputLabel = inputPanel.removeFromTop (labelHeight);
    const auto outputLabel = outputPanel.removeFromTop (labelHeight);
    drawLabel (g, inputLabel, "IN");
    // The count is the size of the single list that is marked on both panels.
    drawLabel (g, outputLabel,
               "OUT  (" + juce::String (static_cast<juce::int64> (transientStarts.size())) + " transients marked)");

    drawWaveform (g, inputPanel, input, palette::accentLight);
    drawWaveform (g, outputPanel, output, palette::phosphor);
    // Markers come after the bands so they draw on top. Each panel scales by its own summary's
    // length, so a transient at a given sample index can land at different x positions in the two
    // panels when their lengths differ.
    drawTransientMarkers (g, inputPanel, input.numSamples(), transientStarts);
    drawTransientMarkers (g, outputPanel, output.numSamples(), transientStarts);
    return image;
}

// Returns whatever writeFileAtomically returns for the callback. The callback fails on an unopened
// stream or a failed encode, and it checks the stream status after the flush so that late write
// errors are reported too.
juce::String writePlot (const juce::File& file, const juce::Image& image)
{
    return writeFileAtomically (file,
                                [&] (const juce::File& temporary)
                                {
                                    juce::FileOutputStream stream (temporary);
                                    if (stream.failedToOpen() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                                        return false;
                                    stream.flush();
                                    return ! stream.getStatus().failed();
                                });
}

} // namespace ostrevane::orvenna::render
