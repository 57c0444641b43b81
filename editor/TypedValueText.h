#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrevane::orvenna::editor
{

/** Whether text typed into a value box stands for a value of the parameter: it starts with a
    number (units may follow, as in "12 dB"), or it is one of the parameter's own value texts
    (a choice's label), compared without regard to case. */
bool isValueText (const juce::String& text, const juce::RangedAudioParameter& parameter);

/** Makes the slider's value box keep its value when the typed text is not a value of the
    parameter; values out of range still clamp. Call it after each attachment to the parameter,
    which installs the parameter's own text conversion on the slider. */
void refuseNonValueText (juce::Slider& slider, const juce::RangedAudioParameter& parameter);

} // namespace ostrevane::orvenna::editor
