/*
 * A rotary slider that remembers recent positions while it is handled with the mouse, so that
 * PhosphorLookAndFeel can draw them as fading dots. Each mouse down, drag and up first lets
 * juce::Slider update the value, then stores the value's proportion with a timestamp in a fixed
 * ring buffer. Timestamps come from an injectable millisecond clock, which by default is JUCE's
 * high-resolution counter. A timer repaints while any stored point is still visible and stops
 * itself once none is. The emphasis only selects which knob style the look-and-feel draws.
 */
#include "ui/PhosphorSlider.h"

#include "ui/Palette.h"

#include <algorithm>

namespace ostrevane::orvenna::ui
{
namespace
{
// 270 degrees of travel centred on nine o'clock, leaving the gap on the right.
constexpr float rotaryStartAngle = juce::MathConstants<float>::pi * 0.75f;
constexpr float rotaryEndAngle = juce::MathConstants<float>::pi * 2.25f;
constexpr int textBoxWidth = 76;
constexpr int textBoxHeight = 16;

// A named function gives the default constructor a clock to delegate with.
double hiResMilliseconds()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

PhosphorSlider::PhosphorSlider() : PhosphorSlider (hiResMilliseconds)
{
}

PhosphorSlider::PhosphorSlider (MillisecondClock clockToUse) : clock (std::move (clockToUse))
{
    // The knob can be dragged horizontally or vertically. The true argument to setRotaryParameters
    // stops the knob at the ends of its sweep instead of wrapping.
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);

    setColour (juce::Slider::rotarySliderFillColourId, palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, palette::outline);
    setColour (juce::Slider::thumbColourId, palette::textBright);
    setColour (juce::Slider::textBoxTextColourId, palette::textBright);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

void PhosphorSlider::setEmphasis (Emphasis newEmphasis)
{
    // An unchanged emphasis does not trigger a repaint.
    if (newEmphasis == emphasis)
        return;

    emphasis = newEmphasis;
    repaint();
}

PhosphorSlider::Emphasis PhosphorSlider::getEmphasis() const
{
    return emphasis;
}

const PhosphorSlider::Trail& PhosphorSlider::getTrail() const
{
    return trail;
}

double PhosphorSlider::currentTimeMs() const
{
    return clock();
}

void PhosphorSlider::mouseDown (const juce::MouseEvent& event)
{
    // The base class handles the event first, so the capture reads the value after this event
    // changed it. The same order is kept in mouseDrag and mouseUp.
    juce::Slider::mouseDown (event);
    captureTrailPoint();
}

void PhosphorSlider::mouseDrag (const juce::MouseEvent& event)
{
    juce::Slider::mouseDrag (event);
    captureTrailPoint();
}

void PhosphorSlider::mouseUp (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event);
    captureTrailPoint();
}

void PhosphorSlider::captureTrailPoint()
{
    const auto now = currentTimeMs();
    // Captures that come sooner than minimumCaptureSpacingMs after the last one are dropped, which
    // spreads the fixed number of slots over time during fast drags. A mouseUp that comes that
    // soon is dropped too.
    if (now - lastCaptureTimeMs < minimumCaptureSpacingMs)
        return;

    // valueToProportionOfLength follows the slider's skew, so each point lines up with where the
    // knob's pointer was drawn.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    trail[static_cast<size_t> (writeIndex)] = { static_cast<float> (proportion), now };
    // writeIndex wraps at trailLength, so each new point overwrites the oldest one.
    writeIndex = (writeIndex + 1) % trailLength;
    lastCaptureTimeMs = now;

    // Each capture restarts the repaint timer.
    startTimer (trailRepaintIntervalMs);
    repaint();
}

void PhosphorSlider::timerCallback()
{
    const auto now = currentTimeMs();
    // Every slot is checked on each tick, whatever its age. The timer stops once no point is
    // visible, so an idle slider gets no timer callbacks.
    const auto anyVisible = std::any_of (trail.begin(), trail.end(),
                                         [now] (const TrailPoint& point) { return isTrailPointVisible (now - point.timeMs); });
    if (anyVisible)
        repaint();
    else
        stopTimer();
}

} // namespace ostrevane::orvenna::ui
