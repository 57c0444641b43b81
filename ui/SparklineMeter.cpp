#include "ui/SparklineMeter.h"

#include <cmath>

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr float shapeExponent = 0.72f;

// The arch scales the outermost columns by archFloor and the middle ones by almost 1; the
// energy term lifts every column a little with the overall level.
constexpr float archFloor = 0.72f;
constexpr float energyLift = 0.08f;

// Per-tick smoothing: rises are instant, falls keep this share of the old value.
constexpr float binFallKeep = 0.78f;
constexpr float energyFallKeep = 0.82f;
constexpr float overlayFallKeep = 0.84f;
constexpr float energyRmsWeight = 0.42f;
constexpr float energyPeakWeight = 0.72f;

// The held level sinks by 2.6 % plus a small constant per tick; its cell fades by 4.5 %.
constexpr float heldLevelKeep = 0.974f;
constexpr float heldLevelStep = 0.001f;
constexpr float heldGlowKeep = 0.955f;
constexpr float heldGlowBase = 0.42f;
constexpr float heldGlowOverlayBoost = 0.32f;

// Falling values are cut to 0 below this (about -170 dB of input): without it they would sink
// into denormals and stop there, leaving a lit row and re-lit held cells on a silent meter.
constexpr float silenceFloor = 1.0e-6f;

// The held cell's alpha follows its glow; below heldCellVisibleGlow the cell is not drawn.
constexpr float heldCellBaseAlpha = 0.22f;
constexpr float heldCellAlphaRange = 0.54f;
constexpr float heldCellVisibleGlow = 0.015f;

constexpr int labelMaxWidth = 22;
constexpr int margin = 2;
constexpr float gridGap = 3.0f;
constexpr float columnInset = 0.8f;
constexpr float cellGap = 1.6f;

float clamp01 (float value)
{
    // A NaN from a provider would otherwise stick in the smoothed state for good.
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

float smoothed (float current, float incoming, float fallKeep)
{
    const auto next = incoming > current ? incoming : (1.0f - fallKeep) * incoming + fallKeep * current;
    return next < silenceFloor ? 0.0f : next;
}
} // namespace

float shapeSparklineValue (float value)
{
    return std::pow (clamp01 (std::abs (value)), shapeExponent);
}

float SparklineMeterState::columnTarget (int column) const
{
    const auto t = static_cast<float> (column) / static_cast<float> (sparklineColumns - 1);
    const auto position = static_cast<float> (sparklineValueCount - 1) * t;
    const auto i0 = juce::jmin (static_cast<int> (std::floor (position)), sparklineValueCount - 1);
    const auto i1 = juce::jmin (i0 + 1, sparklineValueCount - 1);
    const auto v = bins[static_cast<size_t> (i0)]
                   + (bins[static_cast<size_t> (i1)] - bins[static_cast<size_t> (i0)]) * (position - static_cast<float> (i0));
    const auto arch = archFloor + (1.0f - archFloor) * std::sin (juce::MathConstants<float>::pi * t);
    return clamp01 (std::pow (v, shapeExponent) * arch + energyLift * energy);
}

void SparklineMeterState::advance (const SparklineValues& raw, const float* overlayValue)
{
    float sumOfSquares = 0.0f;
    float largest = 0.0f;
    for (size_t i = 0; i < bins.size(); ++i)
    {
        const auto y = shapeSparklineValue (raw[i]);
        bins[i] = smoothed (bins[i], y, binFallKeep);
        sumOfSquares += y * y;
        largest = juce::jmax (largest, y);
    }

    const auto rms = std::sqrt (sumOfSquares / static_cast<float> (sparklineValueCount));
    energy = smoothed (energy, clamp01 (energyRmsWeight * rms + energyPeakWeight * largest), energyFallKeep);

    if (overlayValue != nullptr)
        overlay = smoothed (overlay, clamp01 (std::sqrt (clamp01 (*overlayValue))), overlayFallKeep);

    for (int k = 0; k < sparklineColumns; ++k)
    {
        const auto target = columnTarget (k);
        auto& held = curve[static_cast<size_t> (k)];
        auto& heldGlow = glow[static_cast<size_t> (k)];
        // Only a level lights a held cell; an empty column has nothing to hold.
        if (target >= held && target > 0.0f)
        {
            held = target;
            heldGlow = juce::jmax (heldGlowBase + heldGlowOverlayBoost * overlay, heldGlow);
        }
        else
        {
            held = juce::jmax (heldLevelKeep * held - heldLevelStep, target);
            heldGlow *= heldGlowKeep;
        }
    }
}

int litRowCount (float target)
{
    return juce::jlimit (0, sparklineRows, static_cast<int> (std::ceil (static_cast<float> (sparklineRows) * target)));
}

int heldRow (float curve)
{
    return juce::jlimit (1, sparklineRows, static_cast<int> (std::ceil (static_cast<float> (sparklineRows) * curve)));
}

SparklinePicture pictureOf (const SparklineMeterState& state)
{
    SparklinePicture picture;
    for (int column = 0; column < sparklineColumns; ++column)
    {
        auto& shown = picture[static_cast<size_t> (column)];
        shown.litRows = litRowCount (state.columnTarget (column));

        const auto glow = state.glow[static_cast<size_t> (column)];
        if (glow > heldCellVisibleGlow)
        {
            shown.heldRow = heldRow (state.curve[static_cast<size_t> (column)]);
            // The framework's own rounding of an alpha to its byte, so the byte paints as the float did.
            shown.heldAlpha = juce::Colours::black.withAlpha (heldCellBaseAlpha + heldCellAlphaRange * glow).getAlpha();
        }
    }
    return picture;
}

juce::Rectangle<float> SparklineLayout::cell (int column, int row) const
{
    return { gridLeft + static_cast<float> (column) * columnWidth + columnInset,
             gridBottom - static_cast<float> (row) * rowHeight, juce::jmax (columnWidth - cellGap, 1.0f),
             juce::jmax (rowHeight - 1.0f, 1.0f) };
}

SparklineLayout computeSparklineLayout (int width, int height)
{
    const auto innerWidth = juce::jmax (0, width - 2 * margin);
    const auto innerHeight = juce::jmax (0, height - 2 * margin);
    const auto labelWidth = juce::jmin (innerWidth, labelMaxWidth);

    SparklineLayout layout;
    layout.label = { margin, margin, labelWidth, innerHeight };
    layout.gridLeft = static_cast<float> (labelWidth) + gridGap;
    const auto gridHeight = static_cast<float> (juce::jmax (0, innerHeight - margin));
    layout.gridBottom = gridHeight + 2.0f * margin;
    layout.rowHeight = gridHeight / static_cast<float> (sparklineRows);
    layout.columnWidth =
        static_cast<float> (juce::jmax (0, innerWidth - labelWidth - margin)) / static_cast<float> (sparklineColumns);
    return layout;
}

} // namespace ostrevane::orvenna::ui
