/*
 * Checks PhosphorLookAndFeel and the knob geometry by drawing into blank images and sampling
 * pixels, fonts and colours. Button tests vary the state and size passed to drawButtonBackground.
 * Toggle and combo-box tests check where the label, dot, chevron and fill land. Knob tests compare
 * computeKnobGeometry's numbers, then draw rotary sliders at fixed angles. A pair of drawings in
 * different accents shows where the value arc is drawn. A manual clock moves a PhosphorSlider's
 * trail dot through its visibility window.
 */
#include "UiTestSupport.h"

#include "ui/Drawing.h"
#include "ui/KnobGeometry.h"
#include "ui/Palette.h"
#include "ui/PhosphorLookAndFeel.h"

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;
using ui_test::coloursClose;

namespace
{
// The rotary sweep runs from 0.75π to 2.25π, three quarters of a turn, and is used by every knob
// drawing and arc point here.
constexpr float startAngle = juce::MathConstants<float>::pi * 0.75f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.25f;

struct ButtonCase
{
    const char* name;
    bool toggled;
    bool down;
    bool highlighted;
    // The ARGB colour expected at the button's middle.
    juce::uint32 expectedFill;
};

class PhosphorButtonFillTest : public ::testing::TestWithParam<ButtonCase>
{
};

// A 24 × 20 button is large enough to be drawn as a rounded rectangle; its middle shows the fill.
TEST_P (PhosphorButtonFillTest, FillFollowsToggleThenPressThenHover)
{
    // Red is passed as the background colour, yet no expected fill is red, so the fill comes from
    // the button's state alone. From the cases, toggled wins over pressed, and pressed wins over
    // hover.
    const auto& c = GetParam();
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (24, 20);
    button.setToggleState (c.toggled, juce::dontSendNotification);

    auto image = ui_test::blankImage (24, 20);
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);

    EXPECT_TRUE (coloursClose (image.getPixelAt (12, 10), juce::Colour (c.expectedFill), 0));
}

// The generator names each instance after ButtonCase::name, for example
// States/PhosphorButtonFillTest.Hovered/….
INSTANTIATE_TEST_SUITE_P (States, PhosphorButtonFillTest,
                          ::testing::Values (ButtonCase { "Resting", false, false, false, 0xff1b1322 },
                                             ButtonCase { "Hovered", false, false, true, 0xff332c39 },
                                             ButtonCase { "Pressed", false, true, true, 0xff4a3870 },
                                             ButtonCase { "ToggledAndPressed", true, true, true, 0xff9070c0 },
                                             ButtonCase { "Toggled", true, false, false, 0xff9070c0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Draws an untoggled, unhovered, unpressed button with a default colour, so only the size changes
// between calls.
juce::Image drawButtonOfSize (int width, int height)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (width, height);
    auto image = ui_test::blankImage (width, height);
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, {}, false, false);
    return image;
}

// A 20 × 20 button is a circle: the corner at (2, 2) stays transparent and the centre is exactly
// controlFill.
TEST (PhosphorButton, SmallButtonIsACircleWithAThinWhiteRing)
{
    const auto image = drawButtonOfSize (20, 20);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "the corner lies outside the circle";
    EXPECT_TRUE (coloursClose (image.getPixelAt (10, 10), palette::controlFill, 0));

    const auto ring = image.getPixelAt (10, 0); // the ring's top passes through y = 0.5
    EXPECT_GT (ring.getRed(), palette::controlFill.getRed() + 40) << "the white ring lightens the edge";
}

// At 24 × 20 the shape becomes a rounded rectangle, which does paint the pixel at (2, 2).
TEST (PhosphorButton, WiderButtonIsARoundedRectangle)
{
    const auto image = drawButtonOfSize (24, 20);
    EXPECT_GT (image.getPixelAt (2, 2).getAlpha(), 200) << "a rounded rectangle reaches into the corner";
}

TEST (PhosphorFonts, HeightsAndStyles)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;

    // A button height of 21 gives an 11-point bold font, while 20 gives 9 points, still bold.
    const auto tall = lookAndFeel.getTextButtonFont (button, 21);
    EXPECT_FLOAT_EQ (tall.getHeight(), 11.0f);
    EXPECT_TRUE (tall.isBold());

    const auto small = lookAndFeel.getTextButtonFont (button, 20);
    EXPECT_FLOAT_EQ (small.getHeight(), 9.0f);
    EXPECT_TRUE (small.isBold());

    // The combo-box and popup-menu fonts are both 10.5 high, not bold, and use the default
    // sans-serif face.
    for (const auto& font : { lookAndFeel.getComboBoxFont (box), lookAndFeel.getPopupMenuFont() })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 10.5f);
        EXPECT_FALSE (font.isBold());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST (PhosphorLookAndFeelColours, ConstructorSetsTextColours)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxTextColourId), palette::textBright);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), palette::textDim);
}

TEST (PhosphorToggle, DotShowsFirstLetterAndLabelSitsLeftOfIt)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::ToggleButton button ("Cycle");
    button.setSize (120, 24);

    auto image = ui_test::blankImage (120, 24);
    {
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, false, false);
    }

    // The dot is centred 12 pixels from the right edge on the vertical middle.
    EXPECT_TRUE (coloursClose (image.getPixelAt (108 - 6, 12), palette::controlFill, 0));

    // Checks whole columns from fromX up to, but not including, toX.
    const auto hasInk = [&image] (int fromX, int toX, auto&& isInk)
    {
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (isInk (image.getPixelAt (x, y)))
                    return true;
        return false;
    };
    const auto isAmberText = [] (juce::Colour c)
    { return c.getAlpha() > 128 && coloursClose (c.withAlpha ((juce::uint8)255), palette::amber, 3); };
    // The label ends at 120 − 28 = 92. Right alignment keeps the first 40 columns free of amber
    // text.
    EXPECT_TRUE (hasInk (60, 92, isAmberText)) << "\"Cycle\" is right-aligned in the width less 28";
    EXPECT_FALSE (hasInk (0, 40, isAmberText));
    EXPECT_FALSE (hasInk (92, 99, isAmberText)) << "nothing between the label and the dot";

    // Well inside the dot (radius 9 around (108, 12)) only the letter differs from the fill.
    bool letterFound = false;
    // The 9 × 9 square around (108, 12) lies inside the dot. A red channel above 90 there can only
    // come from the letter.
    for (int x = 104; x < 113; ++x)
        for (int y = 8; y < 17; ++y)
            letterFound = letterFound || image.getPixelAt (x, y).getRed() > 90;
    EXPECT_TRUE (letterFound) << "the letter C inside the dot";
}

TEST (PhosphorComboBox, TextLabelLeavesRoomForTheChevron)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;

    box.setSize (100, 22);
    lookAndFeel.positionComboBoxText (box, label);
    // At 100 × 22 the label starts 5 in and is 82 wide, leaving 13 pixels on the right for the
    // chevron, with 1 pixel above and below.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 1, 82, 20));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.5f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);

    // A zero-sized box still gets a label at least 1 wide and never a negative height.
    box.setSize (0, 0);
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getWidth(), 1);
    EXPECT_GE (label.getHeight(), 0);
}

TEST (PhosphorComboBox, DrawsFillOutlineAndChevronFromTheBoxColours)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff102030));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));

    auto image = ui_test::blankImage (60, 22);
    {
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 60, 22, false, 0, 0, 60, 22, box);
    }
    // The fill comes from backgroundColourId and the chevron from arrowColourId, which is why the
    // red tip shows at (50, 12).
    EXPECT_TRUE (coloursClose (image.getPixelAt (20, 11), juce::Colour (0xff102030), 0));
    EXPECT_GT (image.getPixelAt (50, 12).getRed(), 150) << "the chevron's tip at (width - 10, height / 2 + 2)";

    auto pressed = ui_test::blankImage (60, 22);
    {
        juce::Graphics g (pressed);
        lookAndFeel.drawComboBox (g, 60, 22, true, 0, 0, 60, 22, box);
    }
    // When the box is down, accentPressed replaces the box's own background colour.
    EXPECT_TRUE (coloursClose (pressed.getPixelAt (20, 11), palette::accentPressed, 0));
}

// ---------------------------------------------------------------------------------------------
// The knob

TEST (KnobGeometry, DiameterIsCappedPerEmphasis)
{
    // In a 100 × 100 area the diameters reach their caps, 34 for standard and 48 for primary. The
    // arc radius is the body radius plus 7 or 9, the trail radius is 21 or 29, and the knob is
    // centred in the area.
    const auto standard = ui::computeKnobGeometry (ui::standardKnobStyle, 0, 0, 100, 100);
    const auto primary = ui::computeKnobGeometry (ui::primaryKnobStyle, 0, 0, 100, 100);
    EXPECT_FLOAT_EQ (standard.diameter, 34.0f);
    EXPECT_FLOAT_EQ (primary.diameter, 48.0f);
    EXPECT_FLOAT_EQ (standard.arcRadius, 17.0f + 7.0f);
    EXPECT_FLOAT_EQ (primary.arcRadius, 24.0f + 9.0f);
    EXPECT_FLOAT_EQ (standard.trailRadius, 21.0f);
    EXPECT_FLOAT_EQ (primary.trailRadius, 29.0f);
    EXPECT_EQ (standard.centre, juce::Point<float> (50.0f, 50.0f));
}

TEST (KnobGeometry, SmallAreaScalesByTheFactor)
{
    // 60 × 50: bw = 46, bh = 40, so min is 40.
    EXPECT_FLOAT_EQ (ui::computeKnobGeometry (ui::standardKnobStyle, 10, 20, 60, 50).diameter, 20.0f);
    // Both styles scale the 40-pixel minimum: the standard knob by 0.5 to 20 and the primary by
    // 0.62 to 24.8. The centre is the middle of the area, (10 + 30, 20 + 25).
    EXPECT_FLOAT_EQ (ui::computeKnobGeometry (ui::primaryKnobStyle, 10, 20, 60, 50).diameter, 24.8f);
    EXPECT_EQ (ui::computeKnobGeometry (ui::standardKnobStyle, 10, 20, 60, 50).centre, juce::Point<float> (40.0f, 45.0f));
}

TEST (KnobGeometry, DegenerateAreaGivesNoNegativeSize)
{
    for (const auto size : { 0, 1, 10 })
    {
        // Areas of 0, 1 and 10 pixels, smaller than any margin, must not yield a negative diameter
        // or body width.
        const auto knob = ui::computeKnobGeometry (ui::primaryKnobStyle, 0, 0, size, size);
        EXPECT_GE (knob.diameter, 0.0f);
        EXPECT_GE (knob.body().getWidth(), 0.0f);
    }
}

// Sets the fill colour on the slider that is passed in, then draws it at the given position across
// the fixed 0.75π to 2.25π sweep into a fresh 100 × 100 image.
juce::Image drawKnob (juce::Slider& slider, float position, juce::Colour accent = palette::accent)
{
    ui::PhosphorLookAndFeel lookAndFeel;
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    auto image = ui_test::blankImage (100, 100);
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, position, startAngle, endAngle, slider);
    return image;
}

// Returns the largest red, green or blue difference over all pixels and ignores alpha. b is read
// at a's coordinates, so both images must be at least as large as a.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}

/** How much the value arc shows: the same knob drawn with a loud accent and with the track colour. */
int valueArcVisibility (float position)
{
    juce::Slider slider;
    const auto withLoudAccent = drawKnob (slider, position, juce::Colour (0xffff0000));
    const auto withTrackColour = drawKnob (slider, position, palette::outline);
    return largestChannelDifference (withLoudAccent, withTrackColour);
}

TEST (PhosphorKnob, ValueArcOnlyPastTheThreshold)
{
    // Positions 0 and 0.0005 draw no arc, while 0.002 already draws a small one, so the threshold
    // lies between those two values.
    EXPECT_EQ (valueArcVisibility (0.0f), 0);
    EXPECT_EQ (valueArcVisibility (0.0005f), 0);
    EXPECT_GT (valueArcVisibility (0.002f), 0) << "a speck of arc from S to just past S";
    EXPECT_GT (valueArcVisibility (0.5f), 100);
}

TEST (PhosphorKnob, HalfwayValueArcCoversTheTrackInTheAccent)
{
    juce::Slider slider;
    const auto image = drawKnob (slider, 0.5f);
    // Standard knob in 100 × 100: centre (50, 50), arc radius 24. At three quarters of the way from
    // S to A (about ten o'clock) the arc is accent; the same point past A shows the track.
    const auto onValue = ui::pointOnCircle ({ 50.0f, 50.0f }, 24.0f, startAngle + 0.4f * (endAngle - startAngle));
    const auto onTrack = ui::pointOnCircle ({ 50.0f, 50.0f }, 24.0f, startAngle + 0.8f * (endAngle - startAngle));
    EXPECT_TRUE (coloursClose (image.getPixelAt ((int)onValue.x, (int)onValue.y), palette::accent, 40));
    EXPECT_TRUE (coloursClose (image.getPixelAt ((int)onTrack.x, (int)onTrack.y), palette::outline, 40));
}

TEST (PhosphorKnob, PrimaryKnobIsLargerThanStandard)
{
    ui::PhosphorSlider standard;
    ui::PhosphorSlider primary;
    primary.setEmphasis (ui::PhosphorSlider::Emphasis::primary);

    // 20 pixels left of the centre: inside the primary body (radius 24), outside the standard
    // knob's body and shadow and inside its track arc (radius 24 ± 1.05).
    EXPECT_EQ (drawKnob (standard, 0.5f).getPixelAt (30, 50).getAlpha(), 0);
    EXPECT_EQ (drawKnob (primary, 0.5f).getPixelAt (30, 50).getAlpha(), 255);
}

// A plain juce::Slider must draw pixel for pixel like a PhosphorSlider with standard emphasis.
TEST (PhosphorKnob, PlainSliderLooksLikeAStandardPhosphorSlider)
{
    juce::Slider plain;
    ui::PhosphorSlider phosphor;
    EXPECT_EQ (largestChannelDifference (drawKnob (plain, 0.3f), drawKnob (phosphor, 0.3f)), 0);
}

TEST (PhosphorKnob, TrailDotShowsOnlyInsideItsWindow)
{
    ui_test::ManualClock clock;
    ui::PhosphorSlider slider (clock.function());
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 100, 100);
    // A mouse-down records a trail entry at the slider's current proportion, 0.5, with its time
    // taken from the manual clock.
    slider.mouseDown (ui_test::mouseEventAt (slider, { 50.0f, 50.0f }));
    ASSERT_FLOAT_EQ (slider.getTrail()[0].proportion, 0.5f);

    // Halfway is nine o'clock: the dot sits at the trail radius 21 left of the centre (29, 50).
    // The slider's position argument (0.9) moves the pointer away from the dot.
    const auto alphaAtDot = [&slider]
    {
        const auto image = drawKnob (slider, 0.9f);
        return image.getPixelAt (28, 49).getAlpha();
    };

    // The dot's age goes 10 ms (still hidden), then 100 ms (visible), then 500 ms (gone).
    clock.nowMs += 10.0;
    EXPECT_EQ (alphaAtDot(), 0) << "hidden for its first 20 ms";
    clock.nowMs += 90.0;
    EXPECT_GT (alphaAtDot(), 40);
    clock.nowMs += 400.0;
    EXPECT_EQ (alphaAtDot(), 0) << "gone after 500 ms";
}

} // namespace
