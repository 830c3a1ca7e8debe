#pragma once

#include "processor/Vst3Interfaces.h"

#include <atomic>
#include <functional>

namespace tharnly
{
    /**
        The plug-in's presence on the run loop a host offers (Linux::IRunLoop): the host calls it from its loop
        on its UI thread, where it serves the host link, whichever thread asked for it. It joins the loop on the
        UI thread and stays until it is told to leave (a host's loop may only be called there).

        A wake comes through an event descriptor of its own (an eventfd), which the host's loop serves at its next
        turn. It also keeps a timer: some hosts (Qtractor) serve descriptors only from their loop's timer, which
        runs only while some timer is registered, and wait in select() for a descriptor to be ready, up to the
        timer's interval, on their GUI thread: a ready descriptor keeps that wait from stalling their GUI.

        Reference counted as the host expects: it lives while the host or its owner holds it.
    */
    class HostRunLoopClient final : public Steinberg::Linux::ITimerHandler,
                                    public Steinberg::Linux::IEventHandler
    {
    public:
        /** serveHost is called from the host's loop, under this object's lock, until detach. */
        explicit HostRunLoopClient (std::function<void()> serveHost);
        ~HostRunLoopClient();

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override;
        Steinberg::uint32 PLUGIN_API release() override;

        void PLUGIN_API onTimer() override;
        void PLUGIN_API onFDIsSet (Steinberg::Linux::FileDescriptor) override;

        /** On the host's UI thread: takes the reference to the loop, or releases it when this is on a loop
            already; true when this is on a loop now. */
        bool joinRunLoop (Steinberg::Linux::IRunLoop* loop);

        /** On the host's UI thread: leaves the loop it is on, if any. */
        void leaveRunLoop();

        bool isOnRunLoop() const;

        /** From any thread: the host's loop serves at its next turn (a timer tick at the latest, where the
            descriptor is not watched). */
        void wake() const noexcept;

        /** The owner is going: this leaves the loop and never serves again. */
        void detach();

    private:
        template <typename Interface>
        Steinberg::tresult handOut (Interface* interface, void** object);

        void serve();

        std::atomic<int> references { 1 };
        juce::CriticalSection lock; // also held while this serves, so that detach waits for it
        std::function<void()> serveHost;
        const int wakeDescriptor;
        Steinberg::Linux::IRunLoop* runLoop = nullptr; // holds one reference while registered
        bool watchesDescriptor = false;

        JUCE_DECLARE_NON_COPYABLE (HostRunLoopClient)
    };
} // namespace tharnly
