/*
 * Lets any thread have a callback run on the host's own loop. A wake adds to an event counter, the
 * loop finds the descriptor ready, and the callback given at construction runs; a 50 ms timer
 * reaches the same callback unasked. Joining, leaving, serving and detaching share one lock, while
 * waking takes none. The owner must detach before what the callback uses goes, since other
 * references can keep this object alive longer.
 */
#include "processor/HostRunLoopClient.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace tharnly
{
    namespace
    {
        /** How often the host's loop looks for something to serve where the descriptor is not watched. */
        constexpr Steinberg::Linux::TimerInterval runLoopTimerMs = 50;
    } // namespace

    HostRunLoopClient::HostRunLoopClient (std::function<void()> serveHostToUse)
        : serveHost (std::move (serveHostToUse))
        , wakeDescriptor (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }

    HostRunLoopClient::~HostRunLoopClient()
    {
        if (wakeDescriptor >= 0)
            close (wakeDescriptor);
    }

    Steinberg::tresult PLUGIN_API HostRunLoopClient::queryInterface (const Steinberg::TUID queried, void** object)
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        // Both bases derive from FUnknown, so the timer side always answers for it: one object,
        // one identity pointer.
        if (iidEqual (queried, Steinberg::Linux::ITimerHandler_iid) || iidEqual (queried, Steinberg::FUnknown_iid))
            return handOut (static_cast<Steinberg::Linux::ITimerHandler*> (this), object);
        if (iidEqual (queried, Steinberg::Linux::IEventHandler_iid))
            return handOut (static_cast<Steinberg::Linux::IEventHandler*> (this), object);
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    template <typename Interface>
    Steinberg::tresult HostRunLoopClient::handOut (Interface* interface, void** object)
    {
        addRef();
        *object = interface;
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API HostRunLoopClient::addRef()
    {
        return (Steinberg::uint32) ++references;
    }

    Steinberg::uint32 PLUGIN_API HostRunLoopClient::release()
    {
        const auto left = --references;
        // With two holders the count goes 2, 1, 0 and the last release deletes. The result comes
        // from the local copy because the member is gone by then.
        if (left == 0)
            delete this;
        return (Steinberg::uint32) left;
    }

    void PLUGIN_API HostRunLoopClient::onTimer()
    {
        serve();
    }

    void PLUGIN_API HostRunLoopClient::onFDIsSet (Steinberg::Linux::FileDescriptor)
    {
        // Nothing to read (EAGAIN) is a turn of a host that watches the descriptor for writing too.
        eventfd_t wakes = 0;
        // The read resets the counter, so three earlier wakes cost one serve. Reading first keeps
        // a wake that lands during the serve: it makes the descriptor ready again.
        eventfd_read (wakeDescriptor, &wakes);
        serve();
    }

    bool HostRunLoopClient::joinRunLoop (Steinberg::Linux::IRunLoop* loop)
    {
        const juce::ScopedLock scope (lock);
        if (runLoop == nullptr && serveHost != nullptr && loop->registerTimer (this, runLoopTimerMs) == Steinberg::kResultOk)
        {
            runLoop = loop;
            // The timer alone counts as joined; a refused descriptor only makes wakes slower.
            watchesDescriptor = wakeDescriptor >= 0 && loop->registerEventHandler (this, wakeDescriptor) == Steinberg::kResultTrue;
            return true;
        }
        // Already on a loop, detached, or refused a timer: the reference is given up, and only the
        // first case returns true.
        loop->release();
        return runLoop != nullptr;
    }

    void HostRunLoopClient::leaveRunLoop()
    {
        const juce::ScopedLock scope (lock);
        if (runLoop == nullptr)
            return;
        if (watchesDescriptor)
            runLoop->unregisterEventHandler (this);
        runLoop->unregisterTimer (this);
        // Released last, as the unregistering calls still need the loop.
        runLoop->release();
        runLoop = nullptr;
        watchesDescriptor = false;
    }

    bool HostRunLoopClient::isOnRunLoop() const
    {
        const juce::ScopedLock scope (lock);
        return runLoop != nullptr;
    }

    void HostRunLoopClient::wake() const noexcept
    {
        if (wakeDescriptor >= 0)
            eventfd_write (wakeDescriptor, 1);
    }

    void HostRunLoopClient::detach()
    {
        const juce::ScopedLock scope (lock);
        // Takes the lock a second time, which juce::CriticalSection allows on the same thread.
        leaveRunLoop();
        serveHost = nullptr;
    }

    void HostRunLoopClient::serve()
    {
        const juce::ScopedLock scope (lock);
        if (serveHost != nullptr)
            serveHost();
    }
} // namespace tharnly
