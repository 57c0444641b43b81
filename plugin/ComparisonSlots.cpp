/*
 * Backs the A/B comparison. captureSettings and applySettings move every parameter's normalised
 * value between the tree and a SlotSettings, and ComparisonSlots swaps the live settings with the
 * stored other slot. toState and restoreFrom carry that slot in the instance's state as a SLOT
 * child holding PARAM entries keyed by parameter ID. IDs come from the definitions in table order,
 * so index i in a slot always names the same parameter.
 */
#include "plugin/ComparisonSlots.h"

#include "parameters/ParameterDefinitions.h"

#include <cmath>
#include <utility>

namespace ostrevane::orvenna::plugin
{
namespace
{
const juce::Identifier activeProperty { "active" };
const juce::Identifier presetNameProperty { "presetName" };
const juce::Identifier slotType { "SLOT" };
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

const juce::String& parameterIdAt (size_t index)
{
    // The array is built once, on first use, in the definitions' order, so the index must be below
    // numParameters.
    static const auto ids = []
    {
        std::array<juce::String, parameters::numParameters> all;
        const auto& definitions = parameters::getParameterDefinitions();
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = juce::String (definitions[i].id);
        return all;
    }();
    return ids[index];
}

juce::ValueTree slotToState (const SlotSettings& settings)
{
    juce::ValueTree slot (slotType);
    slot.setProperty (presetNameProperty, settings.presetName, nullptr);
    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        // Values not stored are left out, so reading the state back yields notStored for them
        // again.
        if (std::isnan (settings.values[i]))
            continue;

        juce::ValueTree parameter (parameterType);
        parameter.setProperty (idProperty, parameterIdAt (i), nullptr);
        parameter.setProperty (valueProperty, settings.values[i], nullptr);
        slot.appendChild (parameter, nullptr);
    }
    return slot;
}

SlotSettings slotFromState (const juce::ValueTree& slot)
{
    SlotSettings settings;
    settings.presetName = slot.getProperty (presetNameProperty).toString().trim();
    if (settings.presetName.isEmpty())
        settings.presetName = "Untitled";

    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        // A missing PARAM child gives an empty text, and so a value not stored; stored values are
        // clamped, so 1.7 reads back as 1.
        const auto text = slot.getChildWithProperty (idProperty, parameterIdAt (i)).getProperty (valueProperty).toString().trim();
        const auto value = text.getDoubleValue();
        settings.values[i] =
            text.isNotEmpty() && std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, static_cast<float> (value)) : notStored;
    }
    return settings;
}
} // namespace

const juce::Identifier ComparisonSlots::stateType { "COMPARE" };

SlotSettings captureSettings (juce::AudioProcessorValueTreeState& tree, const juce::String& presetName)
{
    SlotSettings settings;
    settings.presetName = presetName;
    for (size_t i = 0; i < settings.values.size(); ++i)
        if (const auto* parameter = tree.getParameter (parameterIdAt (i)))
            settings.values[i] = parameter->getValue();
    return settings;
}

void applySettings (juce::AudioProcessorValueTreeState& tree, const SlotSettings& settings)
{
    for (size_t i = 0; i < settings.values.size(); ++i)
        if (auto* parameter = tree.getParameter (parameterIdAt (i)))
            parameter->setValueNotifyingHost (std::isnan (settings.values[i]) ? parameter->getDefaultValue()
                                                                              : settings.values[i]);
}

SlotSettings ComparisonSlots::switchTo (const SlotSettings& live)
{
    // On the first switch the other slot is empty and the live settings come back unchanged, so
    // the parameters stay put while both slots now hold them.
    auto next = other.value_or (live);
    other = live;
    activeSlot = activeSlot == Slot::a ? Slot::b : Slot::a;
    return next;
}

void ComparisonSlots::copyActiveToOther (const SlotSettings& live)
{
    other = live;
}

void ComparisonSlots::reset()
{
    activeSlot = Slot::a;
    other.reset();
}

juce::ValueTree ComparisonSlots::toState() const
{
    juce::ValueTree state (stateType);
    state.setProperty (activeProperty, activeSlot == Slot::a ? "A" : "B", nullptr);
    if (other.has_value())
        state.appendChild (slotToState (*other), nullptr);
    return state;
}

void ComparisonSlots::restoreFrom (const juce::ValueTree& state)
{
    // Resetting first means every early return below leaves A active and B empty.
    reset();
    const auto letter = state.getProperty (activeProperty).toString();
    if (! state.hasType (stateType) || (letter != "A" && letter != "B"))
        return;

    activeSlot = letter == "A" ? Slot::a : Slot::b;
    if (const auto slot = state.getChildWithName (slotType); slot.isValid())
        other = slotFromState (slot);
}

} // namespace ostrevane::orvenna::plugin
