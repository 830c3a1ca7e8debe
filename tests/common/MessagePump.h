#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace juce
{
    // JUCE's own message pump on Linux (what its plug-in message thread calls); true when it dispatched one.
    // Declared here: test builds leave out JUCE's modal loops, which would offer runDispatchLoopUntil.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tharnly::testing
{
    /** Runs the message loop (timers, window events, painting) for a while; call it on the message thread. */
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    /** Runs the message loop until the condition holds or a generous deadline passes (a loaded machine is slow
        to map windows and to deliver timers); true when it held. */
    template <typename Condition>
    bool pumpUntil (Condition&& condition, int longestMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) longestMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            pumpMessages (10);
        }
        return true;
    }
} // namespace tharnly::testing
