/*
 * Restyles JUCE's standard buttons, toggles, combo boxes, menus, tooltips and slider value
 * bubbles, and draws the rotary knob in layers. The knob is drawn in this order: an optional tick
 * ring, the shaded body, the full-sweep track, the value arc, trail dots and the pointer with its
 * tip. Each layer covers the ones before it. The knob's sizes come from primaryKnobStyle or
 * standardKnobStyle according to the PhosphorSlider's emphasis; any other slider gets the standard
 * style and no trail. Tooltip size and line placement come from the TooltipLayout helpers.
 * Tooltips and value bubbles share one panel drawing.
 */
#include "ui/PhosphorLookAndFeel.h"

#include "ui/Drawing.h"
#include "ui/KnobGeometry.h"
#include "ui/Palette.h"
#include "ui/PhosphorSlider.h"
#include "ui/TooltipLayout.h"

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr float cornerSize = 3.0f;

// Buttons no larger than this (less their half-pixel inset) are drawn as small round buttons.
constexpr float largestRoundButton = 22.0f;
constexpr float roundButtonOutlineThickness = 0.75f;
constexpr float highlightBrightening = 0.12f;

constexpr int toggleDotDiameter = 18;
constexpr int toggleDotCentreFromRight = 12;
constexpr int toggleLabelRightMargin = 28;

constexpr float comboFontHeight = 10.5f;

// The half-pixel inset puts a 1-pixel stroke wholly inside the component. A 20×20 button gives
// {0.5, 0.5, 19, 19}, and a zero size gives zero instead of -1.
juce::Rectangle<float> insetByHalfPixel (int width, int height)
{
    return { 0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)), static_cast<float> (juce::jmax (0, height - 1)) };
}

/** The toggle state wins over the press, the press over the hover. */
juce::Colour buttonFillColour (const juce::Button& button, bool highlighted, bool down)
{
    // The fill is shared by push buttons and by the dot of toggle buttons. Because toggle state is
    // tested first, a toggled button stays accent even while it is pressed.
    if (button.getToggleState())
        return palette::accent;
    if (down)
        return palette::accentPressed;
    if (highlighted)
        return palette::controlFill.brighter (highlightBrightening);
    return palette::controlFill;
}

void drawRotaryArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                    juce::Colour colour, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    // The path is built before this check, but nothing is stroked when the clip is empty or the
    // arc path has no segments.
    if (g.isClipEmpty() || arc.isEmpty())
        return;

    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawTooltipPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (palette::background.withAlpha (0.88f));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (palette::outline.withAlpha (0.75f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

float angleAt (float proportion, float startAngle, float endAngle)
{
    // This is plain linear interpolation. With PhosphorSlider's angles, 0.75π to 2.25π, a
    // proportion of 0.5 gives 1.5π, the middle of the sweep.
    return startAngle + proportion * (endAngle - startAngle);
}

void drawTickRing (juce::Graphics& g, const KnobGeometry& knob, float startAngle, float endAngle)
{
    constexpr int numTicks = 29;
    constexpr int majorTickEvery = 4;
    constexpr float innerGap = 2.5f;
    constexpr float outerGap = 6.0f;

    // The 29 ticks span 28 equal steps, so the first and last ticks land exactly on the start and
    // end angles. Since 28 is a multiple of 4, ticks 0, 4, …, 28 are major, which is eight majors
    // including both ends.
    for (int i = 0; i < numTicks; ++i)
    {
        const auto isMajor = i % majorTickEvery == 0;
        const auto angle = angleAt (static_cast<float> (i) / static_cast<float> (numTicks - 1), startAngle, endAngle);
        g.setColour (palette::textDim.withAlpha (isMajor ? 0.24f : 0.13f));
        // Ticks run from 2.5 to 6 pixels outside the arc radius, so they stay clear of the track
        // stroke.
        g.drawLine ({ pointOnCircle (knob.centre, knob.arcRadius + innerGap, angle),
                      pointOnCircle (knob.centre, knob.arcRadius + outerGap, angle) },
                    isMajor ? 1.1f : 0.8f);
    }
}

void drawKnobBody (juce::Graphics& g, const KnobGeometry& knob, const KnobStyle& style)
{
    const auto body = knob.body();
    const auto d = knob.diameter;
    const auto left = body.getX();
    const auto top = body.getY();

    const auto growth = style.shadowGrowth;
    g.setColour (juce::Colours::black.withAlpha (style.shadowAlpha));
    // The shadow is grown by shadowGrowth on every side and moved down by shadowDrop. For the
    // primary style at full 48-pixel size, it is a 54-pixel ellipse starting 0.8 pixels below the
    // body's top.
    g.fillEllipse (left - growth, top + style.shadowDrop - growth, d + 2.0f * growth, d + 2.0f * growth);

    // The gradient runs from a point near the upper left of the body to its bottom edge, with an
    // extra stop a little past halfway.
    juce::ColourGradient bodyGradient (juce::Colour (0xff4c4a4d), left + 0.34f * d, top + 0.16f * d, juce::Colour (0xff131116),
                                       left + 0.64f * d, top + d, false);
    bodyGradient.addColour (0.54, juce::Colour (0xff28252b));
    g.setGradientFill (bodyGradient);
    g.fillEllipse (body);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (style.sheenAlpha), left + 0.3f * d, top + 0.18f * d,
                                             juce::Colours::transparentWhite, left + 0.72f * d, top + d, false));
    // The sheen is inset by 8% of the radius and fades to transparent toward the bottom, so it
    // stays inside the dark rim drawn next.
    g.fillEllipse (body.reduced (0.08f * knob.radius));

    constexpr float innerRimInset = 1.3f;
    g.setColour (juce::Colours::black.withAlpha (0.64f));
    g.drawEllipse (body, style.rimThickness);
    g.setColour (juce::Colours::white.withAlpha (style.innerRimAlpha));
    // The inner rim sits 1.3 pixels inside the outer one. Its size is clamped at zero so that a
    // knob under 2.6 pixels wide gets no negative ellipse.
    g.drawEllipse ({ left + innerRimInset, top + innerRimInset, juce::jmax (0.0f, d - 2.0f * innerRimInset),
                     juce::jmax (0.0f, d - 2.0f * innerRimInset) },
                   1.0f);
}

void drawTrail (juce::Graphics& g, const KnobGeometry& knob, const PhosphorSlider& slider, juce::Colour accent, float startAngle,
                float endAngle)
{
    // Point ages are measured against the slider's own clock, the same one that stamped them, so a
    // clock injected into the slider also drives the fading.
    const auto now = slider.currentTimeMs();
    for (const auto& point : slider.getTrail())
    {
        const auto age = now - point.timeMs;
        if (! isTrailPointVisible (age))
            continue;

        const auto fade = trailFade (age);
        // The proportion is clamped again, so any stored point stays on the knob's sweep.
        const auto angle = angleAt (juce::jlimit (0.0f, 1.0f, point.proportion), startAngle, endAngle);
        // A larger fade makes a dot both larger and more opaque. At a fade of 1 the dot is 2.3
        // pixels wide at 0.55 alpha.
        const auto diameter = 1.0f + 1.3f * fade;
        g.setColour (accent.withAlpha (0.55f * fade));
        g.fillEllipse (
            juce::Rectangle<float> (diameter, diameter).withCentre (pointOnCircle (knob.centre, knob.trailRadius, angle)));
    }
}

// The pointer runs from 24% to 70% of the radius. Its shadow is drawn first, offset down and
// right, so the light line covers all but its lower edge.
void drawPointerAndTip (juce::Graphics& g, const KnobGeometry& knob, const KnobStyle& style, float angle)
{
    const juce::Line<float> pointer { pointOnCircle (knob.centre, 0.24f * knob.radius, angle),
                                      pointOnCircle (knob.centre, 0.7f * knob.radius, angle) };
    const juce::Point<float> shadowOffset { 0.9f, 1.0f };
    g.setColour (juce::Colours::black.withAlpha (0.52f));
    g.drawLine ({ pointer.getStart() + shadowOffset, pointer.getEnd() + shadowOffset }, style.pointerShadowThickness);
    g.setColour (palette::textBright.withAlpha (0.86f));
    g.drawLine (pointer, style.pointerThickness);

    // The tip sits on the arc radius, where the value arc ends. The larger dark disc under the
    // light disc leaves a dark ring around it, 1.4 pixels wide for the primary style.
    const auto tip = pointOnCircle (knob.centre, knob.arcRadius, angle);
    g.setColour (palette::background.withAlpha (0.86f));
    g.fillEllipse (juce::Rectangle<float> (style.tipDarkDiameter, style.tipDarkDiameter).withCentre (tip));
    g.setColour (palette::textBright);
    g.fillEllipse (juce::Rectangle<float> (style.tipLightDiameter, style.tipLightDiameter).withCentre (tip));
}
} // namespace

PhosphorLookAndFeel::PhosphorLookAndFeel()
{
    // These colours apply to plain sliders and labels that do not set their own. PhosphorSlider
    // sets its own in its constructor.
    setColour (juce::Slider::textBoxTextColourId, palette::textBright);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, palette::textDim);
    setColour (juce::TooltipWindow::textColourId, palette::textBright); // also the text of value pop-ups
}

// The backgroundColour argument is ignored; the fill always comes from buttonFillColour.
void PhosphorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = insetByHalfPixel (button.getWidth(), button.getHeight());
    g.setColour (buttonFillColour (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));

    // The motion lane's 18-pixel button becomes a 17-pixel area and is drawn round. A button 24
    // pixels or wider on either side gets a rounded rectangle instead.
    if (area.getWidth() <= largestRoundButton && area.getHeight() <= largestRoundButton)
    {
        g.fillEllipse (area);
        g.setColour (juce::Colours::white.withAlpha (0.58f));
        g.drawEllipse (area, roundButtonOutlineThickness);
        return;
    }

    g.fillRoundedRectangle (area, cornerSize);
    // Toggled rectangular buttons get an accent outline that matches their accent fill.
    g.setColour ((button.getToggleState() ? palette::accent : palette::controlEdge).withAlpha (0.95f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

juce::Font PhosphorLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Buttons taller than 20 pixels get 11-point text, and smaller ones, such as the 18-pixel lane
    // button, get 9.
    return makeFont (buttonHeight > 20 ? 11.0f : 9.0f, true);
}

void PhosphorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto toggledOn = button.getToggleState();
    const auto& text = button.getButtonText();

    // The dot is centred 12 pixels from the right edge and vertically centred. At 120×24 it covers
    // x 99 to 117 and y 3 to 21.
    const juce::Rectangle<int> dot { width - toggleDotCentreFromRight - toggleDotDiameter / 2, height / 2 - toggleDotDiameter / 2,
                                     toggleDotDiameter, toggleDotDiameter };
    g.setColour (buttonFillColour (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillEllipse (dot.toFloat());
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.drawEllipse (dot.toFloat(), 1.0f);

    // The first letter sits in the dot. It turns background-dark when the button is on, because
    // the dot is then filled with accent.
    g.setColour (toggledOn ? palette::background : palette::amber);
    g.setFont (makeFont (10.0f, true));
    g.drawText (text.substring (0, 1), dot, juce::Justification::centred, true);

    g.setColour (palette::amber);
    g.setFont (makeFont (11.0f, true));
    // The full text is right-aligned to end 28 pixels from the right, which is just left of the
    // dot.
    g.drawText (text, juce::Rectangle<int> (0, 0, juce::jmax (0, width - toggleLabelRightMargin), height),
                juce::Justification::centredRight, true);
}

juce::Font PhosphorLookAndFeel::getPopupMenuFont()
{
    return makeFont (comboFontHeight);
}

void PhosphorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                        juce::ComboBox& box)
{
    const auto area = insetByHalfPixel (width, height);
    // A pressed box shows accentPressed whatever its own background colour; otherwise the colour
    // set on the box, such as by styleChoiceBox, is used.
    g.setColour (isButtonDown ? palette::accentPressed : box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    const auto w = static_cast<float> (width);
    const auto middle = static_cast<float> (height) / 2.0f;
    // The button position arguments are ignored. The chevron is placed from the right edge, 6 to
    // 14 pixels in and 4 pixels tall, centred vertically.
    juce::Path chevron;
    chevron.startNewSubPath (w - 14.0f, middle - 2.0f);
    chevron.lineTo (w - 10.0f, middle + 2.0f);
    chevron.lineTo (w - 6.0f, middle - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font PhosphorLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (comboFontHeight);
}

void PhosphorLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves the right-hand 13 pixels to the chevron.
    label.setBounds (5, 1, juce::jmax (1, box.getWidth() - 18), juce::jmax (0, box.getHeight() - 2));
    // This uses the same height as getComboBoxFont and getPopupMenuFont, so the closed box and its
    // menu match.
    label.setFont (makeFont (comboFontHeight));
    label.setJustificationType (juce::Justification::centredLeft);
}

void PhosphorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Any slider that is not a PhosphorSlider still draws, but with the standard style and no
    // trail.
    const auto* phosphorSlider = dynamic_cast<const PhosphorSlider*> (&slider);
    const auto isPrimary = phosphorSlider != nullptr && phosphorSlider->getEmphasis() == PhosphorSlider::Emphasis::primary;
    const auto& style = isPrimary ? primaryKnobStyle : standardKnobStyle;
    const auto knob = computeKnobGeometry (style, x, y, width, height);

    const auto angle = angleAt (juce::jlimit (0.0f, 1.0f, sliderPosProportional), rotaryStartAngle, rotaryEndAngle);
    // The accent is read from the slider, so each slider can colour its value arc and trail
    // separately.
    const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);

    if (style.hasTickRing)
        drawTickRing (g, knob, rotaryStartAngle, rotaryEndAngle);

    drawKnobBody (g, knob, style);

    // The full track is drawn before the value arc so that the value arc covers its start.
    drawRotaryArc (g, knob.centre, knob.arcRadius, rotaryStartAngle, rotaryEndAngle, palette::outline, style.trackThickness);
    // The unclamped proportion is tested here, while the clamped angle sets the arc's end.
    if (showsValueArc (sliderPosProportional))
        drawRotaryArc (g, knob.centre, knob.arcRadius, rotaryStartAngle, angle, accent, style.valueArcThickness);

    if (phosphorSlider != nullptr)
        drawTrail (g, knob, *phosphorSlider, accent, rotaryStartAngle, rotaryEndAngle);

    drawPointerAndTip (g, knob, style, angle);
}

juce::Rectangle<int> PhosphorLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    // drawTooltip then wraps the text with tooltipFont and tooltipMaxLineWidth and places each
    // line with tooltipLineBounds.
    return computeTooltipBounds (tipText, screenPos, parentArea);
}

void PhosphorLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTooltipPanel (g, insetByHalfPixel (width, height));

    const auto font = tooltipFont();
    const auto lines = wrapTooltipText (text, font, tooltipMaxLineWidth);
    g.setFont (font);
    g.setColour (palette::textBright.withAlpha (0.86f));
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], tooltipLineBounds (i, width), juce::Justification::centredLeft, true);
}

void PhosphorLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                                      const juce::Rectangle<float>& body)
{
    // The tip point is ignored, so the bubble has no pointer. The body is inset by half a pixel
    // for the same stroke reason as insetByHalfPixel.
    drawTooltipPanel (g, body.reduced (0.5f));
}

juce::Font PhosphorLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Value pop-ups share the tooltip font, and the constructor sets the tooltip text colour that
    // they use.
    return tooltipFont();
}

} // namespace ostrevane::orvenna::ui
