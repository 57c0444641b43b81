#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a motion lane's controls and painted label lie. */
namespace ostrevane::orvenna::ui
{

struct MotionLaneLayout
{
    juce::Rectangle<int> enableButton;
    juce::Rectangle<int> rateBox;
    juce::Rectangle<int> depthSlider;
    juce::Rectangle<int> shapeBox;
    juce::Rectangle<int> label;
};

/** Two rows (the boxes at the corners, the button and label between them, the depth slider below)
    or, compact, one row from the left: label, button, rate, shape, depth. Boxes keep their width
    and may overlap when the lane is too narrow; no size is ever negative. */
MotionLaneLayout computeMotionLaneLayout (int width, int height, bool compact);

} // namespace ostrevane::orvenna::ui
