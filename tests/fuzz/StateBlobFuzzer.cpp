// Fuzzes the host state blob as a host hands it back from a project file (setStateInformation).
//
// Invariants: a blob is taken whole or not at all. A refused blob leaves the saved state exactly as
// it was. A taken one leaves every parameter in range, a preset name without white space at
// either end, a program index that follows the name, and a state that survives a save and a
// restore unchanged.

#include "FuzzSupport.h"

#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace presets = ostrevane::orvenna::presets;
using namespace fuzzsupport;

namespace
{
constexpr int startingProgram = 6;

juce::MemoryBlock savedState (OrvennaAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void requireConsistentBookkeeping (OrvennaAudioProcessor& processor)
{
    const auto name = processor.getCurrentPresetName();
    require (name.isNotEmpty() && name == name.trim(), "a preset name that is blank or untrimmed");

    const auto program = processor.getCurrentProgramIndex();
    require (program >= 0 && program < presets::getNumFactoryPresets(), "a program index out of range");

    const auto matchesProgram = processor.getProgramName (program) == name;
    const auto matchesAnyProgram = [&]
    {
        for (int index = 0; index < presets::getNumFactoryPresets(); ++index)
            if (processor.getProgramName (index) == name)
                return true;
        return false;
    }();
    require (matchesProgram || (program == 0 && ! matchesAnyProgram), "the program index does not follow the name");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run, like the framework (see FuzzSupport.cpp).
    static auto& processor = *new OrvennaAudioProcessor();

    processor.setCurrentProgram (startingProgram);
    const auto before = savedState (processor);

    processor.setStateInformation (data, static_cast<int> (size));
    const auto after = savedState (processor);

    if (after == before)
        return 0;

    requireValuesInRange (processor.parameterTree);
    requireConsistentBookkeeping (processor);

    processor.setStateInformation (after.getData(), static_cast<int> (after.getSize()));
    require (savedState (processor) == after, "a restored state does not survive a save and a restore");
    return 0;
}
