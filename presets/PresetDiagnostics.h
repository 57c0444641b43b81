#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::presets
{

/** Why a preset file cannot be read as a document, in words for the person who edited it: larger
    than the limit, not UTF-8, nested too deep, a number too long, not valid JSON near a line and
    column, empty, or a top level that is not an object. Empty when the file reads as a document
    (or does not exist, which loading reports itself). */
juce::String explainUnreadablePresetFile (const juce::File& file);

/** What reading a valid document passes over without a word: every key it does not know (naming
    the nearest known key when one is close) and every value that its parameter's range clamps. */
juce::StringArray findPresetWarnings (const juce::String& json);

/** The candidate closest to the text in edits (insertions, deletions, substitutions, swapped neighbours), when it is
    close enough to be a likely typing slip; empty otherwise. */
juce::String findNearestKey (const juce::String& text, const juce::StringArray& candidates);

} // namespace ostrevane::orvenna::presets
