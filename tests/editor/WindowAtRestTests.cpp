#include "EditorTestSupport.h"
#include "host/WindowPicture.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace editor_test;

/** The whole window with every child, as the screen shows it. */
juce::Image snapshotOf (juce::Component& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

/** The reference picture: JUCE 8 shapes and smooths text its own way, so it has a picture of its own. */
juce::File referenceImage()
{
    const juce::File juce7Picture (ORVENNA_WINDOW_AT_REST_IMAGE);
#if JUCE_MAJOR_VERSION >= 8
    return juce7Picture.getSiblingFile ("window-at-rest-juce8.png");
#else
    return juce7Picture;
#endif
}

/** The window as it was before the trigger row, Motion Sync, preset stepping, A/B and zoom. */
juce::File pictureBeforeTheNewControls()
{
    const auto name = juce::String ("window-before-new-controls") + (JUCE_MAJOR_VERSION >= 8 ? "-juce8" : "") + ".png";
    return juce::File (ORVENNA_WINDOW_AT_REST_IMAGE).getSiblingFile (name);
}

/** Where the controls added since that picture sit, each with a pixel of edge smoothing around it. */
std::vector<juce::Rectangle<int>> addedControlAreas (juce::Rectangle<int> window)
{
    namespace editor = ostrevane::orvenna::editor;
    const auto layout = editor::computeEditorLayout (window);
    const auto bar = editor::computePresetBarLayout (layout.presetBar.withZeroOrigin());
    const auto inBar = [&layout] (juce::Rectangle<int> area) { return area + layout.presetBar.getPosition(); };
    const auto& sensitivity = layout.knobs[editor::triggerSensitivityKnob];
    constexpr int resizerSize = 18;

    std::vector<juce::Rectangle<int>> areas { layout.triggerLamp,
                                              layout.triggerModeChoice.label,
                                              layout.triggerModeChoice.control,
                                              sensitivity.label,
                                              sensitivity.control,
                                              layout.motionSyncChoice.label,
                                              layout.motionSyncChoice.control,
                                              layout.zoomButton,
                                              inBar (bar.previousButton),
                                              inBar (bar.nextButton),
                                              inBar (bar.slotAButton),
                                              inBar (bar.slotBButton),
                                              inBar (bar.copyButton),
                                              window.removeFromBottom (resizerSize).removeFromRight (resizerSize) };
    for (auto& area : areas)
        area = area.expanded (1);
    return areas;
}

/** At 100 % the window is the one it always was, pixel for pixel, apart from the added controls. */
TEST_F (EditorFixture, AtOneHundredPercentOnlyTheAddedControlsChangedThePicture)
{
    const auto before = juce::ImageFileFormat::loadFrom (pictureBeforeTheNewControls());
    ASSERT_TRUE (before.isValid());
    const auto shot = snapshotOf (editorRef());
    ASSERT_EQ (shot.getBounds(), before.getBounds());

    const auto added = addedControlAreas (shot.getBounds());
    auto changedElsewhere = 0;
    auto changedOnAddedControls = 0;
    juce::Point<int> first;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            if (shot.getPixelAt (x, y) == before.getPixelAt (x, y))
                continue;
            const auto onAdded =
                std::any_of (added.begin(), added.end(), [x, y] (const auto& area) { return area.contains (x, y); });
            if (onAdded)
                ++changedOnAddedControls;
            else if (changedElsewhere++ == 0)
                first = { x, y };
        }

    EXPECT_EQ (changedElsewhere, 0) << "first at " << first.toString();
    EXPECT_GT (changedOnAddedControls, 1000) << "the added controls are drawn";
}

/** A freshly opened window, nothing touched, against the picture it has always had (made with
    this machine's fonts: tools/debian-packages.txt installs them). After an intended change to the
    window, ORVENNA_UPDATE_WINDOW_AT_REST=1 rewrites the picture of the JUCE the test is built with. */
TEST_F (EditorFixture, WindowAtRestLooksAsItAlwaysHas)
{
    const auto referenceFile = referenceImage();
    if (juce::SystemStats::getEnvironmentVariable ("ORVENNA_UPDATE_WINDOW_AT_REST", {}) == "1")
    {
        juce::FileOutputStream out (referenceFile);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshotOf (editorRef()), out));
    }

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    ASSERT_TRUE (reference.isValid()) << referenceFile.getFullPathName();

    const auto shot = snapshotOf (editorRef());
    ASSERT_EQ (shot.getBounds(), reference.getBounds());

    auto differing = 0;
    juce::Point<int> first;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (shot.getPixelAt (x, y).getPixelARGB().getNativeARGB()
                    != reference.getPixelAt (x, y).getPixelARGB().getNativeARGB()
                && differing++ == 0)
                first = { x, y };

    EXPECT_EQ (differing, 0) << "first at " << first.toString() << "; the window as drawn: artefacts/window-at-rest-actual.png";
    if (differing > 0)
        orvenna::testing::keepPicture (shot, juce::File (ORVENNA_ARTEFACT_DIR).getChildFile ("window-at-rest-actual.png"));
}
} // namespace
