/*
 * Tests a rotary slider that records a timed trail of knob positions as it is pressed, dragged and
 * released. A manual clock drives it, so every timestamp is exact. The fixture builds the slider
 * on the clock's function, gives it a 0..1 range and sends every mouse event to its centre. It
 * reads the trail either as sorted capture times or as the number of dots the visibility rule
 * shows at the current clock time. Timer ticks and repaint counts are reached through the
 * test-access helpers.
 */
#include "UiTestSupport.h"

#include "ui/Palette.h"

#include <algorithm>

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;
using Emphasis = ui::PhosphorSlider::Emphasis;

namespace
{
class PhosphorSliderTest : public ::testing::Test
{
protected:
    PhosphorSliderTest()
    {
        slider.setBounds (0, 0, 100, 100);
        slider.setRange (0.0, 1.0);
    }

    void press() { slider.mouseDown (event()); }
    void drag() { slider.mouseDrag (event()); }
    void release() { slider.mouseUp (event()); }

    juce::MouseEvent event() { return ui_test::mouseEventAt (slider, { 50.0f, 50.0f }); }

    // Drops slots whose time is not above zero and sorts the rest, because the ring's slot order
    // wraps; the quick-click test can only pass if the clock starts above zero.
    std::vector<double> captureTimes() const
    {
        std::vector<double> times;
        for (const auto& point : slider.getTrail())
            if (point.timeMs > 0.0)
                times.push_back (point.timeMs);
        std::sort (times.begin(), times.end());
        return times;
    }

    // Counts trail points whose age at the current clock time passes ui::isTrailPointVisible; the
    // timer test shows ages of 0 and 16 ms hidden, 56 and 499 ms shown, and 500 ms or more hidden.
    int visibleDots() const
    {
        const auto& trail = slider.getTrail();
        return (int)std::count_if (trail.begin(), trail.end(),
                                   [this] (const ui::TrailPoint& point)
                                   { return ui::isTrailPointVisible (clock.nowMs - point.timeMs); });
    }

    ui_test::ManualClock clock;
    // Declared after the clock, so the clock is already constructed when its function is handed to
    // the slider.
    ui::PhosphorSlider slider { clock.function() };
};

TEST_F (PhosphorSliderTest, ConstructorSetsTheKnobStyle)
{
    ui::PhosphorSlider fresh;
    EXPECT_EQ (fresh.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (fresh.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (fresh.getTextBoxWidth(), 76);
    EXPECT_EQ (fresh.getTextBoxHeight(), 16);
    EXPECT_TRUE (fresh.isTextBoxEditable());

    const auto rotary = fresh.getRotaryParameters();
    // The two angles are 3π/4 and 9π/4 radians, a 270-degree sweep.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 2.3561945f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 7.0685835f);
    EXPECT_TRUE (rotary.stopAtEnd);

    EXPECT_EQ (fresh.findColour (juce::Slider::rotarySliderFillColourId), palette::accent);
    EXPECT_EQ (fresh.findColour (juce::Slider::rotarySliderOutlineColourId), palette::outline);
    EXPECT_EQ (fresh.findColour (juce::Slider::thumbColourId), palette::textBright);
    EXPECT_EQ (fresh.findColour (juce::Slider::textBoxTextColourId), palette::textBright);
    EXPECT_EQ (fresh.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (fresh.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);

    EXPECT_EQ (fresh.getEmphasis(), Emphasis::standard);
    EXPECT_FALSE (ui::WidgetTestAccess::isTimerRunning (fresh));
}

TEST_F (PhosphorSliderTest, EmphasisRepaintsOnlyWhenItChanges)
{
    auto& repaints = ui_test::countRepaints (slider);
    slider.setEmphasis (Emphasis::primary);
    EXPECT_EQ (slider.getEmphasis(), Emphasis::primary);
    EXPECT_EQ (repaints.count, 1);

    slider.setEmphasis (Emphasis::primary);
    EXPECT_EQ (repaints.count, 1);

    slider.setEmphasis (Emphasis::standard);
    EXPECT_EQ (repaints.count, 2);
}

TEST_F (PhosphorSliderTest, DragWithEventsEvery10MsCapturesEvery40Ms)
{
    const auto start = clock.nowMs;
    press();
    // Press at the start, then 60 drags 10 ms apart out to 600 ms. Only every fourth drag is
    // stored, giving captures at 0, 40, ..., 600, sixteen in all, so the 12-slot ring keeps 160 to
    // 600 ms.
    for (int i = 1; i <= 60; ++i)
    {
        clock.nowMs = start + 10.0 * i;
        drag();
    }

    const auto times = captureTimes();
    ASSERT_EQ (times.size(), 12u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_DOUBLE_EQ (times[i] - times[i - 1], 40.0);
    EXPECT_DOUBLE_EQ (times.back(), start + 600.0);
    EXPECT_DOUBLE_EQ (times.back() - times.front(), 440.0) << "the ring spans the last 440 ms";
    EXPECT_EQ (visibleDots(), 11) << "the newest dot is still hidden";
}

TEST_F (PhosphorSliderTest, QuickClickStoresOnlyThePress)
{
    const auto start = clock.nowMs;
    press();
    // A release 34 ms after the press adds nothing while one 35 ms after it is stored, so the gap
    // a release needs before it is captured lies between those two.
    clock.nowMs += 34.0;
    release();
    EXPECT_EQ (captureTimes(), std::vector<double> { start });

    clock.nowMs += 1.0; // 35 ms after the press
    release();
    EXPECT_EQ (captureTimes(), (std::vector<double> { start, start + 35.0 }));
}

TEST_F (PhosphorSliderTest, CaptureStartsTheTimerAndRepaints)
{
    auto& repaints = ui_test::countRepaints (slider);
    press();
    EXPECT_TRUE (ui::WidgetTestAccess::isTimerRunning (slider));
    EXPECT_EQ (repaints.count, 1);
}

TEST_F (PhosphorSliderTest, TimerRunsWhileADotIsVisibleThenStopsItself)
{
    press();
    auto& repaints = ui_test::countRepaints (slider);

    clock.nowMs += 16.0; // the only recent entry is 16 ms old: nothing to show
    ui::WidgetTestAccess::tick (slider);
    EXPECT_FALSE (ui::WidgetTestAccess::isTimerRunning (slider));
    EXPECT_EQ (repaints.count, 0);

    clock.nowMs += 24.0; // 40 ms: the next capture restarts the timer; the press dot is now visible
    drag();
    // Reset after the capture's own repaint, so the count covers only the tick.
    repaints.count = 0;
    clock.nowMs += 16.0;
    ui::WidgetTestAccess::tick (slider);
    EXPECT_TRUE (ui::WidgetTestAccess::isTimerRunning (slider));
    EXPECT_EQ (repaints.count, 1);

    clock.nowMs += 459.0; // press 499 ms old: still visible
    ui::WidgetTestAccess::tick (slider);
    EXPECT_TRUE (ui::WidgetTestAccess::isTimerRunning (slider));

    clock.nowMs += 41.0; // both entries at least 500 ms old
    ui::WidgetTestAccess::tick (slider);
    EXPECT_FALSE (ui::WidgetTestAccess::isTimerRunning (slider));
}

TEST_F (PhosphorSliderTest, SkewedRangeStoresTheKnobPosition)
{
    // With midpoint 1000 on 20..20000, value 1000 sits at half the knob's travel but only about
    // 0.049 of the linear range, so 0.5 shows the trail stores the skewed proportion.
    slider.setRange (20.0, 20000.0);
    slider.setSkewFactorFromMidPoint (1000.0);
    slider.setValue (1000.0, juce::dontSendNotification);
    press();
    EXPECT_NEAR (slider.getTrail()[0].proportion, 0.5f, 1.0e-4f);
}

TEST_F (PhosphorSliderTest, TwelveEntryRingOverwritesTheOldest)
{
    const auto start = clock.nowMs;
    // Thirteen presses 50 ms apart, each far enough apart to be captured; capture i stores
    // proportion i/20, so slot 0 ends with 12/20 and slot 1 still holds 1/20.
    for (int i = 0; i < 13; ++i)
    {
        clock.nowMs = start + 50.0 * i;
        slider.setValue (i / 20.0, juce::dontSendNotification);
        press();
    }
    EXPECT_FLOAT_EQ (slider.getTrail()[0].proportion, 12.0f / 20.0f) << "the 13th capture reuses slot 0";
    EXPECT_FLOAT_EQ (slider.getTrail()[1].proportion, 1.0f / 20.0f);
}

TEST_F (PhosphorSliderTest, TypedValueMovesTheKnobWithoutATrailPoint)
{
    juce::Label* textBox = nullptr;
    // Finds the slider's text box among its children; if several Labels were present the last one
    // would be used.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);

    // Committing text synchronously changes the value but must neither add a trail point nor start
    // the timer.
    textBox->setText ("0.7", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.7);
    EXPECT_TRUE (captureTimes().empty());
    EXPECT_FALSE (ui::WidgetTestAccess::isTimerRunning (slider));
}
} // namespace
