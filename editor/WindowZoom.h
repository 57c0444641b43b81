#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

/** The window's zoom: the 960 × 640 design drawn at 75 % to 200 %, always 3 : 2, and the zoom each
    user last chose, kept in a small settings file beside the user presets. */
namespace ostrevane::orvenna::editor
{

inline constexpr float minimumZoom = 0.75f;
inline constexpr float maximumZoom = 2.0f;
inline constexpr std::array<int, 5> zoomMenuPercents { 75, 100, 125, 150, 200 };

/** The zoom clamped to its range; 1 for a value that is not a number. */
float limitZoom (float zoom);

/** The window's size at a zoom (limited first): the design's size scaled and rounded. */
juce::Rectangle<int> windowBoundsForZoom (float zoom);

/** The zoom a window of this width shows the design at, limited to the range. */
float zoomForWidth (int width);

/** The zoom as the zoom button shows it: "125%". */
juce::String zoomText (float zoom);

/** The per-user settings file: window.json in the folder that holds the Presets folder. */
juce::File windowSettingsFile();

/** The zoom the user last chose, limited; 1 when the file is missing or does not hold one. */
float readRememberedZoom (const juce::File& settingsFile = windowSettingsFile());

/** Records the zoom for every window opened from now on; false when the file cannot be written.
    Message thread only: it writes a file. */
bool rememberZoom (float zoom, const juce::File& settingsFile = windowSettingsFile());

} // namespace ostrevane::orvenna::editor
