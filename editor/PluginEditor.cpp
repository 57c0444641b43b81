/*
 * Builds the plug-in window. A screen component fixed at 960 × 640 carries every control and
 * display and is scaled by a transform for zoom; the editor itself only sets the window size.
 * Controls are created in a fixed order, so each vector position matches the layout's KnobIndex,
 * LaneIndex and choice index. Both paintScreen and resized take their rectangles from
 * computeEditorLayout on the unscaled screen bounds. A timer polls the processor's atomics to
 * retarget the engine knobs, pulse the trigger lamp, refresh the preset comparison slots, store a
 * changed zoom, and repaint only the footer when the tempo badge changes.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorLayout.h"
#include "editor/EditorPainting.h"
#include "editor/TypedValueText.h"
#include "editor/WindowZoom.h"
#include "plugin/PluginProcessor.h"
#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <array>
#include <cmath>

namespace
{
namespace editor = ostrevane::orvenna::editor;
namespace palette = ostrevane::orvenna::ui::palette;
namespace plugin = ostrevane::orvenna::plugin;
namespace ui = ostrevane::orvenna::ui;

using Tree = juce::AudioProcessorValueTreeState;
using P = ostrevane::orvenna::parameters::ParameterIndex;
using editor::parameterIdOf;

// The hover delay, in milliseconds, of the single tooltip window that serves the whole screen.
constexpr int tooltipDelayMs = 900;
// Font height of the amber labels under the knobs and beside the choice boxes.
constexpr float controlLabelHeight = 10.0f;

struct ControlSpec
{
    const char* label;
    P parameter;
};

struct LaneSpec
{
    const char* label;
    editor::LaneIndex lane; // the lane's row in the table of motion lanes
};

// Knobs in creation order; the engine knobs start on the Noise duration and the Impulse resonance
// and are re-targeted by the first engine refresh.
constexpr std::array<ControlSpec, 5> transientCoreKnobs { { { "Attack", P::attack },
                                                            { "Sustain", P::sustain },
                                                            { "Gain", P::bodyGain },
                                                            { "Tilt", P::bodyTilt },
                                                            { "Damp", P::bodyDamping } } };
// Level and Decay come before the two engine knobs, so these four take positions synthLevelKnob
// through engineSecondaryKnob.
constexpr std::array<ControlSpec, 4> resynthesisKnobs {
    { { "Level", P::synthLevel }, { "Decay", P::synthDecay }, { "Duration", P::noiseDuration }, { "Res", P::impulseResonance } }
};
// Mix and Gain, then the three envelope controls, fill dryWetKnob through envReleaseKnob;
// createControls later turns the envelope three into vertical sliders.
constexpr std::array<ControlSpec, 5> masterOutputKnobs { { { "Mix", P::dryWet },
                                                           { "Gain", P::outputGain },
                                                           { "Sens", P::envSensitivity },
                                                           { "Atk", P::envAttack },
                                                           { "Rel", P::envRelease } } };
// Added last of all the knobs, so it lands at position 14, which is triggerSensitivityKnob.
constexpr ControlSpec triggerSensitivitySlider { "Sens", P::triggerSensitivity };
constexpr std::array<editor::KnobIndex, 3> envelopeSliders { editor::envSensitivityKnob, editor::envAttackKnob,
                                                             editor::envReleaseKnob };

// The lane table needs exactly one row per motion lane in the parameters, because createControls
// indexes parameters::motionLanes with each LaneIndex.
static_assert (editor::numLanes == ostrevane::orvenna::parameters::numMotionLanes);
constexpr std::array<LaneSpec, editor::numLanes> motionLaneSpecs { { { "Atk", editor::attackLane },
                                                                     { "Sus", editor::sustainLane },
                                                                     { "Gain", editor::bodyGainLane },
                                                                     { "Tilt", editor::bodyTiltLane },
                                                                     { "Damp", editor::bodyDampLane },
                                                                     { "Level", editor::synthLevelLane },
                                                                     { "Decay", editor::synthDecayLane },
                                                                     { "A", editor::enginePrimaryLane },
                                                                     { "B", editor::engineSecondaryLane } } };

// The position of each box in choiceControls. This holds only because createControls adds the five
// choices in exactly this order.
enum ChoiceIndex : int
{
    engineChoice,
    cycleModeChoice,
    cycleHoldChoice,
    triggerModeChoice,
    motionSyncChoice
};

/** A choice box and the tooltip that says what it does; the label shares the tooltip. */
struct ChoiceSpec
{
    ChoiceIndex index;
    const char* tooltip;
};

// The Mode and Hold labels keep their own shorter tooltips, so createControls copies these texts
// onto the labels only for the trigger and motion sync choices.
constexpr std::array<ChoiceSpec, 4> labelledChoices {
    { { cycleModeChoice, "Cycle mode: sequential, random, or ping-pong through engines." },
      { cycleHoldChoice, "Number of transient triggers to hold each engine before advancing." },
      { triggerModeChoice, "Trigger the synthesized layer on every detected sample, or once per hit." },
      { motionSyncChoice, "Run the motion lanes freely from when playback starts, or locked to the song position." } }
};

// These follow the SectionIndex and SubLabelIndex orders; paintScreen pairs them with the layout's
// rectangles by position.
constexpr std::array<const char*, editor::numSections> sectionTitles { "TRANSIENTCORE", "RESYNTHESIS", "MASTER OUTPUT" };
constexpr std::array<const char*, editor::numSubLabels> subLabelTexts { "REFINE", "OUTPUT", "ENV", "METER" };

/** Emphasis only: the value text and typed values come from the parameter, through the attachment
    made right after this. */
void applySliderFormatting (ui::PhosphorSlider& slider, const juce::String& parameterId)
{
    slider.setEmphasis (editor::emphasisForParameter (parameterId));
}

void colourLinearSlider (ui::PhosphorSlider& slider)
{
    slider.setColour (juce::Slider::trackColourId, palette::accent.withAlpha (static_cast<juce::uint8> (0xc7)));
    slider.setColour (juce::Slider::backgroundColourId, palette::outline);
    slider.setColour (juce::Slider::thumbColourId, palette::textBright);
}

void makeVerticalSlider (ui::PhosphorSlider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    colourLinearSlider (slider);
}

// The value box is 56 by 20 and sits at the track's right; because it is not read-only, a value
// can be typed into it.
void makeHorizontalSliderWithValueBox (ui::PhosphorSlider& slider)
{
    constexpr int valueBoxWidth = 56;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, valueBoxWidth, 20);
    colourLinearSlider (slider);
}

int engineIndexOf (Tree& tree)
{
    const auto* raw = tree.getRawParameterValue (parameterIdOf (P::engine));
    // A tree without the engine parameter falls back to the first engine.
    if (raw == nullptr)
        return 0;
    // The stored value is rounded and then clamped to 0–6. For example, 6.6 rounds to 7 and is
    // clamped to 6, while −0.4 rounds to 0.
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (editor::numEngines - 1), std::lround (raw->load())));
}
} // namespace

WindowScreen::WindowScreen (std::function<void (juce::Graphics&)> painterToUse) : painter (std::move (painterToUse))
{
    // The screen always has the design size, and zoom scales it with a transform instead, so every
    // layout rectangle is in 960 × 640 coordinates. It is marked opaque because the background
    // fill covers every pixel.
    setOpaque (true);
    setBounds (0, 0, editor::editorWidth, editor::editorHeight);
}

void WindowScreen::paint (juce::Graphics& g)
{
    painter (g);
}

OrvennaAudioProcessorEditor::OrvennaAudioProcessorEditor (OrvennaAudioProcessor& owner)
    : AudioProcessorEditor (owner),
      processorRef (owner),
      meterViewing (owner.meterViewers),
      screen ([this] (juce::Graphics& g) { paintScreen (g); }),
      tooltipWindow (&screen, tooltipDelayMs),
      engineCycler (owner.parameterTree, [this] { return processorRef.cycleEngineIndex.load(); }),
      inputMeter (
          "IN", [this] { return plugin::readSparkline (processorRef.inputSparkline); }, palette::phosphorBright,
          [this] { return processorRef.transientActivity.load(); }, palette::phosphor),
      outputMeter (
          "OUT", [this] { return plugin::readSparkline (processorRef.outputSparkline); }, palette::accentLight,
          [this] { return std::abs (processorRef.gainChangeAmount.load()) * 0.7f; }, palette::accent),
      presetBar (owner, [this] { refreshEngineControls(); }),
      lastTriggerCount (owner.triggerCount.load())
{
    setLookAndFeel (&phosphorLookAndFeel);
    addAndMakeVisible (screen);

    screen.addAndMakeVisible (presetBar);
    screen.addAndMakeVisible (presetBar.getStatusLabel());
    createControls();
    createDisplays();
    // This indexes knobControls and motionLanes by position, so it can only run after
    // createControls has filled them.
    refreshEngineControls();

    editor::styleTextButton (zoomButton);
    zoomButton.setTooltip ("Zoom the window: 75 % to 200 %. The corner handle sizes it freely.");
    zoomButton.onClick = [this] { showZoomMenu(); };
    screen.addAndMakeVisible (zoomButton);

    const auto smallest = editor::windowBoundsForZoom (editor::minimumZoom);
    const auto largest = editor::windowBoundsForZoom (editor::maximumZoom);
    // The limits come from the two zoom extremes, and the ratio is fixed at 960:640, which is 1.5,
    // so dragging the corner keeps the design's shape.
    setResizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
    getConstrainer()->setFixedAspectRatio (static_cast<double> (editor::editorWidth) / editor::editorHeight);
    setResizable (true, true);

    rememberedZoom = editor::readRememberedZoom();
    // setZoom resizes the window, which runs resized and scales the screen; the timer starts only
    // after that, once every control exists.
    setZoom (rememberedZoom);
    startTimer (refreshIntervalMs);
}

OrvennaAudioProcessorEditor::~OrvennaAudioProcessorEditor()
{
    // Stopping the timer first keeps timerCallback from running during teardown; a zoom changed
    // since the last tick is still saved.
    stopTimer();
    rememberZoomIfChanged();
    // JUCE requires a component's look-and-feel to be cleared before that object, here the
    // phosphorLookAndFeel member, is destroyed.
    setLookAndFeel (nullptr);
}

void OrvennaAudioProcessorEditor::setZoom (float zoom)
{
    const auto size = editor::windowBoundsForZoom (zoom);
    setSize (size.getWidth(), size.getHeight());
}

float OrvennaAudioProcessorEditor::getZoom() const
{
    // The window width is the only live record of the zoom; besides it, only the remembered value
    // is stored.
    return editor::zoomForWidth (getWidth());
}

void OrvennaAudioProcessorEditor::showZoomMenu()
{
    // The zoom as a whole percent, for example 125 for 1.25, so the matching menu item gets a
    // tick; a zoom between entries ticks none.
    const auto shown = juce::roundToInt (getZoom() * 100.0f);
    juce::PopupMenu menu;
    for (const auto percent : editor::zoomMenuPercents)
        menu.addItem (percent, juce::String (percent) + "%", true, percent == shown);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (zoomButton),
                        [safeThis = juce::Component::SafePointer<OrvennaAudioProcessorEditor> (this)] (int percent)
                        {
                            // The menu is asynchronous. The SafePointer drops the result if the
                            // editor closed in the meantime, and a dismissed menu passes 0, which
                            // is ignored.
                            if (safeThis != nullptr && percent > 0)
                                safeThis->setZoom (static_cast<float> (percent) / 100.0f);
                        });
}

void OrvennaAudioProcessorEditor::rememberZoomIfChanged()
{
    const auto zoom = getZoom();
    // rememberedZoom changes only when rememberZoom returns true, so a store that fails is tried
    // again on the next timer tick; an unchanged zoom costs nothing.
    if (zoom != rememberedZoom && editor::rememberZoom (zoom))
        rememberedZoom = zoom;
}

//==============================================================================
void OrvennaAudioProcessorEditor::paint (juce::Graphics&)
{
    // The screen covers the whole window and paints it.
}

void OrvennaAudioProcessorEditor::paintScreen (juce::Graphics& g)
{
    const auto bounds = screen.getLocalBounds();
    // Drawn in unscaled screen coordinates; the screen's transform applies the zoom.
    const auto layout = editor::computeEditorLayout (bounds);

    editor::drawScreenBackground (g, bounds);
    editor::drawGlowText (g, layout.title.toFloat(), "Orvenna", juce::Justification::centredLeft, ui::makeFont (27.0f),
                          palette::textBright);

    g.setColour (palette::accentPressed);
    g.setFont (ui::makeFont (11.0f));
    g.drawFittedText ("Transient Motion Resynthesizer", layout.subtitle, juce::Justification::centredLeft, 1);

    for (size_t i = 0; i < sectionTitles.size(); ++i)
        editor::drawSectionPanel (g, layout.sections[i], sectionTitles[i]);

    for (size_t i = 0; i < subLabelTexts.size(); ++i)
        editor::drawSectionHeader (g, layout.subLabels[i], subLabelTexts[i]);

    // Recording what was painted lets timerCallback skip the repaint while the badge would look
    // the same.
    paintedTempo = currentTempo();
    editor::drawFooter (g, layout.footer, paintedTempo.text, paintedTempo.hostTempo);
}

void OrvennaAudioProcessorEditor::resized()
{
    // Identity at 100 %, so the design is drawn there exactly as it always was.
    const auto zoom = getZoom();
    // The comparison is exact, so any other zoom, however close to 1, gets a scale transform.
    screen.setTransform (zoom == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (zoom));
    zoomButton.setButtonText (editor::zoomText (zoom));

    // The screen's bounds stay 960 × 640, so this layout is the same at every zoom.
    const auto layout = editor::computeEditorLayout (screen.getLocalBounds());
    zoomButton.setBounds (layout.zoomButton);

    presetBar.setBounds (layout.presetBar);
    presetBar.getStatusLabel().setBounds (layout.statusLabel);

    // Knob i pairs with layout rectangle i, and lanes pair the same way below; both depend on
    // createControls adding them in KnobIndex and LaneIndex order.
    for (size_t i = 0; i < knobControls.size(); ++i)
    {
        knobControls[i]->slider.setBounds (layout.knobs[i].control);
        knobControls[i]->label.setBounds (layout.knobs[i].label);
    }

    for (size_t i = 0; i < motionLanes.size(); ++i)
        motionLanes[i]->setBounds (layout.lanes[i]);

    engineCycler.setBounds (layout.engineCycler);
    // Cycle is the only toggle created, so it is always toggleControls[0].
    toggleControls[0]->button.setBounds (layout.cycleToggle);
    triggerLamp.setBounds (layout.triggerLamp);

    // The hidden engine box gets no bounds; the other four choices are placed from their layout
    // pairs.
    for (const auto& [choice, bounds] :
         { std::pair { cycleModeChoice, layout.modeChoice }, std::pair { cycleHoldChoice, layout.holdChoice },
           std::pair { triggerModeChoice, layout.triggerModeChoice }, std::pair { motionSyncChoice, layout.motionSyncChoice } })
    {
        choiceControls[static_cast<size_t> (choice)]->label.setBounds (bounds.label);
        choiceControls[static_cast<size_t> (choice)]->comboBox.setBounds (bounds.control);
    }

    inputMeter.setBounds (layout.inputMeter);
    outputMeter.setBounds (layout.outputMeter);
}

//==============================================================================
void OrvennaAudioProcessorEditor::createControls()
{
    for (const auto& spec : transientCoreKnobs)
        addKnob (spec.label, parameterIdOf (spec.parameter));

    // The engine display is the visible engine selector; this box only keeps the parameter bound.
    auto& engine =
        addChoice ("Engine", parameterIdOf (P::engine), { "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click" });
    engine.label.setVisible (false);
    engine.comboBox.setVisible (false);

    // The engine choice above went into choiceControls, so these four knobs still take positions 5
    // to 8.
    for (const auto& spec : resynthesisKnobs)
        addKnob (spec.label, parameterIdOf (spec.parameter));

    auto& cycle = addToggle ("Cycle", parameterIdOf (P::cycleEnabled));
    auto& mode = addChoice ("Mode", parameterIdOf (P::cycleMode), { "Seq", "Rnd", "Ping" });
    auto& hold = addChoice ("Hold", parameterIdOf (P::cycleHold), { "1", "2", "4", "8" });
    // These replace the default tooltips that addChoice and addToggle set. The labelled-choice
    // loop below then gives the Mode and Hold boxes, but not their labels, longer texts.
    cycle.button.setTooltip ("Enable resynthesis engine cycling.");
    mode.label.setTooltip ("Choose how engine cycling advances.");
    hold.label.setTooltip ("Choose how long each cycled engine is held.");

    for (const auto& spec : masterOutputKnobs)
        addKnob (spec.label, parameterIdOf (spec.parameter));

    // The envelope sliders have no value box: their value shows in a pop-up while dragged or hovered.
    for (const auto index : envelopeSliders)
    {
        // addKnob built these as rotary knobs; they are restyled here after creation.
        auto& slider = knobControls[static_cast<size_t> (index)]->slider;
        makeVerticalSlider (slider);
        // The value pop-up shows on drag and on hover, and is parented to the screen so it scales
        // with the zoom.
        slider.setPopupDisplayEnabled (true, true, &screen);
    }

    // Added after Mode and Hold, so these become choices 3 and 4, matching triggerModeChoice and
    // motionSyncChoice.
    addChoice ("Trigger", parameterIdOf (P::triggerMode), { "Every Sample", "Once Per Hit" });
    addChoice ("Motion Sync", parameterIdOf (P::motionSync), { "Free", "Song" });
    for (const auto& spec : labelledChoices)
    {
        auto& choice = *choiceControls[static_cast<size_t> (spec.index)];
        choice.comboBox.setTooltip (spec.tooltip);
        if (spec.index == triggerModeChoice || spec.index == motionSyncChoice)
            choice.label.setTooltip (spec.tooltip);
    }

    auto& sensitivity = addKnob (triggerSensitivitySlider.label, parameterIdOf (triggerSensitivitySlider.parameter));
    // The horizontal style and linear colours replace addKnob's rotary setup. The label is
    // left-justified because it sits beside the slider, not under it.
    makeHorizontalSliderWithValueBox (sensitivity.slider);
    sensitivity.label.setJustificationType (juce::Justification::centredLeft);

    for (const auto& spec : motionLaneSpecs)
        addMotionLane (spec.label, ostrevane::orvenna::parameters::motionLanes[static_cast<size_t> (spec.lane)].id);

    // The two synth lanes get the compact style, matching the shorter slots the layout gives them.
    motionLanes[editor::synthLevelLane]->setCompact (true);
    motionLanes[editor::synthDecayLane]->setCompact (true);
    for (auto& lane : motionLanes)
        lane->showDepthValueIn (screen);
}

void OrvennaAudioProcessorEditor::createDisplays()
{
    screen.addAndMakeVisible (engineCycler);
    engineCycler.setTooltip ("Choose the resynthesis engine triggered by detected transients. "
                             "Glowing nodes show active cycling.");
    screen.addAndMakeVisible (inputMeter);
    inputMeter.setTooltip ("Input level meter with transient activity overlay.");
    screen.addAndMakeVisible (outputMeter);
    outputMeter.setTooltip ("Output level meter with gain-change overlay.");
    screen.addAndMakeVisible (triggerLamp);
    triggerLamp.setTooltip ("Lights when the synthesized layer is triggered.");
}

KnobControl& OrvennaAudioProcessorEditor::addKnob (const juce::String& label, const juce::String& parameterId)
{
    auto knob = std::make_unique<KnobControl>();

    editor::styleLabel (knob->label, controlLabelHeight, palette::amber, juce::Justification::centred);
    knob->label.setText (label, juce::dontSendNotification);

    knob->slider.setLookAndFeel (&phosphorLookAndFeel);
    knob->slider.setColour (juce::Slider::rotarySliderFillColourId, palette::accent);
    applySliderFormatting (knob->slider, parameterId);
    setKnobTooltip (*knob, label, parameterId);

    // The attachment is made after styling and the tooltip, once the slider is fully set up.
    bindKnob (*knob, parameterId);

    screen.addAndMakeVisible (knob->label);
    screen.addAndMakeVisible (knob->slider);
    knobControls.push_back (std::move (knob));
    // knobControls holds unique_ptrs, so this reference stays valid when later push_backs
    // reallocate the vector; the same holds for the other add functions.
    return *knobControls.back();
}

ChoiceControl& OrvennaAudioProcessorEditor::addChoice (const juce::String& label, const juce::String& parameterId,
                                                       const juce::StringArray& items)
{
    auto choice = std::make_unique<ChoiceControl>();

    editor::styleLabel (choice->label, controlLabelHeight, palette::amber, juce::Justification::centredLeft);
    choice->label.setText (label, juce::dontSendNotification);

    // Item IDs start at 1 because JUCE's ComboBox treats 0 as no item; an empty string is skipped
    // but still uses up its ID.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            choice->comboBox.addItem (items[i], i + 1);

    editor::styleComboBox (choice->comboBox);
    // A generic text such as "Adjust Hold.", which createControls overwrites where a fuller one
    // exists.
    choice->label.setTooltip ("Adjust " + label + ".");
    choice->comboBox.setTooltip ("Adjust " + label + ".");
    // The attachment is made after the items are added, so the parameter's current choice already
    // has an item to show.
    choice->attachment = std::make_unique<Tree::ComboBoxAttachment> (processorRef.parameterTree, parameterId, choice->comboBox);

    screen.addAndMakeVisible (choice->label);
    screen.addAndMakeVisible (choice->comboBox);
    choiceControls.push_back (std::move (choice));
    return *choiceControls.back();
}

ToggleControl& OrvennaAudioProcessorEditor::addToggle (const juce::String& label, const juce::String& parameterId)
{
    auto toggle = std::make_unique<ToggleControl>();

    toggle->button.setButtonText (label);
    toggle->button.setLookAndFeel (&phosphorLookAndFeel);
    toggle->button.setColour (juce::ToggleButton::textColourId, palette::textBright);
    toggle->button.setColour (juce::ToggleButton::tickColourId, palette::accent);
    toggle->button.setColour (juce::ToggleButton::tickDisabledColourId, palette::textDim);
    toggle->button.setTooltip ("Toggle " + label + ".");
    toggle->attachment = std::make_unique<Tree::ButtonAttachment> (processorRef.parameterTree, parameterId, toggle->button);

    screen.addAndMakeVisible (toggle->button);
    toggleControls.push_back (std::move (toggle));
    return *toggleControls.back();
}

ui::MotionLaneComponent& OrvennaAudioProcessorEditor::addMotionLane (const juce::String& label, const juce::String& idBase)
{
    motionLanes.push_back (std::make_unique<ui::MotionLaneComponent> (processorRef.parameterTree, label, idBase));
    screen.addAndMakeVisible (*motionLanes.back());
    return *motionLanes.back();
}

//==============================================================================
void OrvennaAudioProcessorEditor::refreshEngineControls()
{
    const auto index = engineIndexOf (processorRef.parameterTree);
    // This runs on every timer tick, so the unchanged case has to cost nothing.
    if (index == lastEngineIndex)
        return;

    lastEngineIndex = index;
    const auto slots = editor::getEngineParameterSlots (index);

    // The primary knob and lane A always follow the engine's primary parameter.
    rebindKnob (*knobControls[editor::enginePrimaryKnob], slots.primaryLabel, slots.primaryId);
    motionLanes[editor::enginePrimaryLane]->setLabelText (slots.primaryLabel);

    // A single-parameter engine has an empty secondary ID. The second knob, its label and lane B
    // are then hidden, and the knob keeps its earlier binding until an engine with two parameters
    // is chosen.
    const auto hasSecond = slots.secondaryId.isNotEmpty();
    auto& secondKnob = *knobControls[editor::engineSecondaryKnob];
    auto& secondLane = *motionLanes[editor::engineSecondaryLane];
    secondKnob.label.setVisible (hasSecond);
    secondKnob.slider.setVisible (hasSecond);
    secondLane.setVisible (hasSecond);

    if (hasSecond)
    {
        rebindKnob (secondKnob, slots.secondaryLabel, slots.secondaryId);
        secondLane.setLabelText (slots.secondaryLabel);
    }

    resized();
}

void OrvennaAudioProcessorEditor::rebindKnob (KnobControl& knob, const juce::String& label, const juce::String& parameterId)
{
    // With the same parameter, only the label and tooltip are refreshed and the existing
    // attachment is kept.
    if (knob.parameterId == parameterId)
    {
        knob.label.setText (label, juce::dontSendNotification);
        setKnobTooltip (knob, label, parameterId);
        return;
    }

    // Dropping the old attachment first means the slider is never driven by two attachments while
    // the new one is built.
    knob.attachment.reset();
    knob.label.setText (label, juce::dontSendNotification);
    setKnobTooltip (knob, label, parameterId);
    applySliderFormatting (knob.slider, parameterId);
    bindKnob (knob, parameterId);
}

void OrvennaAudioProcessorEditor::bindKnob (KnobControl& knob, const juce::String& parameterId)
{
    knob.parameterId = parameterId;
    knob.attachment = std::make_unique<Tree::SliderAttachment> (processorRef.parameterTree, parameterId, knob.slider);
    // getParameter's result is dereferenced, so parameterId must name a parameter in the tree.
    editor::refuseNonValueText (knob.slider, *processorRef.parameterTree.getParameter (parameterId));
}

void OrvennaAudioProcessorEditor::setKnobTooltip (KnobControl& knob, const juce::String& label, const juce::String& parameterId)
{
    const auto tip = editor::tooltipForParameter (parameterId, label);
    knob.label.setTooltip (tip);
    knob.slider.setTooltip (tip);
}

OrvennaAudioProcessorEditor::ShownTempo OrvennaAudioProcessorEditor::currentTempo() const
{
    const auto hostTempo = processorRef.hostTempoAvailable.load();
    return { editor::tempoBadgeText (hostTempo, processorRef.hostBpm.load()), hostTempo };
}

void OrvennaAudioProcessorEditor::refreshTriggerLamp()
{
    const auto count = processorRef.triggerCount.load();
    // Any change in the count since the last tick counts as one trigger, however many happened in
    // between.
    triggerLamp.setLevel (ui::nextTriggerLampLevel (triggerLamp.getLevel(), count != lastTriggerCount));
    lastTriggerCount = count;
}

void OrvennaAudioProcessorEditor::timerCallback()
{
    // Nothing in this editor listens to the engine parameter, so polling here catches an engine
    // change from any source.
    refreshEngineControls();
    refreshTriggerLamp();
    presetBar.refreshComparisonSlots();
    // Saves a zoom changed by a menu pick or a corner drag within one timer interval of the
    // change.
    rememberZoomIfChanged();

    // The badge is all that changes in the footer strip; a steady tempo costs no repaint.
    if (! (currentTempo() == paintedTempo))
        screen.repaint (editor::footerRepaintArea (screen.getLocalBounds()));
}

// The processor's editor is made here, above the processor's own layer, which knows no window.
juce::AudioProcessorEditor* OrvennaAudioProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new OrvennaAudioProcessorEditor (*this);
}
