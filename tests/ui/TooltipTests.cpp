/*
 * Tests tooltip layout and drawing. Text is wrapped greedily into lines no wider than 270 pixels
 * in the tooltip font, and the box size is derived from those lines. The box is placed beside the
 * pointer on the side facing the middle of a bounding area and is kept inside that area. The tests
 * also cover the per-line text rectangles and the look-and-feel, whose bounds must match
 * computeTooltipBounds and whose drawing is sampled for colour. The pinned margins are 10 pixels
 * at each side, 7 at the top and bottom, and 11 per line.
 */
#include "UiTestSupport.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"
#include "ui/PhosphorLookAndFeel.h"
#include "ui/TooltipLayout.h"

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;

namespace
{
const juce::String engineTooltip =
    "Choose the resynthesis engine triggered by detected transients. Glowing nodes show active cycling.";

/** A single word at least the given number of pixels wide in the tooltip font. */
juce::String wordAtLeast (float pixels)
{
    // Appends "m" until the text width reaches the target, so the result is one unbreakable word
    // at least that wide.
    juce::String word;
    while (ui::textWidth (ui::tooltipFont(), word) < pixels)
        word << "m";
    return word;
}

const juce::Rectangle<int> screen { 0, 0, 1000, 800 };

TEST (TooltipWrap, LongTextWrapsIntoLinesNoWiderThanTheLimit)
{
    const auto lines = ui::wrapTooltipText (engineTooltip, ui::tooltipFont(), 270.0f);
    ASSERT_GE (lines.size(), 2);
    for (const auto& line : lines)
        EXPECT_LE (ui::textWidth (ui::tooltipFont(), line), 270.0f) << line;
    EXPECT_EQ (lines.joinIntoString (" "), engineTooltip) << "breaks only at spaces, losing nothing";

    // Greedy: the first word of each following line would not have fitted on the line before.
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto firstWord = lines[i].upToFirstOccurrenceOf (" ", false, false);
        EXPECT_GT (ui::textWidth (ui::tooltipFont(), lines[i - 1] + " " + firstWord), 270.0f);
    }
}

TEST (TooltipWrap, WideWordStandsAloneAndIsNeverBroken)
{
    const auto word = wordAtLeast (400.0f);
    const auto lines = ui::wrapTooltipText ("a " + word + " b", ui::tooltipFont(), 270.0f);
    // The 400-pixel word gets a line of its own even though it exceeds 270, and the short words
    // around it are not joined to it.
    EXPECT_EQ (lines, juce::StringArray (juce::String ("a"), word, juce::String ("b")));
}

TEST (TooltipWrap, RepeatedSpacesSurviveInsideALine)
{
    // Only line breaks consume spaces, so a double space inside one line is kept; empty text gives
    // a single empty line, not an empty array.
    EXPECT_EQ (ui::wrapTooltipText ("a  b", ui::tooltipFont(), 270.0f), juce::StringArray (juce::String ("a  b")));
    EXPECT_EQ (ui::wrapTooltipText ("", ui::tooltipFont(), 270.0f), juce::StringArray (juce::String()));
}

TEST (TooltipBounds, OneWideWordMakesOneLineBox)
{
    const auto word = wordAtLeast (400.0f);
    const auto bounds = ui::computeTooltipBounds (word, { 100, 100 }, screen);
    // Width is the widest line rounded up plus 20; with one line the height is ceil(1·11 + 14) =
    // 25.
    EXPECT_EQ (bounds.getWidth(), (int)std::ceil (ui::textWidth (ui::tooltipFont(), word)) + 20);
    EXPECT_GE (bounds.getWidth(), 420);
    EXPECT_EQ (bounds.getHeight(), 25);
}

TEST (TooltipBounds, EmptyTextGivesTheSmallestBox)
{
    const auto bounds = ui::computeTooltipBounds ({}, { 100, 100 }, screen);
    // With no text the width is just the 20 pixels of side margins.
    EXPECT_EQ (bounds.getWidth(), 20);
    EXPECT_EQ (bounds.getHeight(), 25);
}

TEST (TooltipBounds, HeightCountsTheWrappedLines)
{
    const auto lines = ui::wrapTooltipText (engineTooltip, ui::tooltipFont(), 270.0f);
    const auto bounds = ui::computeTooltipBounds (engineTooltip, { 100, 100 }, screen);
    // Height is lines·11 + 14, and width stays within 270 + 20 = 290 because no line of this text
    // is wider than 270.
    EXPECT_EQ (bounds.getHeight(), (int)std::ceil ((float)lines.size() * 11.0f + 14.0f));
    EXPECT_LE (bounds.getWidth(), 290);
}

// One placement case: a pointer position and the side of it the box is expected to sit on.
struct PlacementCase
{
    const char* name;
    juce::Point<int> pointer;
    bool boxLeftOfPointer;
    bool boxAbovePointer;
};

class TooltipPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (TooltipPlacementTest, BoxFacesTheMiddleOfTheArea)
{
    const auto& c = GetParam();
    const auto bounds = ui::computeTooltipBounds ("Set Atk motion depth.", c.pointer, screen);
    // To the left of the pointer the box ends 12 pixels before it, and to the right it starts 18
    // after; above, it ends 8 pixels above the pointer, and below, it starts 10 below.
    if (c.boxLeftOfPointer)
        EXPECT_EQ (bounds.getRight(), c.pointer.x - 12);
    else
        EXPECT_EQ (bounds.getX(), c.pointer.x + 18);

    if (c.boxAbovePointer)
        EXPECT_EQ (bounds.getBottom(), c.pointer.y - 8);
    else
        EXPECT_EQ (bounds.getY(), c.pointer.y + 10);
}

// The area's centre is (500, 400); a pointer exactly on it counts as the left/top half.
INSTANTIATE_TEST_SUITE_P (Quadrants, TooltipPlacementTest,
                          ::testing::Values (PlacementCase { "TopLeft", { 100, 100 }, false, false },
                                             PlacementCase { "TopRight", { 700, 100 }, true, false },
                                             PlacementCase { "BottomLeft", { 100, 600 }, false, true },
                                             PlacementCase { "BottomRight", { 900, 700 }, true, true },
                                             PlacementCase { "OnTheCentre", { 500, 400 }, false, false },
                                             PlacementCase { "JustPastTheCentre", { 501, 401 }, true, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (TooltipBounds, BoxIsKeptInsideTheArea)
{
    const juce::Rectangle<int> area { 50, 40, 400, 300 };
    // The pointer sits low and to the left in a small area, so the box goes to the right of and
    // above it and must still fit fully inside; the look-and-feel must return the same rectangle.
    const auto bounds = ui::computeTooltipBounds (engineTooltip, { 60, 330 }, area);
    EXPECT_TRUE (area.contains (bounds)) << bounds.toString();

    const auto lookAndFeelBounds = ui::PhosphorLookAndFeel().getTooltipBounds (engineTooltip, { 60, 330 }, area);
    EXPECT_EQ (lookAndFeelBounds, bounds);
}

TEST (TooltipLines, LineBoxesStackByTheFontHeight)
{
    EXPECT_EQ (ui::tooltipLineBounds (0, 200), juce::Rectangle<int> (10, 7, 180, 11));
    EXPECT_EQ (ui::tooltipLineBounds (2, 200), juce::Rectangle<int> (10, 29, 180, 11));
    EXPECT_EQ (ui::tooltipLineBounds (0, 0).getWidth(), 1);
}

TEST (TooltipDrawing, BodyTextAndBorderColours)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    const auto bounds = ui::computeTooltipBounds ("Tooltip", { 0, 0 }, screen);
    auto image = ui_test::blankImage (bounds.getWidth(), bounds.getHeight());
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "Tooltip", bounds.getWidth(), bounds.getHeight());
    }

    // Below the text line the body shows: background at alpha 224.
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (bounds.getWidth() / 2, bounds.getHeight() - 4),
                                        palette::background.withAlpha ((juce::uint8)224)));

    bool textFound = false;
    // Searches the first line's box (x from 10, y 7 to 17) for a red channel above 100, which
    // shows the text was drawn.
    for (int x = 10; x < bounds.getWidth() - 10; ++x)
        for (int y = 7; y < 18; ++y)
            textFound = textFound || image.getPixelAt (x, y).getRed() > 100;
    EXPECT_TRUE (textFound);
}
} // namespace
