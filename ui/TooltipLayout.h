#pragma once

#include <juce_graphics/juce_graphics.h>

/** Line wrapping and placement of the phosphor tooltips. */
namespace ostrevane::orvenna::ui
{

inline constexpr float tooltipFontHeight = 11.0f;
inline constexpr float tooltipMaxLineWidth = 270.0f;

juce::Font tooltipFont();

/** Breaks text at spaces (and nowhere else) into lines no wider than maxWidth, except that a word
    wider than maxWidth stands alone on its line. Repeated, leading and trailing spaces are kept. */
juce::StringArray wrapTooltipText (const juce::String& text, const juce::Font& font, float maxWidth);

/** The tooltip box beside the pointer, on the side facing the middle of parentArea, kept inside it. */
juce::Rectangle<int> computeTooltipBounds (const juce::String& text, juce::Point<int> pointer, juce::Rectangle<int> parentArea);

/** Where line lineIndex of a tooltip box width pixels wide is drawn. */
juce::Rectangle<int> tooltipLineBounds (int lineIndex, int width);

} // namespace ostrevane::orvenna::ui
