/*
 * Draws the editor's fixed artwork: the screen background, glowing captions, the section panels
 * open at the bottom, and the footer. Each function keeps no state and fills only the rectangles
 * the caller passes in, so any part can be repainted at any time. computeFooterLayout is also used
 * by the window layout, which places the status label and zoom button around the same maker,
 * separator, badge and version boxes that drawFooter paints into, so the two always line up.
 */
#include "editor/EditorPainting.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;

namespace
{
const juce::Colour scanLineColour { 0xff120e10 };
const juce::Colour scratchColour { 0x522a2028 };
const juce::Colour hostTempoOutline { 0xff789a6d };
const juce::Colour hostTempoText { 0xffb5d0a9 };

constexpr juce::uint8 glowAlpha = 0x14;
// The speckle tests one pixel in each 11 × 9 grid cell rather than every pixel, which keeps the
// loop cheap at any size.
constexpr int speckleStepX = 11;
constexpr int speckleStepY = 9;

const char* const makerName = "Ostrevane";

/** The speckle's hash of a pixel position; a speck is drawn where its low five bits are zero. */
std::uint32_t speckleHash (int x, int y)
{
    auto h = static_cast<std::uint32_t> (x) * 0x165667B1u + static_cast<std::uint32_t> (y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 13)) * 0x4BF19F61u;
    return h ^ (h >> 16);
}

void drawScanLines (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour (scanLineColour);
    // One-pixel lines every third row from the top of bounds; a 640-high area gets 214 of them.
    for (auto y = bounds.getY(); y < bounds.getBottom(); y += 3)
        g.fillRect (bounds.getX(), y, bounds.getWidth(), 1);
}

void drawSpeckle (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    for (auto y = bounds.getY(); y < bounds.getBottom(); y += speckleStepY)
    {
        for (auto x = bounds.getX(); x < bounds.getRight(); x += speckleStepX)
        {
            const auto h = speckleHash (x, y);
            // Only hashes with the low five bits all zero pass, so about one grid point in 32 gets
            // a speck.
            if ((h & 31u) != 0)
                continue;

            // Bits 8 to 11 set the brightness: a nibble of 0 gives alpha 0.05 (byte 13 after
            // rounding 12.75), and 15 gives 0.05 + 15/512 ≈ 0.079 (byte 20).
            const auto alpha = 0.05f + static_cast<float> ((h >> 8) & 15u) / 512.0f;
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f))));
            g.fillRect (x, y, 1, 1);
        }
    }
}

void drawScratches (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (scratchColour);
    g.drawLine (40.0f, bounds.getY(), 12.0f, bounds.getBottom(), 1.0f);
    g.drawLine (bounds.getX() + 380.0f, bounds.getY() + 72.0f, bounds.getX() + 350.0f, bounds.getBottom() - 40.0f, 1.0f);
}

void drawVignette (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto centre = bounds.getCentre();
    // The gradient is radial, with a radius equal to the distance from the centre to the bottom
    // edge, which is half the height. The darkening reaches its full 0x94 alpha there, and the
    // corners, which lie beyond that radius, take the outer colour.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, centre,
                                             juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x94)),
                                             { centre.x, bounds.getBottom() }, true));
    g.fillRect (bounds);
}
} // namespace

void drawScreenBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.fillAll (palette::background);
    drawScanLines (g, bounds);
    drawSpeckle (g, bounds);
    drawScratches (g, bounds.toFloat());
    drawVignette (g, bounds.toFloat());
}

void drawGlowText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Justification justification,
                   const juce::Font& font, juce::Colour colour)
{
    // Each copy is rounded to whole pixels, so on an area with whole-pixel edges the ±0.7 diagonal
    // offsets land one pixel away, like the straight ones.
    static constexpr std::array<juce::Point<float>, 6> haloOffsets {
        { { -1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f }, { -0.7f, -0.7f }, { 0.7f, 0.7f } }
    };

    g.setFont (font);
    g.setColour (colour.withAlpha (glowAlpha));
    for (const auto offset : haloOffsets)
        g.drawFittedText (text, area.translated (offset.x, offset.y).toNearestInt(), justification, 1);

    g.setColour (colour);
    g.drawFittedText (text, area.toNearestInt(), justification, 1);
}

void drawSectionHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    // The caption box width is guessed at 8 pixels per character plus 20, with 70 as the minimum.
    // For example, "RESYNTHESIS" gives 108 and "ENV" gets the minimum of 70. Each rule stops 8
    // pixels short of this box.
    const auto labelWidth = static_cast<float> (juce::jmax (8 * text.length() + 20, 70));
    const auto centreX = static_cast<float> (area.getX()) + static_cast<float> (area.getWidth()) / 2.0f;
    const auto centreY = static_cast<float> (area.getY()) + static_cast<float> (area.getHeight()) / 2.0f;

    g.setColour (palette::outline.withAlpha (static_cast<juce::uint8> (0xe6)));
    g.drawLine (static_cast<float> (area.getX()), centreY, centreX - labelWidth / 2.0f - 8.0f, centreY, 1.0f);
    g.drawLine (centreX + labelWidth / 2.0f + 8.0f, centreY, static_cast<float> (area.getRight()), centreY, 1.0f);

    drawGlowText (
        g, { centreX - labelWidth / 2.0f, static_cast<float> (area.getY()), labelWidth, static_cast<float> (area.getHeight()) },
        text, juce::Justification::centred, ui::makeFont (11.0f, true), palette::textBright);
}

void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& title)
{
    g.setColour (palette::surface.withAlpha (static_cast<juce::uint8> (0x75)));
    g.fillRect (panel);

    // Top, left and right edges; the panel stays open at the bottom.
    g.setColour (palette::controlEdge.withAlpha (static_cast<juce::uint8> (0xb8)));
    g.fillRect (panel.getX(), panel.getY(), panel.getWidth(), 1);
    g.fillRect (panel.getX(), panel.getY() + 1, 1, juce::jmax (0, panel.getHeight() - 1));
    g.fillRect (panel.getRight() - 1, panel.getY() + 1, 1, juce::jmax (0, panel.getHeight() - 1));

    // The header is inset 14 pixels on every side and is at most 18 tall; jmax keeps its size at
    // zero or more on a panel under 28 pixels.
    drawSectionHeader (g,
                       { panel.getX() + 14, panel.getY() + 14, juce::jmax (0, panel.getWidth() - 28),
                         juce::jmin (juce::jmax (0, panel.getHeight() - 28), 18) },
                       title);
}

juce::String tempoBadgeText (bool hostTempoAvailable, float bpm)
{
    // For example, a host tempo of 120 gives "DAW 120.0 BPM".
    return juce::String (hostTempoAvailable ? "DAW " : "INT ") + juce::String (bpm, 1) + " BPM";
}

FooterLayout computeFooterLayout (juce::Rectangle<int> footer)
{
    // The name is measured in the same 10-point font that drawFooter draws it in, then rounded up
    // and padded by 4 so the box is at least as wide as the text.
    const auto makerWidth = static_cast<int> (std::ceil (ui::textWidth (ui::makeFont (10.0f), makerName)));

    FooterLayout layout;
    // The box is 14 tall and centred on the footer's middle row; in a 20-high footer it starts 3
    // pixels down.
    layout.maker = { footer.getX() + 10, footer.getY() + footer.getHeight() / 2 - 7, makerWidth + 4, 14 };
    layout.separator = { layout.maker.getRight() + 40, layout.maker.getY() + 2, 1, 10 };
    // The badge sits 40 pixels past the separator, which sits 40 pixels past the maker's name, so
    // a wider name pushes both of them right.
    layout.badge = { layout.separator.getX() + 40, layout.maker.getY(), 86, 14 };
    layout.version = footer.reduced (10, 2).removeFromRight (54);
    return layout;
}

juce::Colour tempoBadgeOutlineColour (bool hostTempoAvailable)
{
    return (hostTempoAvailable ? hostTempoOutline : palette::accent).withAlpha (static_cast<juce::uint8> (0x4c));
}

juce::Colour tempoBadgeTextColour (bool hostTempoAvailable)
{
    return (hostTempoAvailable ? hostTempoText : palette::accentLight).withAlpha (static_cast<juce::uint8> (0xb2));
}

void drawFooter (juce::Graphics& g, juce::Rectangle<int> footer, const juce::String& tempoText, bool hostTempoAvailable)
{
    const auto layout = computeFooterLayout (footer);
    g.setFont (ui::makeFont (10.0f));

    g.setColour (palette::amber.withAlpha (static_cast<juce::uint8> (0xdb)));
    g.drawFittedText (makerName, layout.maker, juce::Justification::centredLeft, 1);

    g.setColour (palette::textDim.withAlpha (static_cast<juce::uint8> (0xbf)));
    g.fillRect (layout.separator);

    g.setColour (tempoBadgeOutlineColour (hostTempoAvailable));
    g.drawRect (layout.badge, 1);
    g.setColour (tempoBadgeTextColour (hostTempoAvailable));
    g.drawFittedText (tempoText, layout.badge, juce::Justification::centred, 1);

    g.setColour (palette::muted);
    g.drawFittedText (juce::String ("v") + JucePlugin_VersionString, layout.version, juce::Justification::centredRight, 1);
}

} // namespace ostrevane::orvenna::editor
