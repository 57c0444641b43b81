#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small drawing helpers shared by the look-and-feel and the widgets. */
namespace ostrevane::orvenna::ui
{

/** The default sans-serif face at the given pixel height. */
inline juce::Font makeFont (float height, bool bold = false)
{
    const int style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style));
#else
    return juce::Font (height, style);
#endif
}

/** Width of the laid-out glyphs of text in font, trailing spaces included. */
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

/** The point at a rotary angle (radians, 0 at twelve o'clock, clockwise) and radius around centre. */
inline juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    const auto a = angle - juce::MathConstants<float>::halfPi;
    return { centre.x + radius * std::cos (a), centre.y + radius * std::sin (a) };
}

} // namespace ostrevane::orvenna::ui
