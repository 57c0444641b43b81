#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::render
{

/** The Markdown table of every parameter, in host order, made from the parameter definitions:
    ID, name, range, default and unit. The README carries exactly this text. */
juce::String makeParameterTableMarkdown();

/** The Markdown tables of a preset document's keys, made from the document's bindings: each
    top-level key beside its parameter ID with the range and unit the document stores it in, then
    the motion lanes' keys and the members of a lane. The README carries exactly this text. */
juce::String makePresetKeyTableMarkdown();

} // namespace ostrevane::orvenna::render
