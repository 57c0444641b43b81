#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

/** Checks of the plug-in's window as captured from the screen, shared by the Linux and the Windows
    window tests. */
namespace orvenna::testing
{

inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches)
{
    auto count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** Keeps the capture as a PNG file (a build artefact). */
inline void keepPicture (const juce::Image& shot, const juce::File& png)
{
    ASSERT_TRUE (png.getParentDirectory().createDirectory());
    png.deleteFile();
    juce::FileOutputStream stream (png);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, stream));
}

/** The window at 960 x 640 with its dark screen, title, attack arc and (without a host tempo) violet
    tempo badge. The meters depend on the audio reaching the window and are checked by the caller. */
inline void expectThePhosphorScreen (const juce::Image& shot)
{
    ASSERT_TRUE (shot.isValid());
    ASSERT_EQ (shot.getWidth(), 960);
    ASSERT_EQ (shot.getHeight(), 640);

    // The dark screen in the margin, darkened further by the vignette toward the corners.
    const auto corner = shot.getPixelAt (5, 5);
    EXPECT_LT (juce::jmax (corner.getRed(), corner.getGreen(), corner.getBlue()), 16) << corner.toDisplayString (false);

    // The title in bright grey text.
    EXPECT_GT (countPixels (shot, { 22, 18, 120, 32 }, [] (juce::Colour c) { return isNear (c, juce::Colour (0xffc0c0c0), 12); }),
               20);

    // The attack knob's value arc in the violet accent (the knob sits at its middle, 0 dB).
    EXPECT_GT (countPixels (shot, { 41, 116, 86, 78 }, [] (juce::Colour c) { return isNear (c, juce::Colour (0xff9070c0), 24); }),
               10);

    // Without a host tempo the badge is violet: its top edge is bluer than it is green.
    EXPECT_GT (countPixels (shot, { 100, 602, 400, 20 },
                            [] (juce::Colour c) { return c.getBlue() > c.getGreen() + 15 && c.getRed() > c.getGreen() + 5; }),
               20);
}

} // namespace orvenna::testing
