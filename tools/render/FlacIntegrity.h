#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::render
{

/** True when the FLAC file decodes to the very samples its encoder signed (the MD5 signature in
    its stream header): false when it was cut short or damaged. JUCE's FLAC reader fills a cut file
    up with silence instead of saying so. Read through JUCE's own FLAC format only, whichever copy
    of libFLAC that JUCE was built with. A file whose encoder left the signature out cannot be
    checked and counts as complete. */
bool flacStreamIsComplete (const juce::File& file);

} // namespace ostrevane::orvenna::render
