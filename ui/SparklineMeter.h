#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The level model and grid geometry behind WaveformSparklineComponent. */
namespace ostrevane::orvenna::ui
{

inline constexpr int sparklineValueCount = 16;
inline constexpr int sparklineColumns = 58;
inline constexpr int sparklineRows = 15;

using SparklineValues = std::array<float, sparklineValueCount>;

/** A provider value's magnitude, limited to 0..1 and lifted by a gentle power curve. */
float shapeSparklineValue (float value);

/** The smoothed levels of the meter: per-value bins, per-column held levels and their glow. */
struct SparklineMeterState
{
    SparklineValues bins {};
    std::array<float, sparklineColumns> curve {};
    std::array<float, sparklineColumns> glow {};
    float energy = 0.0f;
    float overlay = 0.0f;

    /** The live height of column k, 0..1: the bins stretched across the columns under an arch. */
    float columnTarget (int column) const;

    /** One meter tick. overlayValue is null when there is no overlay source; the overlay then holds. */
    void advance (const SparklineValues& raw, const float* overlayValue);
};

/** Number of lit rows, 0..15, of a column whose live height is target. */
int litRowCount (float target);

/** The row of a column's held cell, 1..15. */
int heldRow (float curve);

/** What one column shows: its lit rows and, when its glow is visible, the held cell with the alpha
    byte it is drawn with (0: no held cell). */
struct SparklineColumnPicture
{
    int litRows = 0;
    int heldRow = 0;
    juce::uint8 heldAlpha = 0;

    bool operator== (const SparklineColumnPicture& other) const
    {
        return litRows == other.litRows && heldRow == other.heldRow && heldAlpha == other.heldAlpha;
    }
};

/** Everything the meter's cells show for a state: two states with equal pictures paint the same pixels. */
using SparklinePicture = std::array<SparklineColumnPicture, sparklineColumns>;

SparklinePicture pictureOf (const SparklineMeterState& state);

/** Where the label and the cells of the meter's LED grid lie in a component of the given size. */
struct SparklineLayout
{
    juce::Rectangle<int> label;
    float gridLeft = 0.0f;
    float gridBottom = 0.0f;
    float rowHeight = 0.0f;
    float columnWidth = 0.0f;

    /** The cell of column 0..57 and row 1 (bottom) .. 15 (top). */
    juce::Rectangle<float> cell (int column, int row) const;
};

SparklineLayout computeSparklineLayout (int width, int height);

} // namespace ostrevane::orvenna::ui
