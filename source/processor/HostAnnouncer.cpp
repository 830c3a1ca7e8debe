/*
 * Runs a thread that sleeps until wake() is called, then polls isDue and calls announce from this
 * thread once it returns true.
 */
#include "processor/HostAnnouncer.h"

namespace tharnly
{
    namespace
    {
        /** How often the announcer looks while something waits: often for this long, then seldom. */
        constexpr int firstPollMs = 1, laterPollMs = 50, frequentPollingMs = 200;
    } // namespace

    HostAnnouncer::HostAnnouncer (Work workToDo)
        : juce::Thread ("Tharnly host announcer")
        , work (std::move (workToDo))
    {
        startThread();
    }

    HostAnnouncer::~HostAnnouncer()
    {
        signalThreadShouldExit();
        notify();
        // Waits without a time limit, so no callback still runs when work is destroyed.
        stopThread (-1);
    }

    void HostAnnouncer::wake()
    {
        notify();
    }

    void HostAnnouncer::run()
    {
        int polledMs = 0;
        while (! threadShouldExit())
        {
            if (! work.isWaiting())
            {
                polledMs = 0;
                // A wake() that comes just before this wait is not lost: the event stays
                // signalled.
                wait (-1);
            }
            else if (work.isDue())
            {
                work.announce();
            }
            else
            {
                // Waits of 1 ms until 200 are counted, then 50 ms each.
                const auto pollMs = polledMs < frequentPollingMs ? firstPollMs : laterPollMs;
                wait (pollMs);
                polledMs += pollMs;
            }
        }
    }
} // namespace tharnly
