#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace orvenna::testing
{

/** Runs the message loop for a while: timers, asynchronous calls and window events are delivered
    as a host's loop would deliver them. */
inline void pumpMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessagesFor (1);
    }
    return true;
}

} // namespace orvenna::testing
