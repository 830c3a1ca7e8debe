#include "processor/ProgramAnnouncer.h"

namespace tharnly
{
    void ProgramAnnouncer::Writes::add (juce::AudioProcessorParameter& parameter) noexcept
    {
        if (count >= capacity)
            return;
        parameters[(size_t) count] = &parameter;
        values[(size_t) count] = parameter.getValue();
        ++count;
    }

    /** One program's writes on their way to the message thread. */
    struct ProgramAnnouncer::Announcement
    {
        Writes writes;
        std::uint32_t generation = 0;
        juce::WaitableEvent told { true };
    };

    /** What the owner and its posted messages share. Each announcement or cancellation starts a new
        generation, which ends any older announcement at its next parameter. The owner's destructor waits
        for `announcingLock`, so no parameter is touched after the processor has gone. */
    struct ProgramAnnouncer::Shared
    {
        std::atomic<std::uint32_t> generation { 0 };
        juce::CriticalSection announcingLock;
        bool ownerAlive = true;

        void tell (const Announcement& announcement)
        {
            const juce::ScopedLock lock (announcingLock);
            const auto& writes = announcement.writes;
            for (int i = 0; i < writes.count; ++i)
            {
                if (! ownerAlive || generation.load() != announcement.generation)
                    return;

                auto& parameter = *writes.parameters[(size_t) i];
                const auto value = writes.values[(size_t) i];
                if (parameter.getValue() != value)
                    continue;

                // The value stays as it is: only the listeners (the client among them) hear it again.
                parameter.beginChangeGesture();
                parameter.sendValueChangedMessageToListeners (value);
                parameter.endChangeGesture();
            }
        }
    };

    ProgramAnnouncer::ProgramAnnouncer()
        : shared (std::make_shared<Shared>())
    {
    }

    ProgramAnnouncer::~ProgramAnnouncer()
    {
        cancel();
        const juce::ScopedLock lock (shared->announcingLock);
        shared->ownerAlive = false;
    }

    void ProgramAnnouncer::announce (const Writes& writes, int longestWaitMs)
    {
        auto announcement = std::make_shared<Announcement>();
        announcement->writes = writes;
        announcement->generation = ++shared->generation;

        const auto posted = juce::MessageManager::callAsync ([sharedState = shared, announcement]
                                                             {
                                                                 sharedState->tell (*announcement);
                                                                 announcement->told.signal();
                                                             });
        if (posted)
            announcement->told.wait (longestWaitMs);
    }

    void ProgramAnnouncer::cancel()
    {
        ++shared->generation;
    }
} // namespace tharnly
