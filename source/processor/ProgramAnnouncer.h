#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tharnly
{
    /** Tells the host, from the plug-in's message thread, about the values a program wrote on another thread.

        JUCE 7.0.5's VST3 client turns a parameter write into a host edit only on its message thread. A
        write on any other thread reaches the host as an output change of the next audio block, which a
        host built on JUCE hands to the plug-in's controller but not to its own parameter values. On Linux
        that message thread is a thread of the client's own until a host view with a run loop attaches, so
        a program chosen from the host's thread changed the plug-in's values while the host went on
        showing (and writing back) the old ones.

        The processor still applies a program at once, wherever it is chosen; this then repeats each value
        as a complete gesture on the message thread, where the client reports it to the host as an edit.
        A parameter that has moved since its write is left out: whatever moved it told the host. */
    class ProgramAnnouncer
    {
    public:
        /** The writes of one program: each parameter with the value it held right after its write. */
        struct Writes
        {
            /** Room for every write of a program (it makes 29). */
            static constexpr int capacity = 32;

            std::array<juce::AudioProcessorParameter*, capacity> parameters {};
            std::array<float, capacity> values {};
            int count = 0;

            void add (juce::AudioProcessorParameter& parameter) noexcept;
        };

        ProgramAnnouncer();
        ~ProgramAnnouncer();

        /** Posts the writes to the message thread, where they take the place of any announcement not yet
            made, and waits up to `longestWaitMs` for them to be told. While the calling thread (the host's)
            waits it cannot edit a parameter the message thread is telling the host about, which the client
            would let race. A host that needs its own thread to take the edits only delays the announcement. */
        void announce (const Writes& writes, int longestWaitMs);

        /** Drops a pending announcement and stops one under way: its values are out of date (a state was
            loaded, or a program was applied on the message thread, where the host heard of it directly). */
        void cancel();

    private:
        struct Shared;
        struct Announcement;
        // Shared with the posted messages, which may run after the processor has gone.
        std::shared_ptr<Shared> shared;

        JUCE_DECLARE_NON_COPYABLE (ProgramAnnouncer)
    };
} // namespace tharnly
