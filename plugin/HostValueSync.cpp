#include "plugin/HostValueSync.h"

#include <optional>

namespace ostrevane::orvenna::plugin
{
namespace
{
/** The value the tree applied for a parameter, normalised; nothing for a parameter outside the tree. */
std::optional<float> appliedValueOf (juce::AudioProcessorValueTreeState& tree, juce::AudioProcessorParameter* parameter)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    const auto* raw = ranged != nullptr ? tree.getRawParameterValue (ranged->paramID) : nullptr;

    if (raw == nullptr)
        return std::nullopt;

    return ranged->convertTo0to1 (raw->load());
}

// Polls for the block that carries the wrapper's report; the work waits for the host's audio anyway.
constexpr int repeatPollMilliseconds = 10;
} // namespace

void showAppliedValuesToHost (juce::AudioProcessorValueTreeState& tree)
{
    for (auto* parameter : tree.processor.getParameters())
        if (const auto applied = appliedValueOf (tree, parameter); applied && parameter->getValue() != *applied)
            parameter->setValueNotifyingHost (*applied);
}

HostValueSync::HostValueSync (juce::AudioProcessorValueTreeState& treeToSync) : tree (treeToSync)
{
}

HostValueSync::~HostValueSync()
{
    cancelPendingUpdate();
    stopTimer();
}

void HostValueSync::programApplied()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        programReportBlock.store (blocksStarted.load (std::memory_order_acquire), std::memory_order_release);

    // A program picked while a restore waits to be repeated is now what the host must end up with.
    if (const juce::ScopedLock lock (repeatLock); repeatPending)
        rememberAppliedValues();

    triggerAsyncUpdate();
}

void HostValueSync::stateRestored()
{
    if (wrapperReportIsPending())
    {
        const juce::ScopedLock lock (repeatLock);
        rememberAppliedValues();
    }

    triggerAsyncUpdate();
}

bool HostValueSync::wrapperReportIsPending() const noexcept
{
    return programReportBlock.load (std::memory_order_acquire) == blocksStarted.load (std::memory_order_acquire);
}

void HostValueSync::rememberAppliedValues()
{
    const auto& parameters = tree.processor.getParameters();
    valuesToRepeat.resize (static_cast<size_t> (parameters.size()));

    for (int index = 0; index < parameters.size(); ++index)
        valuesToRepeat[static_cast<size_t> (index)] =
            appliedValueOf (tree, parameters[index]).value_or (parameters[index]->getValue());

    // The block after this one has started once the wrapper's report went out with this one.
    repeatFromBlock = blocksStarted.load (std::memory_order_acquire) + 2;
    repeatPending = true;
}

void HostValueSync::handleAsyncUpdate()
{
    showAppliedValuesToHost (tree);

    const juce::ScopedLock lock (repeatLock);
    if (repeatPending && ! isTimerRunning())
        startTimer (repeatPollMilliseconds);
}

void HostValueSync::timerCallback()
{
    std::vector<float> values;

    {
        const juce::ScopedLock lock (repeatLock);
        if (blocksStarted.load (std::memory_order_acquire) < repeatFromBlock)
            return;

        values.swap (valuesToRepeat);
        repeatPending = false;
    }

    stopTimer();

    const auto& parameters = tree.processor.getParameters();
    for (int index = 0; index < parameters.size() && static_cast<size_t> (index) < values.size(); ++index)
        parameters[index]->setValueNotifyingHost (values[static_cast<size_t> (index)]);
}

} // namespace ostrevane::orvenna::plugin
