#pragma once

#include <juce_graphics/juce_graphics.h>

/** Test-side access to the X server the windows are shown on (xvfb-run gives each run its own). */
namespace orvenna::testing
{

/** A bare X server has no window manager to create the window-manager atoms the framework sets on
    new windows, and without a host's error handler Xlib ends the process on the first refused
    request. Hosts install a tolerant handler; so do the tests. Returns how many errors were seen. */
void installTolerantXErrorHandler();
int xErrorCount();

/** The screen's pixels in the given area, as the X server composed them (child windows included),
    or an invalid image when there is no display. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

/** Number of this process's windows directly under the root window (by their _NET_WM_PID):
    windows left open after closing show here. */
int ownTopLevelWindowCount();

/** Moves the X server's pointer to the screen position and clicks its first button there, as a
    user's mouse would (through the XTest extension); false without a display or the extension. */
bool clickScreenAt (juce::Point<int> position);

} // namespace orvenna::testing
