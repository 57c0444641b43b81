#include "editor/PluginEditor.h"

#include "editor/EditorLayout.h"
#include "editor/EditorPainting.h"
#include "plugin/PluginProcessor.h"
#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
namespace editor = ostrevane::orvenna::editor;
namespace palette = ostrevane::orvenna::ui::palette;
namespace plugin = ostrevane::orvenna::plugin;
namespace presets = ostrevane::orvenna::presets;
namespace ui = ostrevane::orvenna::ui;

using Tree = juce::AudioProcessorValueTreeState;

constexpr int tooltipDelayMs = 900;
constexpr float controlLabelHeight = 10.0f;

struct ControlSpec
{
    const char* label;
    const char* parameterId;
};

// Knobs in creation order; the engine knobs start on the Noise duration and the Impulse resonance
// and are re-targeted by the first engine refresh.
constexpr std::array<ControlSpec, 5> transientCoreKnobs { { { "Attack", "attack" },
                                                            { "Sustain", "sustain" },
                                                            { "Gain", "body_gain" },
                                                            { "Tilt", "body_tilt" },
                                                            { "Damp", "body_damp" } } };
constexpr std::array<ControlSpec, 4> resynthesisKnobs { { { "Level", "syn_level" },
                                                          { "Decay", "syn_decay" },
                                                          { "Duration", "syn_noise_dur" },
                                                          { "Res", "syn_imp_res" } } };
constexpr std::array<ControlSpec, 5> masterOutputKnobs { { { "Mix", "dry_wet" },
                                                           { "Gain", "output_gain" },
                                                           { "Sens", "env_sens" },
                                                           { "Atk", "env_attack" },
                                                           { "Rel", "env_release" } } };
constexpr std::array<editor::KnobIndex, 3> envelopeSliders { editor::envSensitivityKnob, editor::envAttackKnob,
                                                             editor::envReleaseKnob };

constexpr std::array<ControlSpec, editor::numLanes> motionLaneSpecs { { { "Atk", "mot_atk" },
                                                                         { "Sus", "mot_sus" },
                                                                         { "Gain", "mot_bgain" },
                                                                         { "Tilt", "mot_btilt" },
                                                                         { "Damp", "mot_bdamp" },
                                                                         { "Level", "mot_slevel" },
                                                                         { "Decay", "mot_sdecay" },
                                                                         { "A", "mot_spa" },
                                                                         { "B", "mot_spb" } } };

enum ChoiceIndex : int
{
    engineChoice,
    cycleModeChoice,
    cycleHoldChoice
};

constexpr std::array<const char*, editor::numSections> sectionTitles { "TRANSIENTCORE", "RESYNTHESIS", "MASTER OUTPUT" };
constexpr std::array<const char*, editor::numSubLabels> subLabelTexts { "REFINE", "OUTPUT", "ENV", "METER" };

/** Emphasis only: the value text and typed values come from the parameter, through the attachment
    made right after this. */
void applySliderFormatting (ui::PhosphorSlider& slider, const juce::String& parameterId)
{
    slider.setEmphasis (editor::emphasisForParameter (parameterId));
}

void makeVerticalSlider (ui::PhosphorSlider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::trackColourId, palette::accent.withAlpha (static_cast<juce::uint8> (0xc7)));
    slider.setColour (juce::Slider::backgroundColourId, palette::outline);
    slider.setColour (juce::Slider::thumbColourId, palette::textBright);
}

int engineIndexOf (Tree& tree)
{
    const auto* raw = tree.getRawParameterValue ("syn_engine");
    if (raw == nullptr)
        return 0;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (editor::numEngines - 1), std::lround (raw->load())));
}
} // namespace

OrvennaAudioProcessorEditor::OrvennaAudioProcessorEditor (OrvennaAudioProcessor& owner)
    : AudioProcessorEditor (owner),
      processorRef (owner),
      tooltipWindow (this, tooltipDelayMs),
      engineCycler (owner.parameterTree, [this] { return processorRef.cycleEngineIndex.load(); }),
      inputMeter ("IN", [this] { return plugin::readSparkline (processorRef.inputSparkline); }, palette::phosphorBright,
                  [this] { return processorRef.transientActivity.load(); }, palette::phosphor),
      outputMeter ("OUT", [this] { return plugin::readSparkline (processorRef.outputSparkline); }, palette::accentLight,
                   [this] { return std::abs (processorRef.gainChangeAmount.load()) * 0.7f; }, palette::accent)
{
    setLookAndFeel (&phosphorLookAndFeel);

    createPresetBar();
    createControls();
    createDisplays();
    refreshEngineControls();

    setSize (editor::editorWidth, editor::editorHeight);
    startTimer (refreshIntervalMs);
}

OrvennaAudioProcessorEditor::~OrvennaAudioProcessorEditor()
{
    stopTimer();
    loadButton.removeListener (this);
    saveButton.removeListener (this);
    presetBox.removeListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
void OrvennaAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto layout = editor::computeEditorLayout (bounds);

    editor::drawScreenBackground (g, bounds);
    editor::drawGlowText (g, layout.title.toFloat(), "Orvenna", juce::Justification::centredLeft,
                          ui::makeFont (27.0f), palette::textBright);

    g.setColour (palette::accentPressed);
    g.setFont (ui::makeFont (11.0f));
    g.drawFittedText ("Transient Motion Resynthesizer", layout.subtitle, juce::Justification::centredLeft, 1);

    for (size_t i = 0; i < sectionTitles.size(); ++i)
        editor::drawSectionPanel (g, layout.sections[i], sectionTitles[i]);

    for (size_t i = 0; i < subLabelTexts.size(); ++i)
        editor::drawSectionHeader (g, layout.subLabels[i], subLabelTexts[i]);

    const auto hostTempo = processorRef.hostTempoAvailable.load();
    editor::drawFooter (g, layout.footer, editor::tempoBadgeText (hostTempo, processorRef.hostBpm.load()), hostTempo);
}

void OrvennaAudioProcessorEditor::resized()
{
    const auto layout = editor::computeEditorLayout (getLocalBounds());

    statusLabel.setBounds (layout.statusLabel);
    presetBox.setBounds (layout.presetBox);
    loadButton.setBounds (layout.loadButton);
    saveButton.setBounds (layout.saveButton);

    for (size_t i = 0; i < knobControls.size(); ++i)
    {
        knobControls[i]->slider.setBounds (layout.knobs[i].control);
        knobControls[i]->label.setBounds (layout.knobs[i].label);
    }

    for (size_t i = 0; i < motionLanes.size(); ++i)
        motionLanes[i]->setBounds (layout.lanes[i]);

    engineCycler.setBounds (layout.engineCycler);
    toggleControls[0]->button.setBounds (layout.cycleToggle);

    for (const auto& [choice, bounds] : { std::pair { cycleModeChoice, layout.modeChoice },
                                          std::pair { cycleHoldChoice, layout.holdChoice } })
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
        addKnob (spec.label, spec.parameterId);

    // The engine display is the visible engine selector; this box only keeps the parameter bound.
    auto& engine = addChoice ("Engine", "syn_engine",
                              { "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click" });
    engine.label.setVisible (false);
    engine.comboBox.setVisible (false);

    for (const auto& spec : resynthesisKnobs)
        addKnob (spec.label, spec.parameterId);

    auto& cycle = addToggle ("Cycle", "eng_cycle_en");
    auto& mode = addChoice ("Mode", "eng_cycle_mode", { "Seq", "Rnd", "Ping" });
    auto& hold = addChoice ("Hold", "eng_cycle_hold", { "1", "2", "4", "8" });
    cycle.button.setTooltip ("Enable resynthesis engine cycling.");
    mode.label.setTooltip ("Choose how engine cycling advances.");
    mode.comboBox.setTooltip ("Cycle mode: sequential, random, or ping-pong through engines.");
    hold.label.setTooltip ("Choose how long each cycled engine is held.");
    hold.comboBox.setTooltip ("Number of transient triggers to hold each engine before advancing.");

    for (const auto& spec : masterOutputKnobs)
        addKnob (spec.label, spec.parameterId);

    for (const auto index : envelopeSliders)
        makeVerticalSlider (knobControls[static_cast<size_t> (index)]->slider);

    for (const auto& spec : motionLaneSpecs)
        addMotionLane (spec.label, spec.parameterId);

    motionLanes[editor::synthLevelLane]->setCompact (true);
    motionLanes[editor::synthDecayLane]->setCompact (true);
}

void OrvennaAudioProcessorEditor::createDisplays()
{
    addAndMakeVisible (engineCycler);
    engineCycler.setTooltip ("Choose the resynthesis engine triggered by detected transients. "
                             "Glowing nodes show active cycling.");
    addAndMakeVisible (inputMeter);
    inputMeter.setTooltip ("Input level meter with transient activity overlay.");
    addAndMakeVisible (outputMeter);
    outputMeter.setTooltip ("Output level meter with gain-change overlay.");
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

    knob->parameterId = parameterId;
    knob->attachment = std::make_unique<Tree::SliderAttachment> (processorRef.parameterTree, parameterId, knob->slider);

    addAndMakeVisible (knob->label);
    addAndMakeVisible (knob->slider);
    knobControls.push_back (std::move (knob));
    return *knobControls.back();
}

ChoiceControl& OrvennaAudioProcessorEditor::addChoice (const juce::String& label, const juce::String& parameterId,
                                                       const juce::StringArray& items)
{
    auto choice = std::make_unique<ChoiceControl>();

    editor::styleLabel (choice->label, controlLabelHeight, palette::amber, juce::Justification::centredLeft);
    choice->label.setText (label, juce::dontSendNotification);

    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            choice->comboBox.addItem (items[i], i + 1);

    editor::styleComboBox (choice->comboBox);
    choice->label.setTooltip ("Adjust " + label + ".");
    choice->comboBox.setTooltip ("Adjust " + label + ".");
    choice->attachment = std::make_unique<Tree::ComboBoxAttachment> (processorRef.parameterTree, parameterId,
                                                                     choice->comboBox);

    addAndMakeVisible (choice->label);
    addAndMakeVisible (choice->comboBox);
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
    toggle->attachment = std::make_unique<Tree::ButtonAttachment> (processorRef.parameterTree, parameterId,
                                                                   toggle->button);

    addAndMakeVisible (toggle->button);
    toggleControls.push_back (std::move (toggle));
    return *toggleControls.back();
}

ui::MotionLaneComponent& OrvennaAudioProcessorEditor::addMotionLane (const juce::String& label,
                                                                     const juce::String& idBase)
{
    motionLanes.push_back (std::make_unique<ui::MotionLaneComponent> (processorRef.parameterTree, label, idBase));
    addAndMakeVisible (*motionLanes.back());
    return *motionLanes.back();
}

//==============================================================================
void OrvennaAudioProcessorEditor::refreshEngineControls()
{
    const auto index = engineIndexOf (processorRef.parameterTree);
    if (index == lastEngineIndex)
        return;

    lastEngineIndex = index;
    const auto slots = editor::getEngineParameterSlots (index);

    rebindKnob (*knobControls[editor::enginePrimaryKnob], slots.primaryLabel, slots.primaryId);
    motionLanes[editor::enginePrimaryLane]->setLabelText (slots.primaryLabel);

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

void OrvennaAudioProcessorEditor::rebindKnob (KnobControl& knob, const juce::String& label,
                                              const juce::String& parameterId)
{
    if (knob.parameterId == parameterId)
    {
        knob.label.setText (label, juce::dontSendNotification);
        setKnobTooltip (knob, label, parameterId);
        return;
    }

    knob.attachment.reset();
    knob.parameterId = parameterId;
    knob.label.setText (label, juce::dontSendNotification);
    setKnobTooltip (knob, label, parameterId);
    applySliderFormatting (knob.slider, parameterId);
    knob.attachment = std::make_unique<Tree::SliderAttachment> (processorRef.parameterTree, parameterId, knob.slider);
}

void OrvennaAudioProcessorEditor::setKnobTooltip (KnobControl& knob, const juce::String& label,
                                                  const juce::String& parameterId)
{
    const auto tip = editor::tooltipForParameter (parameterId, label);
    knob.label.setTooltip (tip);
    knob.slider.setTooltip (tip);
}

void OrvennaAudioProcessorEditor::timerCallback()
{
    refreshEngineControls();
    repaint (editor::footerRepaintArea (getLocalBounds()));
}

//==============================================================================
void OrvennaAudioProcessorEditor::createPresetBar()
{
    editor::styleComboBox (presetBox);
    presetBox.setTooltip ("Load a factory or user preset into the current plugin state.");
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);
    refreshPresetList (processorRef.getCurrentPresetName());

    editor::styleTextButton (loadButton);
    editor::styleTextButton (saveButton);
    loadButton.setTooltip ("Load an Orvenna preset file.");
    saveButton.setTooltip ("Save the current Orvenna preset.");
    loadButton.addListener (this);
    saveButton.addListener (this);
    addAndMakeVisible (loadButton);
    addAndMakeVisible (saveButton);

    editor::styleLabel (statusLabel, 10.0f, palette::textDim, juce::Justification::centred);
    statusLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setTooltip ("Preset and plugin status messages.");
    addAndMakeVisible (statusLabel);
}

void OrvennaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
        loadPresetFile();
    else if (button == &saveButton)
        savePresetFile();
}

void OrvennaAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox && ! refreshingPresetList)
        loadPresetAtIndex (presetBox.getSelectedId() - 1);
}

void OrvennaAudioProcessorEditor::refreshPresetList (const juce::String& nameToSelect)
{
    const juce::ScopedValueSetter<bool> refreshing (refreshingPresetList, true);

    auto target = nameToSelect.trim();
    if (target.isEmpty())
        target = processorRef.getCurrentPresetName().trim();

    presetEntries = presets::listPresets (presets::getPresetDirectory());
    presetBox.clear (juce::dontSendNotification);

    const auto hasUserPresets = std::any_of (presetEntries.begin(), presetEntries.end(),
                                             [] (const presets::PresetEntry& entry) { return ! entry.isFactory; });
    if (hasUserPresets)
        presetBox.addSectionHeading ("User");

    for (size_t i = 0; i < presetEntries.size(); ++i)
    {
        const auto& entry = presetEntries[i];
        if (i > 0 && ! presetEntries[i - 1].isFactory && entry.isFactory)
        {
            presetBox.addSeparator();
            presetBox.addSectionHeading ("Factory");
        }
        else if (i == 0 && entry.isFactory)
        {
            presetBox.addSectionHeading ("Factory");
        }

        if (entry.name.isNotEmpty())
            presetBox.addItem (entry.name, static_cast<int> (i) + 1);
    }

    const auto byName = std::find_if (presetEntries.begin(), presetEntries.end(),
                                      [&target] (const presets::PresetEntry& entry)
                                      { return target.isNotEmpty() && entry.name == target; });
    const auto program = processorRef.getCurrentProgramIndex();
    const auto byProgram = std::find_if (presetEntries.begin(), presetEntries.end(),
                                         [program] (const presets::PresetEntry& entry)
                                         { return entry.isFactory && entry.factoryIndex == program; });
    const auto selected = byName != presetEntries.end() ? byName : byProgram;

    presetBox.setSelectedId (selected != presetEntries.end()
                                 ? static_cast<int> (std::distance (presetEntries.begin(), selected)) + 1
                                 : 0,
                             juce::dontSendNotification);
}

void OrvennaAudioProcessorEditor::loadPresetAtIndex (int index)
{
    if (index < 0 || index >= static_cast<int> (presetEntries.size()))
        return;

    const auto entry = presetEntries[static_cast<size_t> (index)];

    if (entry.isFactory)
    {
        // The pick is recorded and shown even if the program could not be applied; the engine
        // controls then follow whatever the parameters hold.
        processorRef.setCurrentProgram (entry.factoryIndex);
        presets::writeLastPresetRecord (entry.name);
        showStatus (entry.name);
        refreshEngineControls();
        return;
    }

    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, entry.file);
    if (result.success)
        presetLoaded (result.name.isNotEmpty() ? result.name : entry.name);
    else
        showStatus (result.errorMessage);
}

void OrvennaAudioProcessorEditor::loadPresetFile()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load preset", presets::getPresetDirectory(), "*.orvenna", true);

    // The chooser belongs to the editor and drops its callback when destroyed with it.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { loadChosenPresetFile (chooser.getResult()); });
}

void OrvennaAudioProcessorEditor::loadChosenPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, file);
    if (! result.success)
    {
        showStatus (result.errorMessage);
        return;
    }

    const auto name = result.name.isNotEmpty() ? result.name : file.getFileNameWithoutExtension();
    presetLoaded (name);
    refreshPresetList (name);
}

void OrvennaAudioProcessorEditor::presetLoaded (const juce::String& name)
{
    processorRef.setCurrentPresetName (name);
    presets::writeLastPresetRecord (name);
    showStatus ("Loaded " + name);
    refreshEngineControls();
}

void OrvennaAudioProcessorEditor::savePresetFile()
{
    auto name = processorRef.getCurrentPresetName().trim();
    if (name.isEmpty())
        name = "Untitled";

    saveDialog = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name for this preset.",
                                                      juce::MessageBoxIconType::NoIcon, this);
    saveDialog->setLookAndFeel (&phosphorLookAndFeel);
    saveDialog->setColour (juce::AlertWindow::backgroundColourId, palette::surface);
    saveDialog->setColour (juce::AlertWindow::textColourId, palette::textBright);
    saveDialog->setColour (juce::AlertWindow::outlineColourId, palette::outline);
    saveDialog->addTextEditor ("presetName", name, "Name:", false);
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback arrives after the dialog closes, possibly after the editor has gone.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safeThis = juce::Component::SafePointer<OrvennaAudioProcessorEditor> (this)] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->saveDialogFinished (result);
                                     }),
                                 false);
}

void OrvennaAudioProcessorEditor::saveDialogFinished (int result)
{
    if (saveDialog != nullptr && result == 1)
        savePresetWithName (saveDialog->getTextEditorContents ("presetName"));

    saveDialog.reset();
}

void OrvennaAudioProcessorEditor::savePresetWithName (const juce::String& text)
{
    auto name = text.trim();
    if (name.isEmpty())
        name = "Untitled";

    const auto result = presets::savePresetToDirectory (processorRef.parameterTree, name, presets::getPresetDirectory());
    if (! result.success)
    {
        showStatus (result.errorMessage);
        return;
    }

    processorRef.setCurrentPresetName (name);
    presets::writeLastPresetRecord (name);
    refreshPresetList (name);
    showStatus ("Saved " + result.file.getFileNameWithoutExtension());
}

void OrvennaAudioProcessorEditor::showStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

// The processor's editor is made here, above the processor's own layer, which knows no window.
juce::AudioProcessorEditor* OrvennaAudioProcessor::createEditor()
{
    return new OrvennaAudioProcessorEditor (*this);
}
