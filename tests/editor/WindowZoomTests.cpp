/*
 * Tests the editor's zoom: windowBoundsForZoom scales a 960 × 640 design between 75 % and 200 % at
 * 3:2, zoomText shows the rounded percentage, and the zoom is remembered in window.json under a
 * temporary home. Editor tests check the resize limits, that controls scale with setZoom, that the
 * zoom outlives the window and the processor, and that the host's display scale multiplies the
 * zoom. Pictures at each zoom are compared after resampling, and a 200 % fixture drives the real
 * window with mouse events.
 */
#include "EditorTestSupport.h"
#include "host/WindowPicture.h"

#include "editor/WindowZoom.h"

#include <cmath>

namespace
{
using namespace editor_test;
using Box = juce::Rectangle<int>;

//==============================================================================
struct ZoomSizeCase
{
    // The requested zoom, which may lie outside the limits or be NaN.
    float zoom;
    // The expected window width and height after limiting.
    int width;
    int height;
};

void PrintTo (const ZoomSizeCase& c, std::ostream* os)
{
    *os << c.zoom;
}

class ZoomSize : public ::testing::TestWithParam<ZoomSizeCase>
{
};

TEST_P (ZoomSize, IsTheDesignScaledAtThreeByTwoWithinTheLimits)
{
    // The expected bounds are 960 × 640 times the zoom limited to 0.75 … 2.0, with NaN giving 1:
    // 0.5 gives 720 × 480 and 3.0 gives 1920 × 1280.
    const auto bounds = editor::windowBoundsForZoom (GetParam().zoom);
    EXPECT_EQ (bounds, Box (GetParam().width, GetParam().height));
    // Twice the width equals three times the height: 1200 × 2 = 800 × 3 = 2400.
    EXPECT_EQ (bounds.getWidth() * 2, bounds.getHeight() * 3);
}

INSTANTIATE_TEST_SUITE_P (Zooms, ZoomSize,
                          ::testing::Values (ZoomSizeCase { 0.75f, 720, 480 }, ZoomSizeCase { 1.0f, 960, 640 },
                                             ZoomSizeCase { 1.25f, 1200, 800 }, ZoomSizeCase { 1.5f, 1440, 960 },
                                             ZoomSizeCase { 2.0f, 1920, 1280 }, ZoomSizeCase { 0.5f, 720, 480 },
                                             ZoomSizeCase { 3.0f, 1920, 1280 },
                                             ZoomSizeCase { std::numeric_limits<float>::quiet_NaN(), 960, 640 }));

TEST (ZoomText, IsTheRoundedPercentage)
{
    EXPECT_EQ (editor::zoomText (1.0f), "100%");
    EXPECT_EQ (editor::zoomText (1.2512f), "125%");
    // zoomText applies the same limits, so 0.1 shows 75 %; 1.2512 rounds to 125 %.
    EXPECT_EQ (editor::zoomText (0.1f), "75%");
}

//==============================================================================
class RememberedZoom : public ::testing::Test
{
protected:
    // Declared before settings, so windowSettingsFile is evaluated with the temporary home already
    // in place; members are constructed in declaration order.
    presettest::TemporaryHome home;
    juce::File settings = editor::windowSettingsFile();
};

TEST_F (RememberedZoom, LivesInWindowJsonBesideThePresetFolder)
{
    EXPECT_EQ (settings, home.folder.getChildFile (".config/Ostrevane/Orvenna/window.json"));
    EXPECT_EQ (settings.getParentDirectory(), ostrevane::orvenna::presets::getPresetDirectory().getParentDirectory());
}

TEST_F (RememberedZoom, IsReadBackAsWrittenAndIsOneWithoutAFile)
{
    // With no settings file in the fresh home, the zoom read back is 1.
    EXPECT_EQ (editor::readRememberedZoom(), 1.0f);
    ASSERT_TRUE (editor::rememberZoom (1.5f));
    EXPECT_EQ (editor::readRememberedZoom(), 1.5f);
    ASSERT_TRUE (editor::rememberZoom (1.3333f));
    // Compared within a few float steps rather than exactly, since 1.3333 is not required to come
    // back bit for bit.
    EXPECT_FLOAT_EQ (editor::readRememberedZoom(), 1.3333f);
}

struct SettingsTextCase
{
    const char* text;
    float zoom;
};

// Each parameter case gets its own RememberedZoom fixture, and so a fresh temporary home.
class RememberedZoomText : public RememberedZoom, public ::testing::WithParamInterface<SettingsTextCase>
{
};

TEST_P (RememberedZoomText, IsLimitedAndAnUnreadableFileGivesOne)
{
    // The folder under the temporary home is created before the file is written into it.
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText (GetParam().text));
    // A number is limited to 0.75 … 2.0 (9 gives 2, 0.1 gives 0.75). A zoom that is not a number,
    // text that is not JSON, a top-level array or an empty file each give 1.
    EXPECT_EQ (editor::readRememberedZoom(), GetParam().zoom) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (
    Files, RememberedZoomText,
    ::testing::Values (SettingsTextCase { R"({"zoom": 1.25})", 1.25f }, SettingsTextCase { R"({"zoom": 9})", 2.0f },
                       SettingsTextCase { R"({"zoom": 0.1})", 0.75f }, SettingsTextCase { R"({"zoom": "big"})", 1.0f },
                       SettingsTextCase { "not json", 1.0f }, SettingsTextCase { "[1.5]", 1.0f }, SettingsTextCase { "", 1.0f }));

//==============================================================================
/** The largest scale a window on the desktop other than the given one (a menu's window) is drawn at, 0 with none. */
float otherWindowScale (const juce::Component& except)
{
    // The result stays zero when no other showing component is on the desktop.
    auto scale = 0.0f;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &except && window->isShowing())
            scale = juce::jmax (scale, window->getDesktopScaleFactor());
    return scale;
}

/** The area a child covers in the window's own coordinates, through the screen's scaling. */
Box areaInWindow (OrvennaAudioProcessorEditor& window, juce::Component& child)
{
    // Converting from the child's coordinates picks up any transform between the child and the
    // window, so content drawn larger shows as a larger area.
    return window.getLocalArea (&child, child.getLocalBounds());
}

/** The VST3 host test sizes the window by its frame through the plug-in's size check. */
TEST_F (EditorFixture, TheWindowIsResizableByItsCornerAndTheHostAtThreeByTwo)
{
    auto& window = editorRef();
    EXPECT_TRUE (window.isResizable());
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);
    // The limits are the 3:2 design at 75 % and at 200 %: 960 × 0.75 = 720 and 960 × 2 = 1920.
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 480);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1280);
}

TEST_F (EditorFixture, EveryControlScalesWithTheZoom)
{
    auto& window = editorRef();
    auto& attack = Access::knob (window, editor::attackKnob).slider;
    auto& sync = Access::choice (window, 4).comboBox;
    // The areas at 100 % are taken before any zoom is set, and each zoom in the loop is compared
    // against them.
    const auto attackAt100 = areaInWindow (window, attack);
    const auto syncAt100 = areaInWindow (window, sync);

    for (const auto zoom : { 0.75f, 1.25f, 1.5f, 2.0f })
    {
        window.setZoom (zoom);
        EXPECT_EQ (window.getWidth(), juce::roundToInt (960.0f * zoom));
        // Each 100 % area is scaled as floats and grown to whole pixels: an edge at 10 becomes
        // 12.5 at 125 %, so its container starts at 12.
        EXPECT_EQ (areaInWindow (window, attack),
                   attackAt100.toFloat().transformedBy (juce::AffineTransform::scale (zoom)).getSmallestIntegerContainer())
            << zoom;
        EXPECT_EQ (areaInWindow (window, sync),
                   syncAt100.toFloat().transformedBy (juce::AffineTransform::scale (zoom)).getSmallestIntegerContainer())
            << zoom;
        EXPECT_EQ (Access::zoomButton (window).getButtonText(), editor::zoomText (zoom));
    }
}

TEST_F (EditorFixture, TheZoomMenuOffersTheFiveZoomsAndSetsThePickedOne)
{
    auto& window = editorRef();
    EXPECT_EQ (Access::zoomButton (window).getButtonText(), "100%");
    EXPECT_EQ (std::vector<int> (editor::zoomMenuPercents.begin(), editor::zoomMenuPercents.end()),
               (std::vector<int> { 75, 100, 125, 150, 200 }));

    Access::zoomButton (window).triggerClick();
    // A popup menu opens as a separate desktop window, so waiting up to 3 s for another showing
    // window shows that the menu opened.
    ASSERT_TRUE (pumpMessagesUntil ([&window] { return otherWindowScale (window) > 0.0f; }, 3000)) << "the menu opened";
    // The call returns true when a menu was open to close. The short pump lets the message loop
    // close it before the zoom is set directly.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessagesFor (50);

    window.setZoom (1.25f);
    EXPECT_EQ (window.getWidth(), 1200);
    EXPECT_EQ (window.getHeight(), 800);
    EXPECT_EQ (Access::zoomButton (window).getButtonText(), "125%");
}

TEST_F (EditorFixture, TheZoomSurvivesClosingTheWindowAndANewInstance)
{
    editorRef().setZoom (1.5f);
    // Runs the window's timer step by hand, so the write happens without waiting on real time.
    Access::tick (editorRef());
    EXPECT_EQ (editor::readRememberedZoom(), 1.5f) << "written on the window's timer, on the message thread";

    editorWindow.reset();
    // A new window for the same processor opens at the remembered 150 %: 960 × 1.5 = 1440.
    openEditor();
    EXPECT_EQ (editorRef().getWidth(), 1440);
    EXPECT_EQ (editorRef().getHeight(), 960);

    editorRef().setSize (1200, 800); // the corner handle or the host's frame
    editorWindow.reset();            // closed before the timer came round: kept all the same

    OrvennaAudioProcessor another;
    // A second processor instance's window also opens at the size last set, so the remembered size
    // does not belong to one instance.
    const std::unique_ptr<juce::AudioProcessorEditor> itsWindow (another.createEditor());
    EXPECT_EQ (itsWindow->getWidth(), 1200);
    EXPECT_EQ (itsWindow->getHeight(), 800);
}

TEST_F (EditorFixture, TheHostDisplayScaleMultipliesTheZoomAndNothingScalesTheProcess)
{
    auto& window = editorRef();
    window.setZoom (1.25f);
    Access::tick (window);

    // The host's display scale of 1.5 is applied as a transform on the window; the pump lets it
    // take effect.
    window.setScaleFactor (1.5f);
    pumpMessagesFor (20);

    EXPECT_EQ (window.getWidth(), 1200) << "the zoom stays as it is";
    EXPECT_EQ (window.getTransform().mat00, 1.5f);
    // A knob's effective scale is the product of the two: 1.25 × 1.5 = 1.875.
    EXPECT_NEAR (juce::Component::getApproximateScaleFactorForComponent (&Access::knob (window, editor::attackKnob).slider),
                 1.25 * 1.5, 1.0e-4);
    // Desktop-wide scaling stays at 1, and the stored zoom stays the user's 1.25.
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    EXPECT_EQ (editor::readRememberedZoom(), 1.25f) << "the host's scale is not the user's zoom";
}
} // namespace

namespace
{
//==============================================================================
juce::Image pictureAt (OrvennaAudioProcessorEditor& window, float zoom)
{
    // Sets the zoom and takes a snapshot of the whole window at its new size, leaving the window
    // at that zoom.
    window.setZoom (zoom);
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

/** Each 2 × 2 block of pixels averaged into one. */
juce::Image halved (const juce::Image& image)
{
    // Integer halving drops an odd last row or column; 1920 × 1280 halves to 960 × 640, the size
    // of the 100 % picture.
    juce::Image half (juce::Image::RGB, image.getWidth() / 2, image.getHeight() / 2, false);
    for (int y = 0; y < half.getHeight(); ++y)
        for (int x = 0; x < half.getWidth(); ++x)
        {
            int sums[3] = {};
            for (const auto& [dx, dy] : { std::pair { 0, 0 }, std::pair { 1, 0 }, std::pair { 0, 1 }, std::pair { 1, 1 } })
            {
                const auto c = image.getPixelAt (2 * x + dx, 2 * y + dy);
                sums[0] += c.getRed();
                sums[1] += c.getGreen();
                sums[2] += c.getBlue();
            }
            // Adding 2 before dividing by 4 rounds to nearest, so a channel sum of 6 gives 2, not
            // 1. Alpha is not carried over.
            half.setPixelAt (x, y,
                             juce::Colour (static_cast<juce::uint8> ((sums[0] + 2) / 4),
                                           static_cast<juce::uint8> ((sums[1] + 2) / 4),
                                           static_cast<juce::uint8> ((sums[2] + 2) / 4)));
        }
    return half;
}

/** The mean difference per channel between two pictures of one size, in levels of 255. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double total = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                     + std::abs (p.getBlue() - q.getBlue());
        }
    // The total absolute difference is divided by three channels times the pixel count. b is read
    // at a's coordinates, so it must be at least as large as a.
    return total / (3.0 * a.getWidth() * a.getHeight());
}

/** How much detail a picture holds: the summed brightness steps between neighbouring pixels. */
double edgeEnergy (const juce::Image& image)
{
    // Only horizontal neighbours are compared. Brightness runs from 0 to 1, so the total grows
    // with width and with the number of sharp steps.
    double total = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 1; x < image.getWidth(); ++x)
            total += std::abs (image.getPixelAt (x, y).getBrightness() - image.getPixelAt (x - 1, y).getBrightness());
    return total;
}

juce::File artefact (const juce::String& name)
{
    return juce::File (ORVENNA_ARTEFACT_DIR).getChildFile (name);
}

TEST_F (EditorFixture, PicturesAtEveryZoomShowTheSameWindowDrawnSharplyAtItsSize)
{
    auto& window = editorRef();
    // The 100 % picture is taken first and serves as the reference for the comparisons after the
    // loop.
    const auto at100 = pictureAt (window, 1.0f);
    orvenna::testing::keepPicture (at100, artefact ("window-zoom-100.png"));

    for (const auto zoom : { 0.75f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (zoom);
        const auto picture = pictureAt (window, zoom);
        orvenna::testing::keepPicture (picture,
                                       artefact ("window-zoom-" + juce::String (juce::roundToInt (zoom * 100)) + ".png"));
        // The rescaling and the later comparisons rely on the picture having the window's size for
        // this zoom.
        ASSERT_EQ (picture.getBounds(), editor::windowBoundsForZoom (zoom));

        // Brought back to 960 × 640, it is the window: dark screen, title, attack arc, badge.
        orvenna::testing::expectThePhosphorScreen (picture.rescaled (960, 640, juce::Graphics::highResamplingQuality));
    }

    const auto at200 = pictureAt (window, 2.0f);
    // Halving brings 1920 × 1280 back to 960 × 640, so it can be compared with at100 pixel for
    // pixel.
    const auto reduced = halved (at200);
    const auto difference = meanDifference (reduced, at100);
    EXPECT_LT (difference, 3.0) << "the 200 % picture reduced to 100 % is the 100 % picture";

    const auto upscaled = at100.rescaled (1920, 1280, juce::Graphics::highResamplingQuality);
    // A ratio near 1 would mean the 200 % picture holds no more detail than the 100 % one
    // magnified; the check needs more than 1.15.
    const auto sharpness = edgeEnergy (at200) / edgeEnergy (upscaled);
    EXPECT_GT (sharpness, 1.15) << "drawn at its size, not a magnified 100 % picture";
    std::cout << "200 % reduced vs 100 %: mean difference " << difference
              << " levels; edge energy against an upscaled 100 % picture: " << sharpness << "x\n";
}

//==============================================================================
/** The window on the screen at 200 %, driven by mouse events through its own window, as a user's
    pointer would: the event goes wherever the window finds a control under the pointer. */
class MouseAtDoubleZoom : public EditorFixture
{
protected:
    // The zoom is set before the window goes on the desktop, so the native window is created at
    // its 200 % size.
    void SetUp() override
    {
        editorRef().setZoom (2.0f);
        editorRef().addToDesktop (0);
        editorRef().setVisible (true);
        // Waits up to 3 s for the window to show and to have a native peer; every mouse event is
        // sent through that peer.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editorRef().isShowing() && editorRef().getPeer() != nullptr; }, 3000));
        pumpMessagesFor (50); // the window system has mapped the window
        peer = editorRef().getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        // Closes any menu a test opened, then lets the message loop process the closing.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (20);
    }

    /** A point of a control in the window, where the pointer has to be to reach it. */
    juce::Point<float> pointOf (juce::Component& control, juce::Point<float> local)
    {
        // Converts from the control's coordinates into the window's, which at 200 % doubles them.
        return editorRef().getLocalPoint (&control, local);
    }

    juce::Point<float> centreOf (juce::Component& control)
    {
        return pointOf (control, control.getLocalBounds().getCentre().toFloat());
    }

    void send (juce::Point<float> at, juce::ModifierKeys modifiers)
    {
        // Each event is stamped 20 ms after the one before, so the peer receives them in order.
        time += 20;
        // The position is in the window's coordinates, and the peer finds the control under it as
        // it would for a real pointer.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Point<float> at)
    {
        // A move to the point with no button held, then a press and a release there; the pump lets
        // the click's effects run.
        send (at, {});
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
        pumpMessagesFor (30);
    }

    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (MouseAtDoubleZoom, ADraggedKnobIsTheOneUnderThePointer)
{
    auto& attack = Access::knob (editorRef(), editor::attackKnob).slider;
    const auto start = centreOf (attack);
    // The centre must hit the attack slider itself in the window's hit testing before the drag
    // starts.
    ASSERT_EQ (editorRef().getComponentAt (start.roundToInt()), &attack);
    ASSERT_GT (start.x, 120.0f) << "at 200 % the knob sits at twice its place";

    // A move, a press, then eight 10-pixel steps upward with the button held, and a release 80
    // pixels above the start.
    send (start, {});
    send (start, juce::ModifierKeys::leftButtonModifier);
    for (int step = 1; step <= 8; ++step)
        send (start.translated (0.0f, -10.0f * static_cast<float> (step)), juce::ModifierKeys::leftButtonModifier);
    send (start.translated (0.0f, -80.0f), {});

    EXPECT_GT (valueOf (processor, "attack"), 1.0f);
    // The neighbouring parameters keep their values, so only the knob under the pointer moved.
    EXPECT_EQ (valueOf (processor, "sustain"), 0.0f);
    EXPECT_EQ (valueOf (processor, "dry_wet"), 1.0f);
}

TEST_F (MouseAtDoubleZoom, AValueTypedGoesToTheBoxUnderThePointer)
{
    auto& mix = Access::knob (editorRef(), editor::dryWetKnob).slider;
    juce::Label* box = nullptr;
    // The slider's value box is its Label child; if there are several, the last one found is used.
    for (auto* child : mix.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    click (centreOf (*box));
    ASSERT_TRUE (pumpMessagesUntil ([box] { return box->getCurrentTextEditor() != nullptr; }, 3000))
        << "the click opened the value box for typing";
    auto* textEditor = box->getCurrentTextEditor();
    textEditor->setText ("0.4", false);
    textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessagesFor (30); // Return reaches the box through the message loop

    EXPECT_NEAR (valueOf (processor, "dry_wet"), 0.4f, 1.0e-6f);
    // The output gain is untouched, so the typed value reached only the box that was clicked.
    EXPECT_EQ (valueOf (processor, "output_gain"), 1.0f);
}

TEST_F (MouseAtDoubleZoom, AMenuOpensFromTheBoxUnderThePointerAtTheWindowsZoom)
{
    // Clicking the first of these two choices must open its own popup and not the other's.
    auto& mode = Access::choice (editorRef(), 1).comboBox;
    auto& hold = Access::choice (editorRef(), 2).comboBox;

    click (centreOf (mode));
    ASSERT_TRUE (pumpMessagesUntil ([&mode] { return mode.isPopupActive(); }, 3000));
    EXPECT_FALSE (hold.isPopupActive());

    // The menu is drawn at the window's zoom, as a window of its own.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return otherWindowScale (editorRef()) > 0.0f; }, 3000));
    // The menu's window is drawn at scale 2, which matches the window's zoom.
    EXPECT_FLOAT_EQ (otherWindowScale (editorRef()), 2.0f);
}
} // namespace
