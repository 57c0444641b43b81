#include "editor/EditorLayout.h"

#include "editor/EditorPainting.h"

#include <cmath>
#include <initializer_list>

namespace ostrevane::orvenna::editor
{
namespace
{
using Box = juce::Rectangle<int>;

constexpr int footerRepaintHeight = 38;
constexpr int knobMaxHeight = 86;
constexpr int labelHeight = 18;
constexpr int laneHeight = 44;
constexpr int compactLaneHeight = 26;
constexpr int maxLaneWidth = 320;
constexpr int maxCompactLaneWidth = 330;
constexpr int statusBadgeGap = 8;

/** A W × H box centred in area; a smaller area leaves the box sticking out evenly on both sides. */
Box centred (Box area, int width, int height)
{
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height };
}

/** width × factor in single precision, rounded half away from zero and capped at the width. */
int proportionOfWidth (const Box& area, float factor)
{
    const auto width = area.getWidth();
    return juce::jmin (width, static_cast<int> (std::lround (static_cast<float> (width) * factor)));
}

/** Knobs side by side: equal columns less 5 at each side, the knob on top and its label below. */
void layOutKnobRow (Box strip, std::initializer_list<KnobIndex> knobs, EditorLayout& layout)
{
    const auto columnWidth = strip.getWidth() / static_cast<int> (knobs.size());
    auto column = 0;

    for (const auto knob : knobs)
    {
        auto area = Box (strip.getX() + column++ * columnWidth, strip.getY(), columnWidth, strip.getHeight()).reduced (5, 0);
        auto& bounds = layout.knobs[static_cast<size_t> (knob)];
        bounds.control = area.removeFromTop (juce::jlimit (0, knobMaxHeight, area.getHeight() - labelHeight));
        bounds.label = area.removeFromTop (labelHeight);
    }
}

/** The three envelope sliders: narrow vertical tracks centred over their labels. */
void layOutVerticalSliderRow (Box strip, std::initializer_list<KnobIndex> sliders, EditorLayout& layout)
{
    constexpr int trackWidth = 30;
    const auto columnWidth = strip.getWidth() / static_cast<int> (sliders.size());
    auto column = 0;

    for (const auto slider : sliders)
    {
        auto area = Box (strip.getX() + column++ * columnWidth, strip.getY(), columnWidth, strip.getHeight()).reduced (4, 0);
        auto& bounds = layout.knobs[static_cast<size_t> (slider)];
        const auto sliderArea = area.removeFromTop (juce::jmax (1, area.getHeight() - labelHeight)).reduced (0, 5);
        bounds.control = centred (sliderArea, trackWidth, sliderArea.getHeight());
        bounds.label = area.removeFromTop (labelHeight);
    }
}

/** Lanes stacked from the block's top; a slot cut short by the block keeps the lane's full height. */
void layOutLaneBlock (Box block, int laneWidth, int height, std::initializer_list<LaneIndex> lanes, EditorLayout& layout)
{
    for (const auto lane : lanes)
        layout.lanes[static_cast<size_t> (lane)] = centred (block.removeFromTop (height), laneWidth, height);
}

void layOutTransientCore (Box inner, EditorLayout& layout)
{
    const auto laneWidth = juce::jmin (inner.getWidth(), maxLaneWidth);

    layOutKnobRow (inner.removeFromTop (96), { attackKnob, sustainKnob }, layout);
    layOutLaneBlock (inner.removeFromTop (88), laneWidth, laneHeight, { attackLane, sustainLane }, layout);
    inner.removeFromTop (10);
    layout.subLabels[refineSubLabel] = inner.removeFromTop (labelHeight);
    layOutKnobRow (inner.removeFromTop (92), { bodyGainKnob, bodyTiltKnob, bodyDampKnob }, layout);
    inner.removeFromTop (8);
    layOutLaneBlock (inner.removeFromTop (132), laneWidth, laneHeight, { bodyGainLane, bodyTiltLane, bodyDampLane }, layout);
}

/** The cycle row's controls take 318 pixels, so its side insets are narrower than the section's,
    which leaves the Hold box the width to show its value. */
void layOutCycleControls (Box row, EditorLayout& layout)
{
    row = row.reduced (61, 0).withTrimmedTop (2).withHeight (24);

    layout.cycleToggle = row.removeFromLeft (86);
    row.removeFromLeft (10);
    layout.modeChoice.label = row.removeFromLeft (36);
    layout.modeChoice.control = row.removeFromLeft (82);
    row.removeFromLeft (8);
    layout.holdChoice.label = row.removeFromLeft (32);
    layout.holdChoice.control = row.removeFromLeft (64);
}

void layOutResynthesis (Box inner, EditorLayout& layout)
{
    const auto laneWidth = juce::jmin (inner.getWidth(), maxLaneWidth);

    layout.engineCycler = inner.removeFromTop (54);
    layOutCycleControls (inner.removeFromTop (30), layout);
    inner.removeFromTop (8);
    layOutKnobRow (inner.removeFromTop (82), { enginePrimaryKnob, engineSecondaryKnob }, layout);
    layOutLaneBlock (inner.removeFromTop (88), laneWidth, laneHeight, { enginePrimaryLane, engineSecondaryLane }, layout);
    inner.removeFromTop (10);
    layout.subLabels[outputSubLabel] = inner.removeFromTop (labelHeight);

    const auto levelRow = inner.removeFromTop (82);
    layOutKnobRow (centred (levelRow, juce::jmin (levelRow.getWidth(), 300), levelRow.getHeight()),
                   { synthLevelKnob, synthDecayKnob }, layout);
    layOutLaneBlock (inner.removeFromTop (54), juce::jmin (inner.getWidth(), maxCompactLaneWidth), compactLaneHeight,
                     { synthLevelLane, synthDecayLane }, layout);
}

/** The trigger row sits on the open foot of the RESYNTHESIS panel, under the synth lanes: the lamp,
    the mode box with its label and the sensitivity slider with its label, centred as one group. */
void layOutTriggerRow (Box section, EditorLayout& layout)
{
    constexpr int lampSize = 12;
    constexpr int groupWidth = lampSize + 6 + 46 + 118 + 14 + 34 + 150;

    auto row = section.reduced (18, 0).removeFromBottom (38).removeFromTop (24);
    row = centred (row, juce::jmin (row.getWidth(), groupWidth), row.getHeight());

    layout.triggerLamp = centred (row.removeFromLeft (lampSize), lampSize, lampSize);
    row.removeFromLeft (6);
    layout.triggerModeChoice.label = row.removeFromLeft (46);
    layout.triggerModeChoice.control = row.removeFromLeft (118);
    row.removeFromLeft (14);
    auto& sensitivity = layout.knobs[static_cast<size_t> (triggerSensitivityKnob)];
    sensitivity.label = row.removeFromLeft (34);
    sensitivity.control = row.removeFromLeft (150);
}

/** Motion Sync sits under the lane stack of TRANSIENTCORE, on the panel's open foot. */
void layOutMotionSyncRow (Box section, EditorLayout& layout)
{
    auto row = section.reduced (14, 0).removeFromBottom (28).removeFromTop (22);
    row = centred (row, juce::jmin (row.getWidth(), 152), row.getHeight());

    layout.motionSyncChoice.label = row.removeFromLeft (72);
    layout.motionSyncChoice.control = row.removeFromLeft (80);
}

void layOutMasterOutput (Box inner, EditorLayout& layout)
{
    layOutKnobRow (inner.removeFromTop (112), { dryWetKnob, outputGainKnob }, layout);
    inner.removeFromTop (16);
    layout.subLabels[envSubLabel] = inner.removeFromTop (labelHeight);
    layOutVerticalSliderRow (inner.removeFromTop (96), { envSensitivityKnob, envAttackKnob, envReleaseKnob }, layout);
    inner.removeFromTop (14);
    layout.subLabels[meterSubLabel] = inner.removeFromTop (labelHeight);
    layout.inputMeter = inner.removeFromTop (82).reduced (2, 0);
    inner.removeFromTop (8);
    layout.outputMeter = inner.removeFromTop (82).reduced (2, 0);
}

/** The footer less 160 at each side, narrowed evenly until it clears the tempo badge: its centre,
    where a short status text sits, stays put. */
Box statusArea (Box footer)
{
    const auto status = footer.reduced (160, 2);
    const auto overlap = computeFooterLayout (footer).badge.getRight() + statusBadgeGap - status.getX();
    return overlap > 0 ? status.reduced (overlap, 0) : status;
}

void layOutHeader (Box header, EditorLayout& layout)
{
    auto titleArea = header.withWidth (juce::jmin (360, header.getWidth()));
    layout.title = titleArea.removeFromTop (32);
    layout.subtitle = titleArea.removeFromTop (18);

    // Previous and next sit left of the preset box; the A/B row sits under Load and Save.
    layout.presetBar = header.removeFromRight (472).withTrimmedTop (10).withHeight (48);
}
} // namespace

EditorLayout computeEditorLayout (juce::Rectangle<int> bounds)
{
    EditorLayout layout;
    auto area = bounds.reduced (22, 18);

    layout.footer = area.removeFromBottom (20);
    layout.statusLabel = statusArea (layout.footer);
    layout.zoomButton = { computeFooterLayout (layout.footer).version.getX() - 64, layout.footer.getY(), 56, 20 };
    area.removeFromBottom (12);

    layOutHeader (area.removeFromTop (62), layout);
    area.removeFromTop (2);

    const auto left = area.removeFromLeft (proportionOfWidth (area, 0.24f));
    const auto middle = area.removeFromLeft (proportionOfWidth (area, 0.6842f));
    const auto right = area;
    layout.sections = { left, middle, right };

    layOutTransientCore (left.reduced (14, 34), layout);
    layOutResynthesis (middle.reduced (18, 34), layout);
    layOutMasterOutput (right.reduced (14, 34), layout);
    layOutTriggerRow (middle, layout);
    layOutMotionSyncRow (left, layout);
    return layout;
}

juce::Rectangle<int> footerRepaintArea (juce::Rectangle<int> bounds)
{
    return bounds.removeFromBottom (footerRepaintHeight);
}

} // namespace ostrevane::orvenna::editor
