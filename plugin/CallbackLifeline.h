#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ostrevane::orvenna::plugin
{
/** Lets work posted to the message thread touch its owner only while the owner lives. The owner
    holds it by shared pointer and so does every callback it posts; the owner retires it first thing
    in its destructor, which waits for a callback that is running, and no callback runs its work
    afterwards. A host may destroy an instance on any thread while the message thread is about to
    run, or is running, something the instance posted. */
class CallbackLifeline
{
public:
    /** Runs the work, on the calling thread, unless the owner has retired the lifeline. */
    template <typename Work>
    void runIfAlive (Work&& work)
    {
        const juce::ScopedLock lock (aliveLock);
        if (alive)
            work();
    }

    /** From the owner's destructor: returns once no callback runs, and none will. */
    void retire()
    {
        const juce::ScopedLock lock (aliveLock);
        alive = false;
    }

private:
    juce::CriticalSection aliveLock;
    bool alive = true;
};

} // namespace ostrevane::orvenna::plugin
