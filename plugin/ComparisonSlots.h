#pragma once

#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <limits>
#include <optional>

namespace ostrevane::orvenna::plugin
{

/** Every parameter's host-visible (0 to 1) value in table order, and the preset name they go by.
    A value not stored (a state from before its parameter existed) is NaN and applies as the default. */
inline constexpr float notStored = std::numeric_limits<float>::quiet_NaN();

struct SlotSettings
{
    std::array<float, parameters::numParameters> values {};
    juce::String presetName;
};

/** Reads every parameter's host-visible value from the tree (0 for one the tree lacks). */
SlotSettings captureSettings (juce::AudioProcessorValueTreeState& tree, const juce::String& presetName);

/** Sets every parameter to the settings' value through the host notification, as a preset load does. */
void applySettings (juce::AudioProcessorValueTreeState& tree, const SlotSettings& settings);

/** The two settings slots A and B a user compares. The live parameters always belong to the active
    slot; the other slot keeps what it held when it was left, or nothing before it was first used.
    The slots live with the instance: they travel in its state as one extra child element, which a
    state without it (or an older version) does without. A value class: its owner serialises access. */
class ComparisonSlots
{
public:
    enum class Slot
    {
        a,
        b
    };

    Slot active() const { return activeSlot; }

    /** Leaves the live settings in the active slot and returns what the other slot holds (the live
        settings themselves when it was never filled), which becomes active: its caller applies them. */
    SlotSettings switchTo (const SlotSettings& live);

    /** The other slot takes a copy of the live settings; the active slot stays as it is. */
    void copyActiveToOther (const SlotSettings& live);

    /** Back to A active and B empty, as a new instance starts. */
    void reset();

    /** The slots as the state's child element: the active slot's letter, and the other slot's values
        when it holds any (the active slot's values are the state's own parameters). */
    juce::ValueTree toState() const;

    /** Takes the slots from a state's child element of toState's type; anything else (no such child,
        an unknown letter) resets them. Values are clamped to 0 to 1; a missing or unreadable one is
        not stored, and applies as its parameter's default. */
    void restoreFrom (const juce::ValueTree& state);

    static const juce::Identifier stateType;

private:
    Slot activeSlot = Slot::a;
    std::optional<SlotSettings> other;
};

} // namespace ostrevane::orvenna::plugin
