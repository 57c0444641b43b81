/*
 * Splits tooltip text at spaces into lines, sizes a box around them and places it beside the
 * pointer. computeTooltipBounds wraps the text at tooltipMaxLineWidth, measures the widest line
 * and adds padding. It then puts the box on the side of the pointer that faces the middle of the
 * parent area. tooltipLineBounds gives each drawn line a fixed-height row inside that box.
 */
#include "ui/TooltipLayout.h"

#include "ui/Drawing.h"

#include <cmath>

namespace ostrevane::orvenna::ui
{
namespace
{
// Room around the text inside the box, and the gap between the pointer and the box.
constexpr int horizontalPadding = 20;
constexpr float verticalPadding = 14.0f;
constexpr int gapLeftOfPointer = 12;
constexpr int gapRightOfPointer = 18;
constexpr int gapAbovePointer = 8;
constexpr int gapBelowPointer = 10;
constexpr int textLeft = 10;
constexpr int textTop = 7;

juce::StringArray splitAtSpaces (const juce::String& text)
{
    juce::StringArray words;
    int start = 0;
    // The search restarts at start, so neighbouring spaces give empty words. For example, "a  b"
    // gives "a", "", "b", and rejoining them with single spaces restores "a  b".
    for (int space = text.indexOfChar (' '); space >= 0; space = text.indexOfChar (start, ' '))
    {
        words.add (text.substring (start, space));
        start = space + 1;
    }
    words.add (text.substring (start));
    return words;
}

int lineHeight()
{
    return static_cast<int> (std::ceil (tooltipFont().getHeight()));
}
} // namespace

juce::Font tooltipFont()
{
    return makeFont (tooltipFontHeight);
}

juce::StringArray wrapTooltipText (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::StringArray lines;
    juce::String current;
    for (const auto& word : splitAtSpaces (text))
    {
        const auto candidate = current.isEmpty() ? word : current + " " + word;
        // A line is broken only when it already holds something, so a word wider than maxWidth
        // stands alone rather than leaving an empty line before it.
        if (current.isNotEmpty() && textWidth (font, candidate) > maxWidth)
        {
            lines.add (current);
            current = word;
        }
        else
        {
            current = candidate;
        }
    }

    if (current.isNotEmpty())
        lines.add (current);
    // Empty text yields one empty word that never reaches lines, so this fallback guarantees at
    // least one line.
    if (lines.isEmpty())
        lines.add (text);
    return lines;
}

juce::Rectangle<int> computeTooltipBounds (const juce::String& text, juce::Point<int> pointer, juce::Rectangle<int> parentArea)
{
    const auto font = tooltipFont();
    const auto lines = wrapTooltipText (text, font, tooltipMaxLineWidth);

    float widestLine = 0.0f;
    for (const auto& line : lines)
        widestLine = juce::jmax (widestLine, textWidth (font, line));

    const auto width = static_cast<int> (std::ceil (widestLine)) + horizontalPadding;
    const auto height = static_cast<int> (std::ceil (static_cast<float> (lines.size()) * font.getHeight() + verticalPadding));

    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // With the pointer right of centre, the box goes to its left. For example, parent 0..400,
    // pointer x 300 and width 120 give x = 300 - 120 - 12 = 168.
    const auto x = pointer.x > centreX ? pointer.x - width - gapLeftOfPointer : pointer.x + gapRightOfPointer;
    const auto y = pointer.y > centreY ? pointer.y - height - gapAbovePointer : pointer.y + gapBelowPointer;

    // A box pushed past an edge is shifted back inside parentArea.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

juce::Rectangle<int> tooltipLineBounds (int lineIndex, int width)
{
    const auto height = lineHeight();
    return { textLeft, textTop + lineIndex * height, juce::jmax (1, width - 2 * textLeft), height };
}

} // namespace ostrevane::orvenna::ui
