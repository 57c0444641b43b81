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
constexpr float heldCellBaseAlpha = 0.22f;
constexpr float heldCellAlphaRange = 0.54f;
constexpr float heldCellOverlayMix = 0.24f;
constexpr float heldCellVisibleGlow = 0.015f;
} // namespace

WaveformSparklineComponent::WaveformSparklineComponent (juce::String labelTextToUse, ValuesProvider valuesProviderToUse,
                                                        juce::Colour barColourToUse,
                                                        const OverlayProvider& overlayProviderToUse,
                                                        juce::Colour overlayColourToUse)
    : labelText (std::move (labelTextToUse)),
      valuesProvider (std::move (valuesProviderToUse)),
      overlayProvider (overlayProviderToUse),
      barColour (barColourToUse),
      overlayColour (overlayColourToUse)
{
    startTimer (refreshIntervalMs);
}

void WaveformSparklineComponent::timerCallback()
{
    const auto raw = valuesProvider ? valuesProvider() : SparklineValues {};
    if (overlayProvider)
    {
        const auto overlayValue = overlayProvider();
        state.advance (raw, &overlayValue);
    }
    else
    {
        state.advance (raw, nullptr);
    }
    repaint();
}

void WaveformSparklineComponent::paint (juce::Graphics& g)
{
    const auto layout = computeSparklineLayout (getWidth(), getHeight());

    g.setColour (palette::amber);
    g.setFont (makeFont (labelFontHeight, true));
    g.drawText (labelText, layout.label, juce::Justification::centredLeft, true);

    const auto heldColour = barColour.interpolatedWith (overlayColour, heldCellOverlayMix);
    for (int column = 0; column < sparklineColumns; ++column)
    {
        const auto litRows = litRowCount (state.columnTarget (column));
        for (int row = 1; row <= litRows; ++row)
        {
            g.setColour (barColour.withAlpha (litCellBaseAlpha + litCellAlphaRange * static_cast<float> (row) / sparklineRows));
            g.fillRect (layout.cell (column, row));
        }

        const auto glow = state.glow[static_cast<size_t> (column)];
        if (glow > heldCellVisibleGlow)
        {
            g.setColour (heldColour.withAlpha (heldCellBaseAlpha + heldCellAlphaRange * glow));
            g.fillRect (layout.cell (column, heldRow (state.curve[static_cast<size_t> (column)])));
        }
    }
}

} // namespace ostrevane::orvenna::ui
