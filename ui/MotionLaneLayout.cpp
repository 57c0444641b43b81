/*
 * Turns a motion lane's size into pixel rectangles for its four controls and its painted label, in
 * one of two arrangements. The two-row arrangement pins the 52-pixel boxes to the left and right
 * ends, centres the button and label in the gap between them, and gives the depth slider the width
 * below. The one-row arrangement hands out width from the left through SlotTaker, in the order
 * label, button, rate, shape, depth. In both arrangements a box keeps its full width and is
 * centred on whatever slot it got, so a short slot makes it overflow instead of shrink.
 */
#include "ui/MotionLaneLayout.h"

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr int boxWidth = 52;
constexpr int buttonSize = 18;

juce::Rectangle<int> buttonCentredOn (int x, int y)
{
    return { x - buttonSize / 2, y - buttonSize / 2, buttonSize, buttonSize };
}

/** Hands out slots from the left; a slot is never wider than the room that is left. */
struct SlotTaker
{
    // x is the left edge of the next slot, and left is the width still unclaimed. left starts at a
    // width that is never negative, so no slot is ever negative.
    int x = 0;
    int left;

    int take (int wanted)
    {
        // For example, with 30 pixels left, a request for 52 gets a 30-pixel slot, and left
        // becomes 0.
        const auto slot = juce::jmin (wanted, left);
        left -= slot;
        x += slot;
        return slot;
    }
};

MotionLaneLayout twoRowLayout (int width, int height)
{
    constexpr int boxHeight = 22;
    constexpr int maxRowHeight = 30;
    constexpr int buttonCentreY = 21;
    constexpr int labelTop = 1;
    constexpr int labelHeight = 11;
    constexpr int labelInset = boxWidth + 2; // clear of both boxes

    // For example, at width 200 and lane height 56, rowHeight is 30 and boxTop is (30-22)/2+2 = 6.
    const auto rowHeight = juce::jmin (maxRowHeight, height);
    const auto boxTop = (rowHeight - boxHeight) / 2 + 2;

    const auto rateSlot = juce::jmin (boxWidth, width);
    auto rest = width - rateSlot;
    // At width 80, the rate slot is 52, the shape slot is only 28 and rest is 0. The shape box
    // then starts at (28-52)/2+52 = 40, overlapping the rate box.
    const auto shapeSlot = juce::jmin (boxWidth, rest);
    rest -= shapeSlot;

    MotionLaneLayout layout;
    layout.rateBox = { (rateSlot - boxWidth) / 2, boxTop, boxWidth, boxHeight };
    layout.shapeBox = { rest + (shapeSlot - boxWidth) / 2 + rateSlot, boxTop, boxWidth, boxHeight };
    // The button is centred in the gap left between the two slots. At width 200 that gap is 96, so
    // the centre x is 52+48 = 100.
    layout.enableButton = buttonCentredOn (rateSlot + rest / 2, buttonCentreY);
    // The slider starts 3 pixels below the row and is 4 pixels in from each side. Its height is
    // clamped at zero when the lane is no taller than the row.
    layout.depthSlider = { 4, rowHeight + 3, juce::jmax (0, width - 8), juce::jmax (0, height - rowHeight - 2) };
    // The label starts clear of the rate box and keeps the same clearance from the right, so it
    // never covers either box. Its width is at least 1.
    layout.label = { labelInset, labelTop, juce::jmax (1, width - 2 * labelInset), labelHeight };
    return layout;
}

MotionLaneLayout oneRowLayout (int width)
{
    constexpr int labelSlot = 42;
    constexpr int buttonSlot = 22;
    constexpr int buttonCentreY = 14;
    constexpr int smallGap = 6;
    constexpr int depthGap = 8;
    constexpr int boxTop = 4;
    constexpr int boxHeight = 20;
    constexpr int depthTop = 6;
    constexpr int depthHeight = 16;

    MotionLaneLayout layout;
    layout.label = { 0, 8, 34, 12 };

    // At width 100: the label takes 42, the button slot is 22 wide from x 42, and after the
    // 6-pixel gap the rate slot is only 30. The rate box therefore starts at 70+(30-52)/2 = 59.
    // Nothing is left after that, so the shape box and the depth slider get zero-width slots.
    SlotTaker slots { 0, width };
    slots.take (labelSlot);

    const auto buttonLeft = slots.x;
    const auto button = slots.take (buttonSlot);
    layout.enableButton = buttonCentredOn (buttonLeft + button / 2, buttonCentreY);

    const auto placeBox = [&slots]
    {
        slots.take (smallGap);
        const auto boxLeft = slots.x;
        const auto slot = slots.take (boxWidth);
        return juce::Rectangle<int> (boxLeft + (slot - boxWidth) / 2, boxTop, boxWidth, boxHeight);
    };
    layout.rateBox = placeBox();
    layout.shapeBox = placeBox();

    slots.take (depthGap);
    // The depth slider takes everything left after its gap. The left value is never negative, so
    // the jmax is a guard only.
    layout.depthSlider = { slots.x, depthTop, juce::jmax (0, slots.left), depthHeight };
    return layout;
}
} // namespace

MotionLaneLayout computeMotionLaneLayout (int width, int height, bool compact)
{
    const auto laneWidth = juce::jmax (0, width);
    // Four pixels are taken off the bottom before the two-row layout. The one-row layout ignores
    // the height and uses fixed tops and heights.
    const auto laneHeight = juce::jmax (0, height - 4);
    return compact ? oneRowLayout (laneWidth) : twoRowLayout (laneWidth, laneHeight);
}

} // namespace ostrevane::orvenna::ui
