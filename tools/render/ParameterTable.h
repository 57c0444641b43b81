#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::render
{

/** The Markdown table of every parameter, in host order, made from the parameter definitions:
    ID, name, range, default and unit. The README carries exactly this text. */
juce::String makeParameterTableMarkdown();

} // namespace ostrevane::orvenna::render
