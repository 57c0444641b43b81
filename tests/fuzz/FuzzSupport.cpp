#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace params = ostrevane::orvenna::parameters;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Set up for the whole run and never shut down: libFuzzer ends the process with exit(), and
    // the framework's shutdown would then run after static objects it uses are already gone.
    juce::initialiseJuce_GUI();
    return 0;
}

namespace fuzzsupport
{
void fail (const std::string& brokenInvariant)
{
    std::fprintf (stderr, "\nBroken invariant: %s\n", brokenInvariant.c_str());
    std::abort();
}

ParameterValues readAllValues (juce::AudioProcessorValueTreeState& tree)
{
    ParameterValues values;

    for (const auto& definition : params::getParameterDefinitions())
        if (const auto* raw = tree.getRawParameterValue (definition.id))
            values[definition.id] = raw->load();

    return values;
}

void requireValuesInRange (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& definition : params::getParameterDefinitions())
    {
        const auto* raw = tree.getRawParameterValue (definition.id);
        require (raw != nullptr, "parameter missing from the tree: " + definition.id);

        const auto value = raw->load();
        require (value >= definition.minValue && value <= definition.maxValue,
                 definition.id + " outside its range: " + std::to_string (value));

        if (definition.kind != params::ParameterKind::Float)
            require (value == std::round (value), definition.id + " not a whole index: " + std::to_string (value));
    }
}
} // namespace fuzzsupport
