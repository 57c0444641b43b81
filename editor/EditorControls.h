#pragma once

#include "parameters/ParameterTable.h"
#include "ui/PhosphorSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One record per parameter control: the widget, its label and its binding. The attachment is the
    last field, so it is destroyed before the control it drives. */
struct KnobControl
{
    juce::Label label;
    ostrevane::orvenna::ui::PhosphorSlider slider;
    juce::String parameterId; // the ID the slider is bound to; empty until bound
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

struct ChoiceControl
{
    juce::Label label;
    juce::ComboBox comboBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
};

struct ToggleControl
{
    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

namespace ostrevane::orvenna::editor
{

/** The two parameters of a resynthesis engine that the engine knobs and lanes A and B stand for.
    The secondary ID and label are empty for an engine with a single parameter. */
struct EngineParameterSlots
{
    juce::String primaryLabel;
    juce::String primaryId;
    juce::String secondaryLabel;
    juce::String secondaryId;
};

inline constexpr int numEngines = 7;

/** The parameter's ID as the parameter tree knows it. */
juce::String parameterIdOf (parameters::ParameterIndex parameter);

/** The row of the engine index, clamped to the seven engines. */
EngineParameterSlots getEngineParameterSlots (int engineIndex);

/** The tooltip of a knob or slider: a sentence per parameter, "Adjust <label>." for any other. */
juce::String tooltipForParameter (const juce::String& parameterId, const juce::String& label);

void styleLabel (juce::Label& label, float fontHeight, juce::Colour colour, juce::Justification justification);
void styleComboBox (juce::ComboBox& box);
void styleTextButton (juce::TextButton& button);

/** The main controls (attack, sustain, mix, output gain) get the larger knob. */
ui::PhosphorSlider::Emphasis emphasisForParameter (const juce::String& parameterId);

} // namespace ostrevane::orvenna::editor
