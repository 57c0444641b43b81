/*
 * Converts between zoom factors, window sizes and the percent label. It also keeps the user's last
 * zoom in a small JSON file. Every path that reads, sizes or stores a zoom passes it through
 * limitZoom first. A stored value that is out of range or malformed therefore never reaches the
 * window.
 */
#include "editor/WindowZoom.h"

#include "editor/EditorLayout.h"
#include "presets/PresetLibrary.h"

#include <cmath>

namespace ostrevane::orvenna::editor
{
namespace
{
const juce::Identifier zoomProperty { "zoom" };
}

float limitZoom (float zoom)
{
    // NaN and infinity give 1 rather than a clamped end. A finite 3.0 becomes 2.0, and 0.5 becomes
    // 0.75.
    return std::isfinite (zoom) ? juce::jlimit (minimumZoom, maximumZoom, zoom) : 1.0f;
}

juce::Rectangle<int> windowBoundsForZoom (float zoom)
{
    const auto limited = limitZoom (zoom);
    return { juce::roundToInt (static_cast<float> (editorWidth) * limited),
             juce::roundToInt (static_cast<float> (editorHeight) * limited) };
}

float zoomForWidth (int width)
{
    return limitZoom (static_cast<float> (width) / static_cast<float> (editorWidth));
}

juce::String zoomText (float zoom)
{
    // A zoom of 1.25 gives "125%". A zoom of 3.0 is limited first, so it shows "200%".
    return juce::String (juce::roundToInt (limitZoom (zoom) * 100.0f)) + "%";
}

juce::File windowSettingsFile()
{
    return presets::getPresetDirectory().getParentDirectory().getChildFile ("window.json");
}

float readRememberedZoom (const juce::File& settingsFile)
{
    // A missing file, or one over 4096 bytes, is not parsed, and the zoom falls back to 1.
    if (! settingsFile.existsAsFile() || settingsFile.getSize() > 4096)
        return 1.0f;

    const auto document = juce::JSON::parse (settingsFile.loadFileAsString());
    const auto& zoom = document.getProperty (zoomProperty, {});
    // Only a number is accepted; a string or other value for "zoom" gives 1.
    return zoom.isDouble() || zoom.isInt() ? limitZoom (static_cast<float> (zoom)) : 1.0f;
}

bool rememberZoom (float zoom, const juce::File& settingsFile)
{
    if (settingsFile.getParentDirectory().createDirectory().failed())
        return false;

    // The var holds the object by reference count, so the object is freed when `document` goes.
    auto* settings = new juce::DynamicObject();
    const juce::var document (settings);
    settings->setProperty (zoomProperty, static_cast<double> (limitZoom (zoom)));
    return settingsFile.replaceWithText (juce::JSON::toString (document, true));
}

} // namespace ostrevane::orvenna::editor
