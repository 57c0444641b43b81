#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvenna::testing
{

/** The screen's pixels in the given area as Windows composed them (under Wine: as drawn on the X
    server), through GDI; an invalid image when the screen cannot be read. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

} // namespace orvenna::testing
