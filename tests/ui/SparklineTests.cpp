/*
 * Tests the waveform sparkline meter in three layers. The first is the pure per-tick state, which
 * turns an array of input values and an optional overlay level into bins, an energy term,
 * per-column targets, a falling curve and a fading held-cell glow. The second is the pixel layout
 * of the label and the cell grid. The third is the component, which polls its two providers on a
 * 16 ms timer, repaints when its picture changes and paints lit and held cells. Colours are
 * checked by rendering at 318 × 66 and sampling column 28, which spans x 165.8 to 169.2.
 */
#include "UiTestSupport.h"

#include "ui/Palette.h"

#include <cmath>

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;
using ui::SparklineValues;
using ui::WidgetTestAccess;

namespace
{
// Builds an input array with every slot set to the same value.
SparklineValues filled (float value)
{
    SparklineValues values;
    values.fill (value);
    return values;
}

TEST (SparklineShape, MagnitudeClampedAndCurved)
{
    EXPECT_FLOAT_EQ (ui::shapeSparklineValue (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (ui::shapeSparklineValue (-1.0f), 1.0f);
    EXPECT_FLOAT_EQ (ui::shapeSparklineValue (2.5f), 1.0f);
    EXPECT_NEAR (ui::shapeSparklineValue (0.5f), 0.607f, 5.0e-4f);
    EXPECT_FLOAT_EQ (ui::shapeSparklineValue (std::nanf ("")), 0.0f);
}

TEST (SparklineState, AllHalvesRiseAtOnceAndLightTheArch)
{
    ui::SparklineMeterState state;
    // A null overlay pointer means there is no overlay source on this tick.
    state.advance (filled (0.5f), nullptr);

    for (const auto bin : state.bins)
        EXPECT_NEAR (bin, 0.607f, 5.0e-4f);
    EXPECT_NEAR (state.energy, 0.692f, 5.0e-4f);

    // Uniform input still gives an arch: the two middle columns light 12 rows and the outermost
    // ones 9, so column targets depend on column position as well as on bin level.
    EXPECT_EQ (ui::litRowCount (state.columnTarget (28)), 12);
    EXPECT_EQ (ui::litRowCount (state.columnTarget (29)), 12);
    EXPECT_EQ (ui::litRowCount (state.columnTarget (0)), 9);
    EXPECT_EQ (ui::litRowCount (state.columnTarget (57)), 9);

    for (int k = 0; k < ui::sparklineColumns; ++k)
    {
        EXPECT_FLOAT_EQ (state.curve[(size_t)k], state.columnTarget (k));
        EXPECT_FLOAT_EQ (state.glow[(size_t)k], 0.42f) << "no overlay: the held cell starts at 0.42";
    }
}

TEST (SparklineState, SingleNegativePeakLightsItsNeighbourhood)
{
    SparklineValues values {};
    values[8] = -1.0f; // column position 15·k/57 = 8 at k = 30.4
    ui::SparklineMeterState state;
    state.advance (values, nullptr);

    EXPECT_FLOAT_EQ (state.bins[8], 1.0f) << "the sign is ignored";
    // k = 30 lies at position 7.89, k = 31 at 8.16: both mostly lit; k = 27 (7.1) only by the
    // energy term and a tenth of the peak; columns far away only by the energy term.
    EXPECT_GT (ui::litRowCount (state.columnTarget (30)), 12);
    EXPECT_GT (ui::litRowCount (state.columnTarget (31)), 12);
    EXPECT_LT (ui::litRowCount (state.columnTarget (27)), ui::litRowCount (state.columnTarget (30)));
    EXPECT_GT (ui::litRowCount (state.columnTarget (27)), ui::litRowCount (state.columnTarget (10)));
    // Far from the peak the target is exactly 0.08 times the energy, the share that energy alone
    // contributes there.
    EXPECT_NEAR (state.columnTarget (10), 0.08f * state.energy, 1.0e-6f);
}

TEST (SparklineState, SilenceFallsFastWhileHeldCellsLinger)
{
    ui::SparklineMeterState state;
    state.advance (filled (0.5f), nullptr);
    const auto peakBin = state.bins[0];
    const auto peakCurve = state.curve[28];
    const auto peakEnergy = state.energy;

    // One silent tick applies each decay once: bins by 0.78, energy by 0.82, glow by 0.955 and the
    // curve by 0.974 less 0.001, so the curve falls more slowly than the target it followed.
    state.advance (filled (0.0f), nullptr);
    EXPECT_FLOAT_EQ (state.bins[0], 0.78f * peakBin);
    EXPECT_FLOAT_EQ (state.curve[28], 0.974f * peakCurve - 0.001f);
    EXPECT_FLOAT_EQ (state.glow[28], 0.955f * 0.42f);
    EXPECT_FLOAT_EQ (state.energy, 0.82f * peakEnergy);

    int ticks = 1;
    while (state.glow[28] > 0.015f && ticks < 1000)
    {
        state.advance (filled (0.0f), nullptr);
        ++ticks;
    }
    // 0.42 · 0.955^n ≤ 0.015 first at n = 73.
    EXPECT_EQ (ticks, 73);
    // After 73 silent ticks the curve still sits at or above the target, which is what keeps the
    // held cell above the falling column.
    EXPECT_GE (state.curve[28], state.columnTarget (28));
}

TEST (SparklineState, LongSilenceEmptiesTheMeterCompletely)
{
    ui::SparklineMeterState state;
    const float overlay = 1.0f;
    state.advance (filled (0.8f), &overlay);
    const float quiet = 0.0f;
    for (int i = 0; i < 2000; ++i) // 32 seconds at 16 ms
        state.advance (filled (0.0f), &quiet);

    EXPECT_EQ (state.energy, 0.0f);
    EXPECT_EQ (state.overlay, 0.0f);
    for (int k = 0; k < ui::sparklineColumns; ++k)
    {
        EXPECT_EQ (ui::litRowCount (state.columnTarget (k)), 0) << "column " << k;
        EXPECT_LE (state.glow[(size_t)k], 0.015f) << "column " << k << ": no held cell";
    }
}

TEST (SparklineState, SilenceFromTheStartLightsNoHeldCell)
{
    ui::SparklineMeterState state;
    for (int i = 0; i < 3; ++i)
        state.advance (filled (0.0f), nullptr);
    for (const auto glow : state.glow)
        EXPECT_EQ (glow, 0.0f);
}

TEST (SparklineState, OverlayIsSquareRootedAndBrightensTheHeldCell)
{
    ui::SparklineMeterState state;
    const float quarter = 0.25f;
    // The overlay stores the square root of its input, 0.25 giving 0.5, and adds 0.32 times that
    // to the held-cell glow on top of the 0.42 start.
    state.advance (filled (0.5f), &quarter);
    EXPECT_FLOAT_EQ (state.overlay, 0.5f);
    EXPECT_FLOAT_EQ (state.glow[0], 0.42f + 0.32f * 0.5f);

    const float none = 0.0f;
    // An overlay of 0 decays the stored level by 0.84 per tick, while a null pointer leaves it
    // unchanged.
    state.advance (filled (0.5f), &none);
    EXPECT_FLOAT_EQ (state.overlay, 0.84f * 0.5f);

    state.advance (filled (0.5f), nullptr);
    EXPECT_FLOAT_EQ (state.overlay, 0.84f * 0.5f) << "no overlay source: the overlay holds";

    const float negative = -4.0f;
    state.advance (filled (0.5f), &negative);
    EXPECT_FLOAT_EQ (state.overlay, 0.84f * 0.84f * 0.5f) << "a negative overlay reads as 0";
}

TEST (SparklineLayout, GridAtNormalWidth)
{
    // 318 × 66: label 22 wide, grid from x = 25, row height 4, column width 5.
    const auto layout = ui::computeSparklineLayout (318, 66);
    EXPECT_EQ (layout.label, juce::Rectangle<int> (2, 2, 22, 62));
    EXPECT_FLOAT_EQ (layout.gridLeft, 25.0f);
    EXPECT_FLOAT_EQ (layout.rowHeight, 4.0f);
    EXPECT_FLOAT_EQ (layout.columnWidth, 5.0f);
    // Row 1 is the bottom row. A cell's x is gridLeft plus 5 times the column plus a 0.8 inset,
    // and it is 3.4 wide. Row r starts at y = 64 − 4r and is 3 high, leaving a one-pixel gap.
    // Column 57, row 15 therefore lands at x 310.8, y 4.
    EXPECT_EQ (layout.cell (0, 1), juce::Rectangle<float> (25.8f, 60.0f, 3.4f, 3.0f));
    EXPECT_EQ (layout.cell (57, 15), juce::Rectangle<float> (25.8f + 285.0f, 4.0f, 3.4f, 3.0f));
}

TEST (SparklineLayout, TwentyPixelWideMeterCollapsesTheGrid)
{
    // At 20 pixels the label takes 16 and the column width drops to zero, so every column shares
    // one x.
    const auto layout = ui::computeSparklineLayout (20, 40);
    EXPECT_EQ (layout.label.getWidth(), 16);
    EXPECT_FLOAT_EQ (layout.columnWidth, 0.0f);
    EXPECT_EQ (layout.cell (0, 1).getX(), layout.cell (57, 1).getX());
    EXPECT_FLOAT_EQ (layout.cell (0, 1).getWidth(), 1.0f);
}

TEST (SparklineLayout, DegenerateSizesKeepCellsAtLeastOnePixel)
{
    for (const auto size : { 0, 1, 3 })
    {
        const auto layout = ui::computeSparklineLayout (size, size);
        EXPECT_GE (layout.label.getWidth(), 0);
        EXPECT_GE (layout.label.getHeight(), 0);
        EXPECT_FLOAT_EQ (layout.cell (10, 5).getWidth(), 1.0f);
        EXPECT_FLOAT_EQ (layout.cell (10, 5).getHeight(), 1.0f);
    }
}

// The meter's providers read the fixture's fields and count value calls, so a test sets the fields
// and ticks to feed one frame.
class SparklineComponentTest : public ::testing::Test
{
protected:
    SparklineComponentTest() { meter.setSize (318, 66); }

    SparklineValues values {};
    float overlayValue = 0.0f;
    int valueCalls = 0;
    // The fields above are declared first, so they are initialised before the providers that
    // capture this can read them.
    ui::WaveformSparklineComponent meter { "IN",
                                           [this]
                                           {
                                               ++valueCalls;
                                               return values;
                                           },
                                           palette::phosphorBright, [this] { return overlayValue; }, palette::phosphor };
};

TEST_F (SparklineComponentTest, TimerRunsEvery16MsAndPollsTheProviders)
{
    EXPECT_TRUE (WidgetTestAccess::isTimerRunning (meter));
    EXPECT_EQ (WidgetTestAccess::timerInterval (meter), 16);

    auto& repaints = ui_test::countRepaints (meter);
    values = filled (0.5f);
    overlayValue = 0.25f;
    WidgetTestAccess::tick (meter);
    EXPECT_EQ (valueCalls, 1);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_FLOAT_EQ (WidgetTestAccess::state (meter).overlay, 0.5f);
}

TEST_F (SparklineComponentTest, LitCellsHaveTheBarColourAndRowAlpha)
{
    values = filled (0.5f);
    WidgetTestAccess::tick (meter);
    const auto image = ui_test::renderComponent (meter);

    // Column 28 spans x 165.8..169.2; row r spans y 64 − 4r .. 67 − 4r.
    const auto cellPixel = [&image] (int row) { return image.getPixelAt (167, 64 - 4 * row + 1); };
    // A lit cell in row r has alpha 0.5 + 0.36·r/15, so cells brighten upward.
    EXPECT_TRUE (ui_test::coloursClose (cellPixel (1), palette::phosphorBright.withAlpha (0.5f + 0.36f / 15.0f), 3));
    EXPECT_TRUE (ui_test::coloursClose (cellPixel (11), palette::phosphorBright.withAlpha (0.5f + 0.36f * 11.0f / 15.0f), 3));
    EXPECT_EQ (cellPixel (13).getAlpha(), 0) << "only 12 rows are lit";
    EXPECT_EQ (image.getPixelAt (167, 64 - 4 * 1 + 3).getAlpha(), 0) << "a one-pixel gap between rows";

    // Row 12 holds the lit cell with the held cell on top of it.
    const auto held = palette::phosphorBright.interpolatedWith (palette::phosphor, 0.24f).withAlpha (0.22f + 0.54f * 0.42f);
    const auto lit = palette::phosphorBright.withAlpha (0.5f + 0.36f * 12.0f / 15.0f);
    // The expected pixel is the held colour composited over the lit colour; a glow of 0.42 is the
    // first-tick value when there is no overlay.
    EXPECT_TRUE (ui_test::coloursClose (cellPixel (12), lit.overlaidWith (held), 3));
}

TEST_F (SparklineComponentTest, HeldCellFloatsAboveFallingColumn)
{
    values = filled (0.5f);
    WidgetTestAccess::tick (meter);
    // Ten silent ticks let the column drop faster than the curve, so the held row ends strictly
    // above the lit rows and can be sampled on its own.
    values = filled (0.0f);
    for (int i = 0; i < 10; ++i)
        WidgetTestAccess::tick (meter);

    const auto& state = WidgetTestAccess::state (meter);
    const auto heldRow = ui::heldRow (state.curve[28]);
    ASSERT_GT (heldRow, ui::litRowCount (state.columnTarget (28)));

    const auto image = ui_test::renderComponent (meter);
    const auto expected =
        palette::phosphorBright.interpolatedWith (palette::phosphor, 0.24f).withAlpha (0.22f + 0.54f * state.glow[28]);
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (167, 64 - 4 * heldRow + 1), expected, 3));
}

TEST_F (SparklineComponentTest, AMeterFallingSilentStopsRepaintingOnceItsPictureSettles)
{
    auto& repaints = ui_test::countRepaints (meter);
    values = filled (0.8f);
    overlayValue = 0.6f;
    WidgetTestAccess::tick (meter);
    EXPECT_EQ (repaints.count, 1);

    values = filled (0.0f);
    overlayValue = 0.0f;
    // Records the last of 1000 silent ticks that still asked for a repaint; a default picture at
    // the end means nothing is drawn once the repaints stop.
    auto lastRepaintingTick = -1;
    for (int tick = 0; tick < 1000; ++tick)
    {
        ui_test::renderComponent (meter); // the screen catches up
        repaints.count = 0;
        WidgetTestAccess::tick (meter);
        if (repaints.count > 0)
            lastRepaintingTick = tick;
    }
    EXPECT_GT (lastRepaintingTick, 10) << "the meter falls for a while";
    EXPECT_LT (lastRepaintingTick, 400) << "then rests: a silent meter settles within a few seconds";
    EXPECT_EQ (ui::pictureOf (WidgetTestAccess::state (meter)), ui::SparklinePicture {});
}

TEST (SparklinePicture, FollowsWhatTheCellsShow)
{
    ui::SparklineMeterState state;
    // pictureOf reduces the state to what each column shows (lit rows, held row and held alpha); a
    // default picture draws no cell.
    EXPECT_EQ (ui::pictureOf (state), ui::SparklinePicture {}) << "silence shows no cell";

    SparklineValues half;
    half.fill (0.5f);
    state.advance (half, nullptr);
    const auto lit = ui::pictureOf (state);
    EXPECT_EQ (lit[28].litRows, ui::litRowCount (state.columnTarget (28)));
    EXPECT_EQ (lit[28].heldRow, ui::heldRow (state.curve[28]));
    EXPECT_EQ (lit[28].heldAlpha, juce::Colours::black.withAlpha (0.22f + 0.54f * state.glow[28]).getAlpha());

    // A glow too faint to see draws no held cell, whatever its level.
    state.glow.fill (0.01f);
    EXPECT_EQ (ui::pictureOf (state)[28].heldAlpha, 0);
    EXPECT_EQ (ui::pictureOf (state)[28].heldRow, 0);
}

TEST (SparklineComponent, EmptyProvidersReadAsSilence)
{
    // Default-constructed providers must be read as silence, leaving energy and overlay at zero.
    ui::WaveformSparklineComponent meter ("OUT", {}, palette::accentLight, {}, palette::accent);
    meter.setSize (318, 66);
    WidgetTestAccess::tick (meter);
    const auto& state = WidgetTestAccess::state (meter);
    EXPECT_FLOAT_EQ (state.energy, 0.0f);
    EXPECT_FLOAT_EQ (state.overlay, 0.0f);

    const auto image = ui_test::renderComponent (meter);
    EXPECT_EQ (image.getPixelAt (167, 61).getAlpha(), 0) << "silence lights no cell";
}

TEST (SparklineComponent, LabelIsDrawnInAmberAtTheLeft)
{
    ui::WaveformSparklineComponent meter ("IN", {}, palette::phosphorBright, {}, palette::phosphor);
    meter.setSize (318, 66);
    const auto image = ui_test::renderComponent (meter);

    int inkPixels = 0;
    // Scans the label rectangle from the layout (2,2 up to 24,64) for strongly inked pixels and
    // requires each to be amber once made opaque, whatever bar colours were passed in.
    for (int x = 2; x < 24; ++x)
        for (int y = 2; y < 64; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 160)
            {
                ++inkPixels;
                EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (x, y).withAlpha ((juce::uint8)255), palette::amber, 4));
            }
    EXPECT_GT (inkPixels, 3);
}

TEST (SparklineComponent, TinySizesPaintWithoutFault)
{
    SparklineValues loud;
    loud.fill (1.0f);
    ui::WaveformSparklineComponent meter (
        "IN", [loud] { return loud; }, palette::phosphorBright, {}, palette::phosphor);
    WidgetTestAccess::tick (meter);
    for (const auto size : { 0, 1 })
    {
        meter.setSize (size, size);
        ui_test::renderComponent (meter, 40, 40);
    }

    // 20 pixels wide: every column collapses onto the 1-pixel cell at x = 19.8, cut by the edge.
    meter.setSize (20, 40);
    const auto image = ui_test::renderComponent (meter, 40, 40);
    int litPixelsInLastColumn = 0;
    for (int y = 0; y < 40; ++y)
        litPixelsInLastColumn += image.getPixelAt (19, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (litPixelsInLastColumn, 10);
}
} // namespace
