#include "EditorTestSupport.h"
#include "host/WindowPicture.h"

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
