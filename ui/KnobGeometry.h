#pragma once

#include <juce_graphics/juce_graphics.h>

/** Sizes and stroke weights of the rotary knob, and where its parts sit in a slider's area. */
namespace ostrevane::orvenna::ui
{

/** Everything that differs between a main (primary) knob and an ordinary (standard) one. */
struct KnobStyle
{
    float diameterCap;
    float diameterFactor;
    float arcRadiusOffset;
    float trailRadiusOffset;
    bool hasTickRing;
    float shadowGrowth;
    float shadowDrop;
    float shadowAlpha;
    float sheenAlpha;
    float rimThickness;
    float innerRimAlpha;
    float trackThickness;
    float valueArcThickness;
    float pointerShadowThickness;
    float pointerThickness;
    float tipDarkDiameter;
    float tipLightDiameter;
};

inline constexpr KnobStyle primaryKnobStyle { 48.0f, 0.62f, 9.0f, 5.0f, true, 3.0f, 2.2f, 0.44f, 0.18f,
                                              2.2f,  0.08f, 2.6f, 3.4f, 3.2f, 2.2f, 6.6f, 3.8f };
inline constexpr KnobStyle standardKnobStyle { 34.0f, 0.5f,  7.0f, 4.0f, false, 2.0f, 1.6f, 0.36f, 0.13f,
                                               1.6f,  0.06f, 2.1f, 2.8f, 2.5f,  1.7f, 5.4f, 3.2f };

/** The knob leaves room for its arcs: 7 pixels at each side and 5 above and below. */
inline constexpr float knobSideMargin = 7.0f;
inline constexpr float knobTopMargin = 5.0f;

struct KnobGeometry
{
    juce::Point<float> centre;
    float diameter;
    float radius;
    float arcRadius;   // track, value arc and tip
    float trailRadius; // trail dots, just inside the arc

    juce::Rectangle<float> body() const { return { centre.x - radius, centre.y - radius, diameter, diameter }; }
};

/** Where the knob sits in the slider area (x, y, width, height). Never negative for tiny areas. */
inline KnobGeometry computeKnobGeometry (const KnobStyle& style, int x, int y, int width, int height)
{
    const auto boxWidth = juce::jmax (0.0f, static_cast<float> (width) - 2.0f * knobSideMargin);
    const auto boxHeight = juce::jmax (0.0f, static_cast<float> (height) - 2.0f * knobTopMargin);
    const juce::Point<float> centre { static_cast<float> (x) + knobSideMargin + boxWidth / 2.0f,
                                      static_cast<float> (y) + knobTopMargin + boxHeight / 2.0f };
    const auto diameter = juce::jmin (style.diameterCap, style.diameterFactor * juce::jmin (boxWidth, boxHeight));
    const auto radius = diameter / 2.0f;
    return { centre, diameter, radius, radius + style.arcRadiusOffset, radius + style.trailRadiusOffset };
}

/** The value arc is left out for positions this close to the start, where it would be a speck. */
inline constexpr float minimumValueArcPosition = 0.001f;

inline bool showsValueArc (float sliderPosition)
{
    return sliderPosition > minimumValueArcPosition;
}

} // namespace ostrevane::orvenna::ui
