#pragma once

#include "plugin/CallbackLifeline.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostrevane::orvenna::plugin
{
/** Gives every parameter whose value as the host reads it (getValue) differs from the value the
    tree holds that value, without notifying anyone, and returns the indices of those it changed. A
    switch given 0.31 keeps 0.31 for the host while the tree rounds it to off; a restored "off" then
    changes nothing in the tree and would leave the host reading 0.31. */
std::vector<int> applyTreeValuesForHost (juce::AudioProcessorValueTreeState& tree);

/** Keeps what a host reads of the parameters equal to what a restored state or a picked program
    applied. The values a host reads are right when the state or program call returns; telling the
    host about the ones corrected there happens on the message thread after the call (a host may not
    take notifications from inside its state call); the audio thread only counts blocks.

    One host path needs more than that. A VST3 host that picks a program from another thread than
    JUCE's message thread (on Linux, every host thread until a window opens) has the program's values
    queued by JUCE's wrapper and reported to it with the next audio block. When that host restores a
    state before the block (Ardour picks the session's last program, then restores the saved state),
    the report arrives after the restore, carrying the program's values, and the host sends them back
    as its own. So a restore in that window is told to the host once more, from the message thread,
    once the next block and its report have gone by.

    Everything posted to the message thread goes through a lifeline, so the owner may be destroyed
    on any thread at any moment. */
class HostValueSync
{
public:
    explicit HostValueSync (juce::AudioProcessorValueTreeState& treeToSync);
    ~HostValueSync();

    /** At the start of every audio block, bypassed ones included; lock-free. */
    void blockStarted() noexcept { blocksStarted.fetch_add (1, std::memory_order_acq_rel); }

    /** After a program was applied, from any thread but the audio thread. */
    void programApplied();

    /** After a state was restored, from any thread but the audio thread. */
    void stateRestored();

private:
    template <typename Work>
    void postToMessageThread (Work work);
    template <typename Work>
    void postToMessageThreadAfter (int milliseconds, Work work);

    void valuesApplied();
    void announceCorrectedValues();
    void repeatOnceReportHasGone();

    bool wrapperReportIsPending() const noexcept;
    void rememberAppliedValues();

    juce::AudioProcessorValueTreeState& tree;
    const std::shared_ptr<CallbackLifeline> lifeline = std::make_shared<CallbackLifeline>();

    static_assert (std::atomic<std::int64_t>::is_always_lock_free, "the audio thread counts blocks without a lock");
    static constexpr std::int64_t noPendingReport = -1;
    std::atomic<std::int64_t> blocksStarted { 0 };
    std::atomic<std::int64_t> programReportBlock { noPendingReport };

    juce::CriticalSection pendingLock;
    std::vector<int> correctedToAnnounce;
    bool announcementPosted = false;
    std::vector<float> valuesToRepeat;
    std::int64_t repeatFromBlock = 0;
    bool repeatPending = false;
    bool repeatPollPosted = false;
};

} // namespace ostrevane::orvenna::plugin
