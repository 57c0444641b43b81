#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's own drawing: the phosphor screen behind everything, glowing titles, the section
    panels and sub-labels, and the footer with the maker's name, the tempo badge and the version. */
namespace ostrevane::orvenna::editor
{

/** Near-black fill, scan lines every third row, a fixed speckle, two faint scratches and a vignette
    darkening toward the bottom. The speckle is a hash of the pixel position, so every repaint
    draws the same pattern. */
void drawScreenBackground (juce::Graphics& g, juce::Rectangle<int> bounds);

/** One-line fitted text over a faint halo of six offset copies. */
void drawGlowText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Justification justification,
                   const juce::Font& font, juce::Colour colour);

/** A glowing caption centred between two rules. */
void drawSectionHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

/** A translucent panel, open at the bottom, with its title as a section header at the top. */
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& title);

/** "DAW " or "INT " (host tempo or the internal fallback), the tempo with one decimal, " BPM". */
juce::String tempoBadgeText (bool hostTempoAvailable, float bpm);

/** Where the footer's parts sit; the separator and badge follow the measured width of the maker's name. */
struct FooterLayout
{
    juce::Rectangle<int> maker;
    juce::Rectangle<int> separator;
    juce::Rectangle<int> badge;
    juce::Rectangle<int> version;
};

FooterLayout computeFooterLayout (juce::Rectangle<int> footer);

/** The badge's outline and text colours: green while the host supplies the tempo, violet otherwise. */
juce::Colour tempoBadgeOutlineColour (bool hostTempoAvailable);
juce::Colour tempoBadgeTextColour (bool hostTempoAvailable);

void drawFooter (juce::Graphics& g, juce::Rectangle<int> footer, const juce::String& tempoText, bool hostTempoAvailable);

} // namespace ostrevane::orvenna::editor
