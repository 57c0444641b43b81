#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the engine display draws its cycle indicator, nodes and names, and where it takes clicks. */
namespace ostrevane::orvenna::ui
{

inline constexpr int numEngineNodes = 7;

struct EngineNodeLabel
{
    const char* letter;
    const char* name;
};

/** By engine index, the order of the engine choice. */
inline constexpr std::array<EngineNodeLabel, numEngineNodes> engineNodeLabels { { { "N", "Noise" },
                                                                                  { "I", "Impulse" },
                                                                                  { "F", "FM" },
                                                                                  { "W", "Wave" },
                                                                                  { "A", "Additive" },
                                                                                  { "R", "Air" },
                                                                                  { "C", "Click" } } };

inline constexpr std::array<juce::uint32, numEngineNodes> engineNodeColours { 0xff486c56, 0xff8c5f7d, 0xff7c6a84, 0xff7890a8,
                                                                              0xff558782, 0xff6e7d8c, 0xff826978 };

/** The row is 306 pixels wide: a 28-pixel slot for the cycle indicator, a 10-pixel gap and seven
    28-pixel nodes 40 pixels apart. It is centred in the width less 8 pixels at each side. */
struct EngineRowLayout
{
    static constexpr float rowWidth = 306.0f;
    static constexpr float sideMargin = 8.0f;
    static constexpr float nodeDiameter = 28.0f;
    static constexpr float nodePitch = 40.0f;
    static constexpr float firstNodeOffset = 38.0f; // indicator slot plus gap
    static constexpr float nodeTop = 4.0f;
    static constexpr float hitMargin = 4.0f;
    static constexpr float indicatorDiameter = 18.0f;
    static constexpr float indicatorCentreOffset = 14.0f;
    static constexpr float rowMiddle = 18.0f;
    static constexpr float nameTop = 33.0f;
    static constexpr float nameWidth = 64.0f;
    static constexpr float nameHeight = 14.0f;

    explicit EngineRowLayout (int componentWidth)
        : left (static_cast<float> (juce::jmax (0, componentWidth - 2 * static_cast<int> (sideMargin))) / 2.0f + sideMargin
                - rowWidth / 2.0f)
    {
    }

    float nodeX (int engine) const { return left + firstNodeOffset + nodePitch * static_cast<float> (engine); }

    juce::Rectangle<float> nodeBounds (int engine) const { return { nodeX (engine), nodeTop, nodeDiameter, nodeDiameter }; }

    /** The node's square widened by 4 pixels at each side and reaching up to the top edge. */
    juce::Rectangle<float> hitBox (int engine) const
    {
        return { nodeX (engine) - hitMargin, 0.0f, nodeDiameter + 2.0f * hitMargin, nodeTop + nodeDiameter + hitMargin };
    }

    /** The engine whose hit box holds the point (left and top edges inside), or -1. */
    int engineAt (juce::Point<float> position) const
    {
        for (int engine = 0; engine < numEngineNodes; ++engine)
            if (hitBox (engine).contains (position))
                return engine;
        return -1;
    }

    juce::Rectangle<int> letterBounds (int engine) const
    {
        const auto node = nodeBounds (engine);
        return { juce::roundToInt (node.getX()), static_cast<int> (nodeTop), static_cast<int> (nodeDiameter),
                 static_cast<int> (nodeDiameter) };
    }

    /** The engine's name, centred under its node. */
    juce::Rectangle<int> nameBounds (int engine) const
    {
        return { juce::roundToInt (nodeX (engine) - (nameWidth - nodeDiameter) / 2.0f), static_cast<int> (nameTop),
                 static_cast<int> (nameWidth), static_cast<int> (nameHeight) };
    }

    juce::Rectangle<float> indicatorBounds() const
    {
        return juce::Rectangle<float> (indicatorDiameter, indicatorDiameter)
            .withCentre ({ left + indicatorCentreOffset, rowMiddle });
    }

    float left;
};

} // namespace ostrevane::orvenna::ui
