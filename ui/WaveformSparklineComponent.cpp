/*
 * Drives the sparkline meter model from its providers on a timer and paints its LED grid. Each
 * tick, timerCallback reads the values and the overlay, advances state, and asks for a repaint
 * only when pictureOf(state) differs from paintedPicture. paint recomputes the layout for the
 * current size and records the picture it is about to draw. It then fills each column's lit cells
 * and its held cell. paintedPicture starts as the picture of the initial state, so a meter that
 * stays silent never asks for a repaint.
 */
#include "ui/WaveformSparklineComponent.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr float labelFontHeight = 8.0f;

// Lit cells brighten toward the top of a column; the held cell shines with its glow.
constexpr float litCellBaseAlpha = 0.5f;
constexpr float litCellAlphaRange = 0.36f;
constexpr float heldCellOverlayMix = 0.24f;
} // namespace

WaveformSparklineComponent::WaveformSparklineComponent (juce::String labelTextToUse, ValuesProvider valuesProviderToUse,
                                                        juce::Colour barColourToUse, const OverlayProvider& overlayProviderToUse,
                                                        juce::Colour overlayColourToUse)
    : labelText (std::move (labelTextToUse)),
      valuesProvider (std::move (valuesProviderToUse)),
      overlayProvider (overlayProviderToUse),
      barColour (barColourToUse),
      overlayColour (overlayColourToUse),
      paintedPicture (pictureOf (state))
{
    startTimer (refreshIntervalMs);
}

void WaveformSparklineComponent::timerCallback()
{
    // Without a values provider every value is zero, which the model treats as silence.
    const auto raw = valuesProvider ? valuesProvider() : SparklineValues {};
    if (overlayProvider)
    {
        const auto overlayValue = overlayProvider();
        // The overlay value lives on the stack, and advance reads it only during this call.
        state.advance (raw, &overlayValue);
    }
    else
    {
        state.advance (raw, nullptr);
    }

    // A silent meter settles into a picture that no longer changes; only a new picture is painted.
    if (pictureOf (state) != paintedPicture)
        repaint();
}

void WaveformSparklineComponent::paint (juce::Graphics& g)
{
    const auto layout = computeSparklineLayout (getWidth(), getHeight());
    // Recording the picture here, rather than in timerCallback, means the timer compares against
    // what was last drawn, not what was last requested.
    paintedPicture = pictureOf (state);

    g.setColour (palette::amber);
    g.setFont (makeFont (labelFontHeight, true));
    g.drawText (labelText, layout.label, juce::Justification::centredLeft, true);

    // Held cells use the bar colour with 24 % of the overlay colour mixed in.
    const auto heldColour = barColour.interpolatedWith (overlayColour, heldCellOverlayMix);
    for (int column = 0; column < sparklineColumns; ++column)
    {
        const auto& shown = paintedPicture[static_cast<size_t> (column)];
        for (int row = 1; row <= shown.litRows; ++row)
        {
            // Alpha rises with height, from 0.5 + 0.36 / 15 ≈ 0.524 at row 1 to 0.86 at row 15.
            g.setColour (barColour.withAlpha (litCellBaseAlpha + litCellAlphaRange * static_cast<float> (row) / sparklineRows));
            g.fillRect (layout.cell (column, row));
        }

        if (shown.heldAlpha > 0)
        {
            // heldAlpha is already the byte pictureOf computed, so the held cell paints with
            // exactly the alpha its picture recorded.
            g.setColour (heldColour.withAlpha (shown.heldAlpha));
            g.fillRect (layout.cell (column, shown.heldRow));
        }
    }
}

} // namespace ostrevane::orvenna::ui
