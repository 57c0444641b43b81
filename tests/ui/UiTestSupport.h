/*
 * Helpers for driving and inspecting the UI widgets in tests. WidgetTestAccess reaches the
 * widgets' private timers and state, and ManualClock stands in for real time. A test changes
 * nowMs, ticks a widget by hand and then reads what changed: its exposed state, the repaint
 * requests caught by RepaintCounter, or pixels painted by renderComponent. No message loop or
 * running timer is involved. mouseEventAt and coloursClose build input events and compare rendered
 * colours.
 */
#pragma once

#include "support/BareProcessor.h"

#include "ui/EngineCyclerComponent.h"
#include "ui/MotionLaneComponent.h"
#include "ui/PhosphorSlider.h"
#include "ui/WaveformSparklineComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ostrevane::orvenna::ui
{

/** Reaches the widgets' timers and internals so tests can tick them without waiting. */
struct WidgetTestAccess
{
    // Calls the private timer callback directly, so one call is exactly one animation step, with
    // no message loop or timer interval involved.
    static void tick (PhosphorSlider& slider) { slider.timerCallback(); }
    static bool isTimerRunning (const PhosphorSlider& slider) { return slider.isTimerRunning(); }
    static void tick (WaveformSparklineComponent& meter) { meter.timerCallback(); }
    static void tick (EngineCyclerComponent& display) { display.timerCallback(); }

    // Returns a reference to the meter's live state, so a value read after a later tick shows that
    // tick, not the moment of this call.
    static const SparklineMeterState& state (const WaveformSparklineComponent& meter) { return meter.state; }
    static bool isTimerRunning (const WaveformSparklineComponent& meter) { return meter.isTimerRunning(); }
    static int timerInterval (const WaveformSparklineComponent& meter) { return meter.getTimerInterval(); }

    static const std::array<float, numEngineNodes>& glow (const EngineCyclerComponent& display) { return display.glow; }
    static int timerInterval (const EngineCyclerComponent& display) { return display.getTimerInterval(); }

    static juce::TextButton& enableButton (MotionLaneComponent& lane) { return lane.enableButton; }
    static juce::ComboBox& rateBox (MotionLaneComponent& lane) { return lane.rateBox; }
    static juce::Slider& depthSlider (MotionLaneComponent& lane) { return lane.depthSlider; }
    static juce::ComboBox& shapeBox (MotionLaneComponent& lane) { return lane.shapeBox; }
};

} // namespace ostrevane::orvenna::ui

namespace ui_test
{

/** A clock the test moves by hand. */
struct ManualClock
{
    double nowMs = 100000.0;

    ostrevane::orvenna::ui::MillisecondClock function()
    {
        // The lambda captures this, so the clock must outlive whatever stores the returned
        // function; each call reads nowMs afresh, so later changes are seen at once.
        return [this] { return nowMs; };
    }
};

/** Counts the repaint requests a component makes (it must be visible for them to arrive). */
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
};

/** Installs a counter on the component (which owns it) and returns it. */
inline RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setVisible (true);
    // The component takes ownership through setCachedComponentImage and deletes the counter with
    // itself, so the returned reference is valid only while the component lives and keeps this
    // image.
    component.setCachedComponentImage (counter);
    // Cleared after installing so that invalidations caused by showing the component or attaching
    // the image are not counted.
    counter->count = 0;
    return *counter;
}

inline juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

/** The component's own painting, clipped to its bounds as the framework would, in a software image. */
inline juce::Image renderComponent (juce::Component& component, int imageWidth, int imageHeight)
{
    auto image = blankImage (imageWidth, imageHeight);
    juce::Graphics g (image);
    g.reduceClipRegion (component.getLocalBounds());
    component.paint (g);
    return image;
}

inline juce::Image renderComponent (juce::Component& component)
{
    // Clamped to at least 1 x 1 so a component not yet given bounds still yields a valid image;
    // for example, 0 x 0 becomes 1 x 1.
    return renderComponent (component, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()));
}

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

/** Colours compared channel by channel, alpha included, allowing for rounding in the renderer. */
inline ::testing::AssertionResult coloursClose (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // With the default tolerance of 2, a channel of 200 matches anything from 198 to 202, while
    // 203 fails; all four channels must pass.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not close to "
                                         << expected.toDisplayString (true);
}

using test_support::BareProcessor;

} // namespace ui_test
