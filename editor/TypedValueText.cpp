/*
 * Lets a slider's value box ignore typed text that names no value of its parameter, and keep its
 * current value instead.
 */
#include "editor/TypedValueText.h"

#include <algorithm>

namespace ostrevane::orvenna::editor
{
namespace
{
bool startsWithNumber (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
        rest = rest.substring (1);
    if (rest.startsWithChar ('.'))
        rest = rest.substring (1);
    // A lone sign or dot leaves the string empty, and its first character is then not a digit, so
    // "-" and "." are refused while ".5" and "-3 dB" pass.
    return juce::CharacterFunctions::isDigit (rest[0]);
}
} // namespace

bool isValueText (const juce::String& text, const juce::RangedAudioParameter& parameter)
{
    if (startsWithNumber (text))
        return true;

    const auto trimmed = text.trim();
    const auto valueTexts = parameter.getAllValueStrings();
    return std::any_of (valueTexts.begin(), valueTexts.end(),
                        [&trimmed] (const juce::String& valueText) { return valueText.equalsIgnoreCase (trimmed); });
}

void refuseNonValueText (juce::Slider& slider, const juce::RangedAudioParameter& parameter)
{
    // Wraps the text conversion the slider already had. Text that is refused, or a slider with no
    // conversion, returns the current value, so the value does not change.
    slider.valueFromTextFunction = [&slider, &parameter, parse = slider.valueFromTextFunction] (const juce::String& text)
    { return isValueText (text, parameter) && parse != nullptr ? parse (text) : slider.getValue(); };
}

} // namespace ostrevane::orvenna::editor
