/*
 * Keeps the host's view of parameter values in step with what the tree applied after a program
 * change or a state restore. valuesApplied sets each parameter whose value differs from the tree's
 * raw value, queues its index and posts one announcement to the message thread, which then
 * notifies the host once for each corrected parameter. If programApplied ran off the message
 * thread and no block has started since, rememberAppliedValues snapshots every value under
 * pendingLock. A polling callback then sets those values again through the host once blocksStarted
 * reaches repeatFromBlock. Posted callbacks run their work only while the lifeline is alive, and
 * the destructor retires it.
 */
#include "plugin/HostValueSync.h"

#include <algorithm>
#include <optional>

namespace ostrevane::orvenna::plugin
{
namespace
{
/** The value the tree applied for a parameter, normalised; nothing for a parameter outside the tree. */
std::optional<float> appliedValueOf (juce::AudioProcessorValueTreeState& tree, juce::AudioProcessorParameter* parameter)
{
    // Only ranged parameters the tree knows by ID have a raw value; any other parameter gives
    // nothing and is left alone.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    const auto* raw = ranged != nullptr ? tree.getRawParameterValue (ranged->paramID) : nullptr;

    if (raw == nullptr)
        return std::nullopt;

    return ranged->convertTo0to1 (raw->load());
}

// Polls for the block that carries the wrapper's report; the work waits for the host's audio anyway.
constexpr int repeatPollMilliseconds = 10;
} // namespace

std::vector<int> applyTreeValuesForHost (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<int> changed;
    const auto& parameters = tree.processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        if (const auto applied = appliedValueOf (tree, parameter); applied && parameter->getValue() != *applied)
        {
            // setValue changes the value without telling the host; the host hears of it later,
            // from announceCorrectedValues.
            parameter->setValue (*applied);
            changed.push_back (index);
        }
    }

    return changed;
}

HostValueSync::HostValueSync (juce::AudioProcessorValueTreeState& treeToSync) : tree (treeToSync)
{
}

HostValueSync::~HostValueSync()
{
    lifeline->retire();
}

template <typename Work>
void HostValueSync::postToMessageThread (Work work)
{
    // The lambda holds its own shared pointer to the lifeline, so the lifeline outlives this
    // object and runIfAlive can refuse the work, which captures this.
    juce::MessageManager::callAsync ([lifeline = lifeline, work = std::move (work)] { lifeline->runIfAlive (work); });
}

template <typename Work>
void HostValueSync::postToMessageThreadAfter (int milliseconds, Work work)
{
    juce::Timer::callAfterDelay (milliseconds, [lifeline = lifeline, work = std::move (work)] { lifeline->runIfAlive (work); });
}

void HostValueSync::programApplied()
{
    // Only a call made off the message thread records the current block count, so
    // wrapperReportIsPending stays true until blocksStarted moves on.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        programReportBlock.store (blocksStarted.load (std::memory_order_acquire), std::memory_order_release);

    // A program picked while a restore waits to be repeated is now what the host must end up with.
    if (const juce::ScopedLock lock (pendingLock); repeatPending)
        rememberAppliedValues();

    valuesApplied();
}

void HostValueSync::stateRestored()
{
    if (wrapperReportIsPending())
    {
        const juce::ScopedLock lock (pendingLock);
        rememberAppliedValues();
    }

    valuesApplied();
}

void HostValueSync::valuesApplied()
{
    const auto corrected = applyTreeValuesForHost (tree);

    {
        const juce::ScopedLock lock (pendingLock);
        correctedToAnnounce.insert (correctedToAnnounce.end(), corrected.begin(), corrected.end());

        // At most one announcement is posted at a time: later calls only add indices, which the
        // posted one picks up.
        if (announcementPosted)
            return;

        announcementPosted = true;
    }

    postToMessageThread ([this] { announceCorrectedValues(); });
}

bool HostValueSync::wrapperReportIsPending() const noexcept
{
    // True while no block has started since the count that programApplied stored.
    return programReportBlock.load (std::memory_order_acquire) == blocksStarted.load (std::memory_order_acquire);
}

// Callers hold pendingLock. A parameter outside the tree keeps its own current value in the
// snapshot.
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

void HostValueSync::announceCorrectedValues()
{
    std::vector<int> indices;
    bool startPolling = false;

    {
        const juce::ScopedLock lock (pendingLock);
        indices.swap (correctedToAnnounce);
        announcementPosted = false;
        // Polling starts at most once for each pending repeat.
        startPolling = repeatPending && ! repeatPollPosted;
        repeatPollPosted = repeatPollPosted || startPolling;
    }

    // Restores in quick succession may have corrected the same parameter: the host hears it once.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());

    const auto& parameters = tree.processor.getParameters();
    for (const auto index : indices)
        parameters[index]->setValueNotifyingHost (parameters[index]->getValue());

    if (startPolling)
        postToMessageThreadAfter (repeatPollMilliseconds, [this] { repeatOnceReportHasGone(); });
}

void HostValueSync::repeatOnceReportHasGone()
{
    std::vector<float> values;

    {
        const juce::ScopedLock lock (pendingLock);
        // Not there yet: poll again later and keep the repeat pending.
        if (blocksStarted.load (std::memory_order_acquire) < repeatFromBlock)
        {
            postToMessageThreadAfter (repeatPollMilliseconds, [this] { repeatOnceReportHasGone(); });
            return;
        }

        values.swap (valuesToRepeat);
        repeatPending = false;
        repeatPollPosted = false;
    }

    const auto& parameters = tree.processor.getParameters();
    // The loop stops at the shorter of the parameter list and the snapshot.
    for (int index = 0; index < parameters.size() && static_cast<size_t> (index) < values.size(); ++index)
        parameters[index]->setValueNotifyingHost (values[static_cast<size_t> (index)]);
}

} // namespace ostrevane::orvenna::plugin
