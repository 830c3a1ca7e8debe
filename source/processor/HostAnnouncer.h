#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tharnly
{
    /**
        A thread of the plug-in's own that hands values to the host once they are due: JUCE's client keeps what
        a thread other than its message thread reports for the next block's output changes, instead of reporting
        edits. It sleeps while nothing waits; while something does, it looks often at first (blocks follow within
        milliseconds while the host processes), then seldom.
    */
    class HostAnnouncer final : private juce::Thread
    {
    public:
        struct Work
        {
            std::function<bool()> isWaiting; // values wait to be announced
            std::function<bool()> isDue;     // and may go now
            std::function<void()> announce;  // sends them and leaves nothing waiting
        };

        explicit HostAnnouncer (Work work);
        ~HostAnnouncer() override;

        /** Something new waits: look for its moment from now on. */
        void wake();

    private:
        void run() override;

        const Work work;

        JUCE_DECLARE_NON_COPYABLE (HostAnnouncer)
    };
} // namespace tharnly
