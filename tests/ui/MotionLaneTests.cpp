/*
 * Tests the Atk motion lane in two layers. computeMotionLaneLayout is a pure function from width,
 * height and a compact flag to five rectangles. Its two-row and one-row forms are checked down to
 * degenerate and negative sizes. MotionLaneComponent places its four children from that layout and
 * binds them to the mot_atk_* parameters, so widget and parameter changes reach each other. It
 * rebuilds tooltips from its label, avoids needless repaints and layouts, and paints its label
 * amber or accentLight depending on whether the lane is enabled. The fixture gives the lane
 * PhosphorLookAndFeel and a 200 × 60 size before each test.
 */
#include "UiTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "ui/MotionLaneLayout.h"
#include "ui/Palette.h"
#include "ui/PhosphorLookAndFeel.h"

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;
using ui::WidgetTestAccess;
using Box = juce::Rectangle<int>;

namespace
{
TEST (MotionLaneLayout, TwoRowsAt200By60)
{
    // In two rows at 200 × 60, the rate box sits at the left and the shape box is flush right at
    // 200 − 52. The label fills the 92 pixels between them, the button is centred at 100 − 9, and
    // the depth slider spans the lower row with 4 pixels of margin.
    const auto layout = ui::computeMotionLaneLayout (200, 60, false);
    EXPECT_EQ (layout.rateBox, Box (0, 6, 52, 22));
    EXPECT_EQ (layout.shapeBox, Box (148, 6, 52, 22));
    EXPECT_EQ (layout.enableButton, Box (91, 12, 18, 18));
    EXPECT_EQ (layout.depthSlider, Box (4, 33, 192, 24));
    EXPECT_EQ (layout.label, Box (54, 1, 92, 11));
}

TEST (MotionLaneLayout, OneRowAt300Wide)
{
    // The one-row form runs left to right: a 34-pixel label, the button, the rate box, the shape
    // box, then the depth slider, which takes the rest up to 300.
    const auto layout = ui::computeMotionLaneLayout (300, 26, true);
    EXPECT_EQ (layout.enableButton, Box (44, 5, 18, 18));
    EXPECT_EQ (layout.rateBox, Box (70, 4, 52, 20));
    EXPECT_EQ (layout.shapeBox, Box (128, 4, 52, 20));
    EXPECT_EQ (layout.depthSlider, Box (188, 6, 112, 16));
    EXPECT_EQ (layout.label, Box (0, 8, 34, 12));
}

TEST (MotionLaneLayout, ShortLaneShrinksTheRow)
{
    // Height 20: H = 16, row height 16, boxes 22 high start at (16 − 22) / 2 + 2 = -1.
    const auto layout = ui::computeMotionLaneLayout (104, 20, false);
    EXPECT_EQ (layout.rateBox, Box (0, -1, 52, 22));
    EXPECT_EQ (layout.shapeBox, Box (52, -1, 52, 22)) << "flush right at 104";
    // With the lane only 20 high, the lower row has no height left, so the depth slider collapses
    // to height 0.
    EXPECT_EQ (layout.depthSlider, Box (4, 19, 96, 0));
}

struct DegenerateCase
{
    int width;
    int height;
    bool compact;
};

class MotionLaneDegenerateTest : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P (MotionLaneDegenerateTest, NoNegativeSizes)
{
    const auto& c = GetParam();
    const auto layout = ui::computeMotionLaneLayout (c.width, c.height, c.compact);
    // Every box must have a non-negative width and height, the label must be at least 1 wide, and
    // the rate box keeps its full 52 even when the lane is smaller.
    for (const auto& box : { layout.enableButton, layout.rateBox, layout.depthSlider, layout.shapeBox, layout.label })
    {
        EXPECT_GE (box.getWidth(), 0);
        EXPECT_GE (box.getHeight(), 0);
    }
    EXPECT_GE (layout.label.getWidth(), 1);
    EXPECT_EQ (layout.rateBox.getWidth(), 52) << "boxes keep their width and may overlap";
}

// The last case passes a negative size, which must give the same guarantees.
INSTANTIATE_TEST_SUITE_P (Sizes, MotionLaneDegenerateTest,
                          ::testing::Values (DegenerateCase { 0, 0, false }, DegenerateCase { 0, 0, true },
                                             DegenerateCase { 1, 1, false }, DegenerateCase { 1, 1, true },
                                             DegenerateCase { 60, 10, false }, DegenerateCase { 60, 10, true },
                                             DegenerateCase { -5, -5, false }));

TEST (MotionLaneLayout, NarrowOneRowSlotsRunOut)
{
    // 50 wide: label 42, button slot 8, nothing left for the rest.
    const auto layout = ui::computeMotionLaneLayout (50, 26, true);
    // The button is centred in its 8-pixel slot after the label, at 42 + 4 − 9. The rate box is
    // pulled back to 50 − 26, and the depth slider starts at the right edge with no width.
    EXPECT_EQ (layout.enableButton, Box (42 + 4 - 9, 5, 18, 18));
    EXPECT_EQ (layout.rateBox, Box (50 - 26, 4, 52, 20));
    EXPECT_EQ (layout.depthSlider, Box (50, 6, 0, 16));
}

/** Counts layouts so a test can see how often the lane lays its children out. */
struct CountingLane : ui::MotionLaneComponent
{
    using MotionLaneComponent::MotionLaneComponent;

    // Counts each layout, then runs the lane's own resized so the children are still placed.
    void resized() override
    {
        ++layouts;
        MotionLaneComponent::resized();
    }

    int layouts = 0;
};

class MotionLaneTest : public ::testing::Test
{
protected:
    MotionLaneTest()
    {
        // The look and feel is set before setSize, so the first layout already uses it.
        lane.setLookAndFeel (&lookAndFeel);
        lane.setSize (200, 60);
    }

    // The lane is reset to no look and feel when the fixture ends.
    ~MotionLaneTest() override { lane.setLookAndFeel (nullptr); }

    juce::RangedAudioParameter& parameter (const char* suffix)
    {
        // Dereferences without a check, so the suffix must name an existing mot_atk parameter such
        // as "_rate".
        return *processor.parameterTree.getParameter (juce::String ("mot_atk") + suffix);
    }

    float plain (const char* suffix)
    {
        return processor.parameterTree.getRawParameterValue (juce::String ("mot_atk") + suffix)->load();
    }

    ui::PhosphorLookAndFeel lookAndFeel;
    OrvennaAudioProcessor processor;
    // The arguments are the tree, the label "Atk" and the parameter prefix "mot_atk" that the
    // helpers above also use.
    CountingLane lane { processor.parameterTree, "Atk", "mot_atk" };
};

TEST_F (MotionLaneTest, ChildrenFollowTheLayout)
{
    EXPECT_EQ (WidgetTestAccess::rateBox (lane).getBounds(), Box (0, 6, 52, 22));
    EXPECT_EQ (WidgetTestAccess::shapeBox (lane).getBounds(), Box (148, 6, 52, 22));
    EXPECT_EQ (WidgetTestAccess::enableButton (lane).getBounds(), Box (91, 12, 18, 18));
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getBounds(), Box (4, 33, 192, 24));

    // After a resize to 300 × 26, switching to compact moves the children to the one-row layout.
    lane.setSize (300, 26);
    lane.setCompact (true);
    EXPECT_EQ (WidgetTestAccess::enableButton (lane).getBounds(), Box (44, 5, 18, 18));
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getBounds(), Box (188, 6, 112, 16));
}

TEST_F (MotionLaneTest, ChildrenAreAddedInOrderWithTheirItems)
{
    ASSERT_EQ (lane.getNumChildComponents(), 4);
    EXPECT_EQ (lane.getChildComponent (0), &WidgetTestAccess::enableButton (lane));
    EXPECT_EQ (lane.getChildComponent (1), &WidgetTestAccess::rateBox (lane));
    EXPECT_EQ (lane.getChildComponent (2), &WidgetTestAccess::depthSlider (lane));
    EXPECT_EQ (lane.getChildComponent (3), &WidgetTestAccess::shapeBox (lane));

    auto& rate = WidgetTestAccess::rateBox (lane);
    ASSERT_EQ (rate.getNumItems(), 13);
    EXPECT_EQ (rate.getItemText (0), "4b");
    EXPECT_EQ (rate.getItemText (12), "1/8D");
    // Item ids are 1-based, so the thirteenth item, "1/8D", has id 13.
    EXPECT_EQ (rate.getItemId (12), 13);

    auto& shape = WidgetTestAccess::shapeBox (lane);
    EXPECT_EQ (shape.getNumItems(), 5);
    EXPECT_EQ (shape.getItemText (4), "S&H");

    EXPECT_EQ (WidgetTestAccess::enableButton (lane).getButtonText(), "M");
    EXPECT_TRUE (WidgetTestAccess::enableButton (lane).getClickingTogglesState());
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST_F (MotionLaneTest, RateBoxAndParameterStayInStep)
{
    auto& rate = WidgetTestAccess::rateBox (lane);
    EXPECT_EQ (rate.getText(), "1/8") << "the default division";

    // The second-to-last item has id 12 and sets the plain rate to 11, and id 6 gives 5. Going the
    // other way, a plain value of 12 selects item id 13, "1/8D".
    rate.setSelectedId (rate.getItemId (rate.getNumItems() - 2), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("_rate"), 11.0f);

    rate.setSelectedId (6, juce::sendNotificationSync); // "1/8"
    EXPECT_FLOAT_EQ (plain ("_rate"), 5.0f);

    parameter ("_rate").setValueNotifyingHost (parameter ("_rate").convertTo0to1 (12.0f));
    EXPECT_EQ (rate.getText(), "1/8D");
}

TEST_F (MotionLaneTest, DepthShapeAndEnableAreBound)
{
    auto& depth = WidgetTestAccess::depthSlider (lane);
    // Moving the slider to its maximum gives the plain maximum, which is 1 in normalised form.
    depth.setValue (depth.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("_depth"), (float)depth.getMaximum());
    EXPECT_EQ (parameter ("_depth").getValue(), 1.0f);

    auto& shape = WidgetTestAccess::shapeBox (lane);
    parameter ("_shape").setValueNotifyingHost (parameter ("_shape").convertTo0to1 (4.0f));
    EXPECT_EQ (shape.getText(), "S&H");

    // A click on "M" toggles the button, which the attachment passes on.
    auto& enable = WidgetTestAccess::enableButton (lane);
    const auto wasOn = enable.getToggleState();
    // Changing the toggle state with a synchronous notification is enough for the attachment to
    // write _en.
    enable.setToggleState (! wasOn, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("_en"), wasOn ? 0.0f : 1.0f);
}

TEST_F (MotionLaneTest, TooltipsNameTheLabel)
{
    EXPECT_EQ (WidgetTestAccess::enableButton (lane).getTooltip(), "Enable or disable Atk motion modulation.");
    EXPECT_EQ (WidgetTestAccess::rateBox (lane).getTooltip(), "Choose the host-tempo division for Atk motion.");
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getTooltip(), "Set Atk motion depth.");
    EXPECT_EQ (WidgetTestAccess::shapeBox (lane).getTooltip(), "Choose the LFO shape for Atk motion.");

    // The tooltips are rebuilt with the new label.
    lane.setLabelText ("Freq");
    EXPECT_EQ (WidgetTestAccess::enableButton (lane).getTooltip(), "Enable or disable Freq motion modulation.");
    EXPECT_EQ (WidgetTestAccess::rateBox (lane).getTooltip(), "Choose the host-tempo division for Freq motion.");
    EXPECT_EQ (WidgetTestAccess::depthSlider (lane).getTooltip(), "Set Freq motion depth.");
    EXPECT_EQ (WidgetTestAccess::shapeBox (lane).getTooltip(), "Choose the LFO shape for Freq motion.");
}

TEST_F (MotionLaneTest, SameLabelDoesNotRepaint)
{
    auto& repaints = ui_test::countRepaints (lane);
    // Setting the label it already has causes no repaint, while a new label causes exactly one.
    lane.setLabelText ("Atk");
    EXPECT_EQ (repaints.count, 0);
    lane.setLabelText ("Freq");
    EXPECT_EQ (repaints.count, 1);
}

TEST_F (MotionLaneTest, CompactTwiceLaysOutOnce)
{
    lane.layouts = 0;
    // A second setCompact with the same value does not lay out again, but changing the value does.
    lane.setCompact (true);
    lane.setCompact (true);
    EXPECT_EQ (lane.layouts, 1);
    lane.setCompact (false);
    EXPECT_EQ (lane.layouts, 2);
}

/** The colour of the most opaque pixel in the area: the label's ink. */
juce::Colour strongestInk (const juce::Image& image, Box area)
{
    // A default juce::Colour has zero alpha, so an empty or blank area returns a colour with alpha
    // 0.
    juce::Colour strongest;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);
    return strongest;
}

TEST_F (MotionLaneTest, LabelLightsUpWhileTheLaneIsOn)
{
    auto& enable = WidgetTestAccess::enableButton (lane);
    // With the lane off, the label is drawn in amber.
    enable.setToggleState (false, juce::sendNotificationSync);
    auto ink = strongestInk (ui_test::renderComponent (lane), { 54, 1, 92, 11 });
    EXPECT_GT (ink.getAlpha(), 150);
    EXPECT_TRUE (ui_test::coloursClose (ink.withAlpha ((juce::uint8)255), palette::amber, 3));

    enable.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("_en"), 1.0f);
    ink = strongestInk (ui_test::renderComponent (lane), { 54, 1, 92, 11 });
    EXPECT_TRUE (ui_test::coloursClose (ink.withAlpha ((juce::uint8)255), palette::accentLight, 3));

    // The host switching the lane off shows at the next paint.
    parameter ("_en").setValueNotifyingHost (0.0f);
    ink = strongestInk (ui_test::renderComponent (lane), { 54, 1, 92, 11 });
    EXPECT_TRUE (ui_test::coloursClose (ink.withAlpha ((juce::uint8)255), palette::amber, 3));
}

TEST_F (MotionLaneTest, CompactLabelIsRightAlignedAtTheLeft)
{
    lane.setSize (300, 26);
    lane.setCompact (true);
    const auto image = ui_test::renderComponent (lane);
    EXPECT_GT (strongestInk (image, { 17, 8, 17, 12 }).getAlpha(), 150) << "right-aligned in (0, 8, 34, 12)";
    EXPECT_EQ (strongestInk (image, { 0, 8, 8, 12 }).getAlpha(), 0);
    EXPECT_EQ (strongestInk (image, { 34, 0, 266, 26 }).getAlpha(), 0) << "the lane paints only its label";
}

TEST_F (MotionLaneTest, WholeLaneDrawsWithThePhosphorControls)
{
    lane.setSize (200, 60);
    auto image = ui_test::blankImage (200, 60);
    {
        juce::Graphics g (image);
        // paintEntireComponent also paints the children, so the button and rate box appear here,
        // unlike in the label-only renders above.
        lane.paintEntireComponent (g, false);
    }
    // The 18-pixel "M" button is drawn as a small circle: its corner stays empty, its middle is filled.
    EXPECT_EQ (image.getPixelAt (91 + 1, 12 + 1).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (91 + 4, 12 + 9).getAlpha(), 200);
    // The rate box is filled with the lane's translucent control colour.
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (8, 17), palette::controlFill.withAlpha ((juce::uint8)224), 2));
}
} // namespace
