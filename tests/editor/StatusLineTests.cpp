/*
 * Tests elideMiddle, which cuts the middle out of a text so it fits a pixel width, and the
 * editor's status line. A long error must draw only inside the status label and clear of the
 * footer's tempo badge, and errors and messages must differ in the colour of their ink. The window
 * tests find what changed by comparing whole-window snapshots taken before and after a status is
 * shown.
 */
#include "EditorTestSupport.h"

#include "editor/EditorPainting.h"
#include "editor/StatusLine.h"
#include "ui/Drawing.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"

namespace
{
using namespace editor_test;
using Access = EditorTestAccess;
namespace palette = ostrevane::orvenna::ui::palette;

// The marker the tests expect elideMiddle to place between the kept start and the kept end of a
// text.
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

TEST (ElideMiddle, KeepsTheStartAndTheEndOfALongPathAndFits)
{
    const auto font = ostrevane::orvenna::ui::makeFont (10.0f);
    const juce::String text = "Could not write preset file: /home/someone/.config/Ostrevane/Orvenna/Presets/"
                              + juce::String::repeatedString ("deep/", 30) + "Big Room Kick.orvenna";

    // At each width the result must fit, still carry the marker, keep a true prefix and a true
    // suffix of the text, and be as long as it can be.
    for (const auto width : { 450.0f, 200.0f, 60.0f })
    {
        const auto shown = editor::elideMiddle (text, font, width);
        SCOPED_TRACE (shown);
        EXPECT_LE (ostrevane::orvenna::ui::textWidth (font, shown), width);
        ASSERT_TRUE (shown.contains (ellipsis));
        const auto head = shown.upToFirstOccurrenceOf (ellipsis, false, false);
        const auto tail = shown.fromFirstOccurrenceOf (ellipsis, false, false);
        EXPECT_TRUE (text.startsWith (head));
        EXPECT_TRUE (text.endsWith (tail));
        // Head and tail may differ by at most one character, so the cut is centred.
        EXPECT_LE (std::abs (head.length() - tail.length()), 1) << "the middle goes";

        // As long as fits: one more character kept would not.
        const auto kept = head.length() + tail.length() + 1;
        // Builds the same cut with one more character, the odd one going to the head: a head of 20
        // and a tail of 20 give kept 41, so 21 characters come from the start and 20 from the end.
        const auto longer = text.substring (0, kept - kept / 2) + ellipsis + text.substring (text.length() - kept / 2);
        EXPECT_GT (ostrevane::orvenna::ui::textWidth (font, longer), width);
    }
    EXPECT_TRUE (editor::elideMiddle (text, font, 450.0f).endsWith ("Kick.orvenna"));
}

TEST (ElideMiddle, LeavesATextThatFitsAlone)
{
    const auto font = ostrevane::orvenna::ui::makeFont (10.0f);
    EXPECT_EQ (editor::elideMiddle ("Saved Kick", font, 450.0f), "Saved Kick");
    EXPECT_EQ (editor::elideMiddle ("", font, 0.0f), "");
}

/** Pixels of the window's footer strip that differ between two paintings of the window. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Starts empty. The first differing pixel seeds a 1 × 1 box, and each later one grows the box
    // by union, giving the bounding box of every change.
    juce::Rectangle<int> differing;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differing.getUnion ({ x, y, 1, 1 });
    return differing;
}

juce::Image windowShot (OrvennaAudioProcessorEditor& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

TEST_F (EditorFixture, ALongStatusStaysInItsOwnAreaClearOfTheTempoBadge)
{
    auto& window = editorRef();
    const auto before = windowShot (window);
    auto& line = Access::statusLabel (window);

    line.showError ("Could not write preset file: " + juce::String::repeatedString ("/very/long/folder", 20) + "/Kit.orvenna");
    const auto drawn = differingArea (before, windowShot (window), window.getLocalBounds());

    ASSERT_FALSE (drawn.isEmpty());
    // Recomputes the footer layout from the window's bounds to find the area of the badge.
    const auto footer = editor::computeFooterLayout (editor::computeEditorLayout (window.getLocalBounds()).footer);
    EXPECT_TRUE (line.getBounds().contains (drawn)) << drawn.toString();
    EXPECT_FALSE (drawn.intersects (footer.badge)) << drawn.toString();
}

TEST_F (EditorFixture, AnErrorIsTintedWithTheWarningColourAndAMessageIsNot)
{
    auto& window = editorRef();
    auto& line = Access::statusLabel (window);
    // Shows the text as an error or as a message, takes a snapshot of the label alone and returns
    // its most opaque pixel, which stands for the ink of the glyphs.
    const auto inkOf = [&line] (const juce::String& text, bool isError)
    {
        isError ? line.showError (text) : line.showMessage (text);
        const auto image = line.createComponentSnapshot (line.getLocalBounds(), false, 1.0f);
        auto brightest = juce::Colour();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > brightest.getAlpha())
                    brightest = image.getPixelAt (x, y);
        return brightest;
    };

    const auto error = inkOf ("Preset JSON root must be an object", true);
    const auto message = inkOf ("Loaded Kick", false);
    // Alpha is set to 1 because the chosen pixel can be partly transparent at a glyph's edge. Each
    // colour must then lie within 40 of its palette colour.
    EXPECT_TRUE (ui_test::coloursClose (error.withAlpha (1.0f), palette::warning, 40)) << error.toDisplayString (true);
    EXPECT_TRUE (ui_test::coloursClose (message.withAlpha (1.0f), palette::textDim, 40)) << message.toDisplayString (true);
    EXPECT_GT (error.getRed(), message.getRed() + 60);
}
} // namespace
