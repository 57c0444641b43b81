#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where everything in the plug-in window sits. One function carves the window into its header,
    three columns and footer; `resized` places the children from it and `paint` draws the panels,
    sub-labels and footer into the same rectangles. */
namespace ostrevane::orvenna::editor
{

inline constexpr int editorWidth = 960;
inline constexpr int editorHeight = 640;

/** Knob indices, in the order the editor creates the knobs. */
enum KnobIndex : int
{
    attackKnob,
    sustainKnob,
    bodyGainKnob,
    bodyTiltKnob,
    bodyDampKnob,
    synthLevelKnob,
    synthDecayKnob,
    enginePrimaryKnob,
    engineSecondaryKnob,
    dryWetKnob,
    outputGainKnob,
    envSensitivityKnob,
    envAttackKnob,
    envReleaseKnob,
    triggerSensitivityKnob, // a horizontal slider with its value box at its right
    numKnobs
};

/** Motion lane indices, in creation order. */
enum LaneIndex : int
{
    attackLane,
    sustainLane,
    bodyGainLane,
    bodyTiltLane,
    bodyDampLane,
    synthLevelLane,
    synthDecayLane,
    enginePrimaryLane,
    engineSecondaryLane,
    numLanes
};

enum SectionIndex : int
{
    transientCoreSection,
    resynthesisSection,
    masterOutputSection,
    numSections
};

enum SubLabelIndex : int
{
    refineSubLabel,
    outputSubLabel,
    envSubLabel,
    meterSubLabel,
    numSubLabels
};

/** A control with its label underneath or beside it. */
struct LabelledBounds
{
    juce::Rectangle<int> control;
    juce::Rectangle<int> label;
};

struct EditorLayout
{
    juce::Rectangle<int> title;
    juce::Rectangle<int> subtitle;
    juce::Rectangle<int> footer;
    juce::Rectangle<int> statusLabel;
    juce::Rectangle<int> presetBar; // the bar lays out its own controls (computePresetBarLayout)
    std::array<juce::Rectangle<int>, numSections> sections;
    std::array<juce::Rectangle<int>, numSubLabels> subLabels;
    std::array<LabelledBounds, numKnobs> knobs;
    std::array<juce::Rectangle<int>, numLanes> lanes;
    juce::Rectangle<int> engineCycler;
    juce::Rectangle<int> cycleToggle;
    LabelledBounds modeChoice;
    LabelledBounds holdChoice;
    juce::Rectangle<int> triggerLamp; // the trigger row at the foot of RESYNTHESIS: lamp, mode, sensitivity
    LabelledBounds triggerModeChoice;
    LabelledBounds motionSyncChoice; // under the lanes of TRANSIENTCORE
    juce::Rectangle<int> zoomButton; // in the footer, left of the version
    juce::Rectangle<int> inputMeter;
    juce::Rectangle<int> outputMeter;
};

/** Carves the window's local bounds; at 960 × 640 every rectangle is the one the window is drawn for. */
EditorLayout computeEditorLayout (juce::Rectangle<int> bounds);

/** The strip at the bottom of the window that the editor's timer repaints: the footer and its margin. */
juce::Rectangle<int> footerRepaintArea (juce::Rectangle<int> bounds);

} // namespace ostrevane::orvenna::editor
