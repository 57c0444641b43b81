#pragma once

#include "parameters/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

/** Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput; the JUCE set-up that
    the processor needs (message manager, timers) is made once in LLVMFuzzerInitialize. */
namespace fuzzsupport
{
/** Ends the run with a message; libFuzzer reports the crash and keeps the input that caused it. */
[[noreturn]] void fail (const std::string& brokenInvariant);

inline void require (bool holds, const std::string& brokenInvariant)
{
    if (! holds)
        fail (brokenInvariant);
}

using ParameterValues = std::map<std::string, float>;

/** Every parameter of the table with its present value in its own units. */
ParameterValues readAllValues (juce::AudioProcessorValueTreeState& tree);

/** Fails unless every parameter lies within its range, and a choice or switch on a whole index. */
void requireValuesInRange (juce::AudioProcessorValueTreeState& tree);
} // namespace fuzzsupport
