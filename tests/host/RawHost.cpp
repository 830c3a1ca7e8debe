#include "RawHost.h"

#include "Vst3Module.h"
#include "Vst3Probe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#if THARNLY_HOST_X11
 #include "PluginWindowClicks.h"
#endif

namespace tharnly::host::testing
{
    namespace
    {
        using Steinberg::kInvalidArgument;
        using Steinberg::kNoInterface;
        using Steinberg::kResultFalse;
        using Steinberg::kResultOk;
        using Steinberg::kResultTrue;
        using Steinberg::tresult;
        using Steinberg::TUID;
        namespace Vst = Steinberg::Vst;
        namespace Linux = Steinberg::Linux;
        using Clock = std::chrono::steady_clock;

        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512, numChannels = 2;
        constexpr double tempo = 120.0;

        /** A bound on every wait of the host's, so that a fault fails a test instead of hanging it. */
        constexpr std::chrono::milliseconds longestLockWait { 1000 };

        /** How long the host pumps its loop after withdrawing its handler, and again after terminating the
            controller: a plug-in that still calls it then is caught in the act. */
        constexpr int pumpAfterWithdrawalMs = 200;

        /** Lets a newly attached view map its window and run its first messages on the host's loop. */
        constexpr int viewSettleMs = 100;

        /** How long the host waits for the plug-in to announce a latency change; it normally takes milliseconds. */
        constexpr int longestAnnouncementWaitMs = 5000;

        /** How many parameters Qtractor's queue of a block's input changes holds before it first grows. */
        constexpr size_t firstInputQueueCapacity = 8;

        //==============================================================================
        /** The module of the bundle this build made, opened once for the test process and kept open: several
            instances are made one after another. Its factory goes first when the process ends, then the module. */
        struct BuiltModule
        {
            BuiltModule()
                : module (moduleBinaryOf (builtBundle()))
                , factory { module.getFactory() }
            {
            }

            Vst3Module module;
            Released<Steinberg::IPluginFactory> factory;
        };

        Steinberg::IPluginFactory* builtFactory (juce::String& error)
        {
            static BuiltModule built;
            if (built.factory.object == nullptr)
                error = built.module.getError().isNotEmpty() ? built.module.getError() : "GetPluginFactory returned no factory";
            return built.factory.object;
        }

        /** restartComponent's flags by name, as the violations show them. */
        juce::String restartFlagNames (Steinberg::int32 flags)
        {
            const std::pair<Steinberg::int32, const char*> names[] {
                { Vst::kReloadComponent, "kReloadComponent" },
                { Vst::kIoChanged, "kIoChanged" },
                { Vst::kParamValuesChanged, "kParamValuesChanged" },
                { Vst::kLatencyChanged, "kLatencyChanged" },
                { Vst::kParamTitlesChanged, "kParamTitlesChanged" },
                { Vst::kMidiCCAssignmentChanged, "kMidiCCAssignmentChanged" },
            };
            juce::StringArray named;
            Steinberg::int32 others = flags;
            for (const auto& [flag, name] : names)
            {
                if ((flags & flag) != 0)
                    named.add (name);
                others &= ~flag;
            }
            if (others != 0)
                named.add ("0x" + juce::String::toHexString (others));
            return named.joinIntoString (" | ");
        }

        /** A reference for the caller of queryInterface, as COM asks. */
        template <typename Interface>
        tresult handOut (Interface* object, void** result)
        {
            object->addRef();
            *result = object;
            return kResultOk;
        }

        template <typename Interface>
        Interface* queryFrom (Steinberg::FUnknown* object, const TUID interfaceId)
        {
            void* found = nullptr;
            if (object == nullptr || object->queryInterface (interfaceId, &found) != kResultOk)
                return nullptr;
            return static_cast<Interface*> (found);
        }

        template <typename Interface>
        void releaseAndClear (Interface*& object)
        {
            if (object != nullptr)
                object->release();
            object = nullptr;
        }

        /** A new stream (one reference, the caller's) holding a state, read from its start. */
        Steinberg::MemoryStream* streamHolding (const juce::MemoryBlock& state)
        {
            auto* stream = new Steinberg::MemoryStream();
            Steinberg::int32 written = 0;
            stream->write (const_cast<void*> (state.getData()), (Steinberg::int32) state.getSize(), &written);
            stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
            return stream;
        }

        /**
            The host's own objects keep a reference count as COM asks, but the host owns them and decides when
            they go: JUCE 7.0.5's client asks a view's frame for the run loop and never gives that reference
            back, and a plug-in that keeps the handler too long must reach a live object.
        */
        template <typename... Interfaces>
        class HostObject : public Interfaces...
        {
        public:
            virtual ~HostObject() = default;

            Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
            Steinberg::uint32 PLUGIN_API release() override { return --references; }

        private:
            std::atomic<Steinberg::uint32> references { 1 };
        };

        //==============================================================================
        /** A non-recursive lock that knows which thread holds it and for what. */
        class HostLock
        {
        public:
            bool lockFor (const char* purposeToShow)
            {
                // Held and waited for through a condition: ThreadSanitizer (GCC 12) does not see a timed mutex's
                // timed lock, and would report its unlock as one of an unlocked mutex.
                std::unique_lock<std::mutex> scope (mutex);
                if (! released.wait_for (scope, longestLockWait, [this] { return owner == std::thread::id(); }))
                    return false;
                owner = std::this_thread::get_id();
                purpose = purposeToShow;
                return true;
            }

            void unlock()
            {
                {
                    const std::lock_guard<std::mutex> scope (mutex);
                    owner = std::thread::id();
                }
                released.notify_one();
            }

            bool isHeldByCallingThread() const
            {
                const std::lock_guard<std::mutex> scope (mutex);
                return owner == std::this_thread::get_id();
            }

            /** What the holder does; read only by the holding thread. */
            const char* getPurpose() const { return purpose; }

        private:
            mutable std::mutex mutex;
            std::condition_variable released;
            std::thread::id owner {};
            const char* purpose = "";
        };

        /** Every handler call and every broken rule, from whichever thread it came. */
        class HostRecord
        {
        public:
            bool isHostThread() const { return std::this_thread::get_id() == hostThread; }

            size_t addCall (const HandlerCall& call)
            {
                const std::lock_guard<std::mutex> scope (mutex);
                calls.push_back (call);
                return calls.size() - 1;
            }

            void markDelivered (size_t index)
            {
                const std::lock_guard<std::mutex> scope (mutex);
                calls[index].delivered = true;
            }

            void addViolation (const juce::String& violation)
            {
                const std::lock_guard<std::mutex> scope (mutex);
                violations.add (violation);
            }

            std::vector<HandlerCall> getCalls() const
            {
                const std::lock_guard<std::mutex> scope (mutex);
                return calls;
            }

            juce::StringArray getViolations() const
            {
                const std::lock_guard<std::mutex> scope (mutex);
                return violations;
            }

            std::atomic<bool> pickBegun { false }, pickUnderway { false }, handlerWithdrawn { false }, controllerTerminated { false };

        private:
            const std::thread::id hostThread = std::this_thread::get_id();
            mutable std::mutex mutex;
            std::vector<HandlerCall> calls;
            juce::StringArray violations;
        };

        //==============================================================================
        /**
            The host's run loop (Linux::IRunLoop): descriptors and timers the plug-in registers, served only when
            the host thread pumps it. Handlers may register and unregister from inside a callback: dispatch runs
            over a copy and calls only what is still registered, holding a reference meanwhile.
        */
        class HostRunLoop final : public HostObject<Linux::IRunLoop>
        {
        public:
            explicit HostRunLoop (HostRecord& recordToUse)
                : record (recordToUse)
            {
            }

            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown_iid)
                    || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Linux::IRunLoop_iid))
                    return handOut (this, object);
                *object = nullptr;
                return kNoInterface;
            }

            tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
            {
                checkThread ("registerEventHandler");
                if (handler == nullptr)
                    return kInvalidArgument;
                handler->addRef();
                const std::lock_guard<std::mutex> scope (mutex);
                eventHandlers.push_back ({ handler, fd });
                return kResultTrue;
            }

            tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
            {
                checkThread ("unregisterEventHandler");
                return removeAll (eventHandlers, handler);
            }

            tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
            {
                // Like Qt's, a timer registered off the host's thread never starts (Qtractor's answers kResultOk).
                if (! checkThread ("registerTimer"))
                    return kResultOk;
                if (handler == nullptr || milliseconds == 0)
                    return kInvalidArgument;
                handler->addRef();
                const std::lock_guard<std::mutex> scope (mutex);
                const std::chrono::milliseconds interval ((std::chrono::milliseconds::rep) milliseconds);
                timers.push_back ({ handler, interval, Clock::now() + interval });
                return kResultTrue;
            }

            tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
            {
                checkThread ("unregisterTimer");
                return removeAll (timers, handler);
            }

            /** Serves ready descriptors and due timers on the calling thread for a while. */
            void pump (int milliseconds)
            {
                const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
                for (;;)
                {
                    std::vector<EventEntry> watched;
                    auto wakeAt = end;
                    {
                        const std::lock_guard<std::mutex> scope (mutex);
                        watched = eventHandlers;
                        for (const auto& timer : timers)
                            wakeAt = std::min (wakeAt, timer.due);
                    }

                    std::vector<pollfd> descriptors;
                    for (const auto& entry : watched)
                        descriptors.push_back ({ entry.fd, POLLIN, 0 });

                    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds> (wakeAt - Clock::now()).count();
                    if (poll (descriptors.data(), (nfds_t) descriptors.size(), (int) std::max<decltype (waitMs)> (0, waitMs)) > 0)
                        for (size_t i = 0; i < descriptors.size(); ++i)
                            if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                                dispatch (eventHandlers, watched[i].handler, [fd = watched[i].fd] (Linux::IEventHandler& handler)
                                          { handler.onFDIsSet (fd); });

                    dispatchDueTimers();

                    if (Clock::now() >= end)
                        return;
                }
            }

            /** What is still registered, let go of without releasing (what it points into may be gone), as a
                description; empty when nothing is. */
            juce::String dropLeftovers()
            {
                const std::lock_guard<std::mutex> scope (mutex);
                juce::String left;
                if (! eventHandlers.empty())
                    left << (int) eventHandlers.size() << " descriptor handler(s) ";
                if (! timers.empty())
                    left << (int) timers.size() << " timer(s) ";
                eventHandlers.clear();
                timers.clear();
                return left.isEmpty() ? left : left + "left registered with the host's run loop after the controller was terminated";
            }

        private:
            struct EventEntry
            {
                Linux::IEventHandler* handler;
                Linux::FileDescriptor fd;
            };

            struct TimerEntry
            {
                Linux::ITimerHandler* handler;
                std::chrono::milliseconds interval;
                Clock::time_point due;
            };

            /** False, with the violation recorded, off the host's thread. */
            bool checkThread (const char* call)
            {
                if (record.isHostThread())
                    return true;
                record.addViolation (juce::String (call) + " on the host's run loop off the host's thread");
                return false;
            }

            template <typename Entry, typename Handler>
            tresult removeAll (std::vector<Entry>& entries, Handler* handler)
            {
                std::vector<Handler*> removed;
                {
                    const std::lock_guard<std::mutex> scope (mutex);
                    for (auto entry = entries.begin(); entry != entries.end();)
                    {
                        if (entry->handler != handler)
                        {
                            ++entry;
                            continue;
                        }
                        removed.push_back (entry->handler);
                        entry = entries.erase (entry);
                    }
                }
                // Released outside the lock: the last release may end the handler, which may unregister more.
                for (auto* each : removed)
                    each->release();
                return removed.empty() ? kInvalidArgument : kResultTrue;
            }

            /** Calls a handler if it is still registered, holding a reference to it meanwhile. */
            template <typename Entry, typename Handler, typename Call>
            void dispatch (const std::vector<Entry>& registered, Handler* handler, Call&& call)
            {
                {
                    const std::lock_guard<std::mutex> scope (mutex);
                    if (std::none_of (registered.begin(), registered.end(), [handler] (const Entry& entry) { return entry.handler == handler; }))
                        return;
                    handler->addRef();
                }
                call (*handler);
                handler->release();
            }

            void dispatchDueTimers()
            {
                std::vector<Linux::ITimerHandler*> due;
                {
                    const std::lock_guard<std::mutex> scope (mutex);
                    const auto now = Clock::now();
                    for (auto& timer : timers)
                    {
                        if (timer.due > now)
                            continue;
                        timer.due = now + timer.interval;
                        due.push_back (timer.handler);
                    }
                }
                for (auto* handler : due)
                    dispatch (timers, handler, [] (Linux::ITimerHandler& timer) { timer.onTimer(); });
            }

            HostRecord& record;
            std::mutex mutex;
            std::vector<EventEntry> eventHandlers;
            std::vector<TimerEntry> timers;
        };

        //==============================================================================
        /** One parameter's changes within a block, as the host hands them to the processor or takes them back. */
        class ParamValueQueue final : public HostObject<Vst::IParamValueQueue>
        {
        public:
            explicit ParamValueQueue (Vst::ParamID parameterId)
                : id (parameterId)
            {
            }

            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown_iid)
                    || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Vst::IParamValueQueue_iid))
                    return handOut (this, object);
                *object = nullptr;
                return kNoInterface;
            }

            Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }

            tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Vst::ParamValue& value) override
            {
                if (! juce::isPositiveAndBelow (index, (Steinberg::int32) points.size()))
                    return kResultFalse;
                sampleOffset = points[(size_t) index].first;
                value = points[(size_t) index].second;
                return kResultTrue;
            }

            tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Vst::ParamValue value, Steinberg::int32& index) override
            {
                index = (Steinberg::int32) points.size();
                points.emplace_back (sampleOffset, value);
                return kResultTrue;
            }

        private:
            const Vst::ParamID id;
            std::vector<std::pair<Steinberg::int32, Vst::ParamValue>> points;
        };

        /** A block's parameter changes, one queue a parameter. */
        class ParameterChanges final : public HostObject<Vst::IParameterChanges>
        {
        public:
            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown_iid)
                    || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Vst::IParameterChanges_iid))
                    return handOut (this, object);
                *object = nullptr;
                return kNoInterface;
            }

            Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }

            Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
            {
                return juce::isPositiveAndBelow (index, (Steinberg::int32) queues.size()) ? queues[(size_t) index].get() : nullptr;
            }

            Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, Steinberg::int32& index) override
            {
                for (size_t i = 0; i < queues.size(); ++i)
                {
                    if (queues[i]->getParameterId() == id)
                    {
                        index = (Steinberg::int32) i;
                        return queues[i].get();
                    }
                }
                index = (Steinberg::int32) queues.size();
                return queues.emplace_back (std::make_unique<ParamValueQueue> (id)).get();
            }

            /** Each parameter's last value in the block. */
            std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> lastValues()
            {
                std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> last;
                for (auto& queue : queues)
                {
                    Steinberg::int32 offset = 0;
                    Vst::ParamValue value = 0;
                    if (queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
                        last.emplace_back (queue->getParameterId(), value);
                }
                return last;
            }

        private:
            std::vector<std::unique_ptr<ParamValueQueue>> queues;
        };

        //==============================================================================
        /** The host application object: the context the host initialises both halves with. It gives the
            host's name, and offers the host's run loop when the model says so (Qtractor does). */
        class HostApplication final : public HostObject<Vst::IHostApplication>
        {
        public:
            HostApplication (juce::String nameToGive, HostRunLoop* runLoopToOffer)
                : hostName (std::move (nameToGive))
                , offeredRunLoop (runLoopToOffer)
            {
            }

            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown_iid)
                    || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Vst::IHostApplication_iid))
                    return handOut (this, object);
                if (offeredRunLoop != nullptr && Steinberg::FUnknownPrivate::iidEqual (interfaceId, Linux::IRunLoop_iid))
                    return handOut (offeredRunLoop, object);
                *object = nullptr;
                return kNoInterface;
            }

            tresult PLUGIN_API getName (Vst::String128 name) override
            {
                hostName.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), sizeof (Vst::String128));
                return kResultOk;
            }

            // A host may refuse: JUCE's client needs no host object when it is connected directly.
            tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
            {
                *object = nullptr;
                return kResultFalse;
            }

        private:
            juce::String hostName;
            HostRunLoop* offeredRunLoop;
        };

        //==============================================================================
        /**
            The host's component handler: records every call and breaks no lock. A restart is carried out under
            the host's lock as the host model does it (see RawHost), but only when that cannot deadlock; every
            broken rule is recorded instead. An edit is handed to the host model too.
        */
        class RecordingComponentHandler final : public HostObject<Vst::IComponentHandler, Vst::IComponentHandler2>
        {
        public:
            RecordingComponentHandler (HostRecord& recordToUse,
                                       HostLock& lockToUse,
                                       HostRunLoop& runLoopToOffer,
                                       const std::atomic<bool>& offersRunLoopNow,
                                       std::function<void (Steinberg::int32)> carryOutRestart,
                                       std::function<void (Vst::ParamID, Vst::ParamValue)> takeEdit)
                : record (recordToUse)
                , lock (lockToUse)
                , offeredRunLoop (runLoopToOffer)
                , offersRunLoop (offersRunLoopNow)
                , restart (std::move (carryOutRestart))
                , edited (std::move (takeEdit))
            {
            }

            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                using Steinberg::FUnknownPrivate::iidEqual;
                if (iidEqual (interfaceId, Steinberg::FUnknown_iid) || iidEqual (interfaceId, Vst::IComponentHandler_iid))
                    return handOut (static_cast<Vst::IComponentHandler*> (this), object);
                if (iidEqual (interfaceId, Vst::IComponentHandler2_iid))
                    return handOut (static_cast<Vst::IComponentHandler2*> (this), object);
                if (offersRunLoop.load() && iidEqual (interfaceId, Linux::IRunLoop_iid))
                    return handOut (&offeredRunLoop, object);
                *object = nullptr;
                return kNoInterface;
            }

            tresult PLUGIN_API beginEdit (Vst::ParamID) override { return edit ("beginEdit"); }
            tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
            {
                edit ("performEdit");
                edited (id, value);
                return kResultOk;
            }
            tresult PLUGIN_API endEdit (Vst::ParamID) override { return edit ("endEdit"); }

            tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
            {
                const auto call = note ("restartComponent", flags);
                const auto index = record.addCall (call);
                if (call.underHostLock)
                {
                    record.addViolation ("would deadlock: restartComponent (" + restartFlagNames (flags) + ") on the stack of the host's " + lock.getPurpose()
                                         + " while the host held its lock; Ardour 7.3 (any Ardour before 8.7) hangs here");
                    return kResultOk;
                }
                // JUCE 7.0.5's client announces the latency that activation set from a message thread of its own
                // while no view is open: its own doing, at activation, long before a program is picked. It is
                // recorded as a call but not held against the plug-in here.
                const auto isClientsLatencyAnnouncement = flags == Vst::kLatencyChanged && ! call.afterPick && ! call.onHostThread;
                if (! isClientsLatencyAnnouncement && recordBrokenRules (call, "restartComponent (" + restartFlagNames (flags) + ")", {}))
                    return kResultOk;

                if (! lock.lockFor ("re-read of every value"))
                {
                    record.addViolation ("restartComponent: the host's lock stayed taken longer than its bound");
                    return kResultOk;
                }
                restart (flags);
                lock.unlock();
                record.markDelivered (index);
                return kResultOk;
            }

            tresult PLUGIN_API setDirty (Steinberg::TBool) override { return other ("setDirty"); }
            tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString) override { return other ("requestOpenEditor"); }
            tresult PLUGIN_API startGroupEdit() override { return other ("startGroupEdit"); }
            tresult PLUGIN_API finishGroupEdit() override { return other ("finishGroupEdit"); }

        private:
            HandlerCall note (const char* name, Steinberg::int32 restartFlags) const
            {
                HandlerCall call;
                call.name = name;
                call.restartFlags = restartFlags;
                call.onHostThread = record.isHostThread();
                call.underHostLock = lock.isHeldByCallingThread();
                call.duringPick = record.pickUnderway && call.onHostThread;
                call.afterPick = record.pickBegun;
                call.afterWithdrawal = record.handlerWithdrawn;
                call.afterTermination = record.controllerTerminated;
                return call;
            }

            /** Records what the call broke, after any reasons of the caller's own; true when it broke anything. */
            bool recordBrokenRules (const HandlerCall& call, const juce::String& described, juce::StringArray reasons)
            {
                if (call.underHostLock)
                    reasons.add (juce::String ("on the stack of the host's ") + lock.getPurpose() + " while the host held its lock");
                if (! call.onHostThread)
                    reasons.add ("off the host's thread");
                if (call.afterWithdrawal)
                    reasons.add ("on a handler the host had withdrawn");
                if (call.afterTermination)
                    reasons.add ("after the controller was terminated");
                if (reasons.isEmpty())
                    return false;
                record.addViolation (described + ": " + reasons.joinIntoString ("; "));
                return true;
            }

            tresult edit (const char* name)
            {
                const auto call = note (name, 0);
                record.addCall (call);
                juce::StringArray reasons;
                if (call.afterPick)
                    reasons.add ("an edit for a change the host made");
                recordBrokenRules (call, name, reasons);
                return kResultOk;
            }

            tresult other (const char* name)
            {
                const auto call = note (name, 0);
                record.addCall (call);
                recordBrokenRules (call, name, {});
                return kResultOk;
            }

            HostRecord& record;
            HostLock& lock;
            HostRunLoop& offeredRunLoop;
            const std::atomic<bool>& offersRunLoop;
            std::function<void (Steinberg::int32)> restart;
            std::function<void (Vst::ParamID, Vst::ParamValue)> edited;
        };

        //==============================================================================
        /** The frame of the plug-in's view: takes every size the view asks for, and offers the host's run loop. */
        class HostPlugFrame final : public HostObject<Steinberg::IPlugFrame>
        {
        public:
            HostPlugFrame (HostRunLoop& loop, std::function<void (int, int)> resizeWindow)
                : runLoop (loop)
                , resizeParent (std::move (resizeWindow))
            {
            }

            tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
            {
                using Steinberg::FUnknownPrivate::iidEqual;
                if (iidEqual (interfaceId, Steinberg::FUnknown_iid) || iidEqual (interfaceId, Steinberg::IPlugFrame_iid))
                    return handOut (this, object);
                if (iidEqual (interfaceId, Linux::IRunLoop_iid))
                    return handOut (&runLoop, object);
                *object = nullptr;
                return kNoInterface;
            }

            tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
            {
                if (view == nullptr || newSize == nullptr)
                    return kInvalidArgument;
                resizeParent (newSize->getWidth(), newSize->getHeight());
                view->onSize (newSize);
                return kResultTrue;
            }

        private:
            HostRunLoop& runLoop;
            std::function<void (int, int)> resizeParent;
        };

        //==============================================================================
        /** The host's top-level window on the test's X server, which the plug-in's view is embedded in. */
        class ParentWindow
        {
        public:
            ~ParentWindow() { close(); }

            juce::String open ([[maybe_unused]] int width, [[maybe_unused]] int height)
            {
#if THARNLY_HOST_X11
                display = XOpenDisplay (nullptr);
                if (display == nullptr)
                    return "no X display";
                window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned int) std::max (1, width), (unsigned int) std::max (1, height), 0, 0, 0);
                XStoreName (display, window, "Locking Host");
                XMapWindow (display, window);
                XSync (display, False);
                return {};
#else
                return "the test host was built without Xlib";
#endif
            }

            void resize ([[maybe_unused]] int width, [[maybe_unused]] int height)
            {
#if THARNLY_HOST_X11
                if (display == nullptr)
                    return;
                XResizeWindow (display, window, (unsigned int) std::max (1, width), (unsigned int) std::max (1, height));
                XSync (display, False);
#endif
            }

            void close()
            {
#if THARNLY_HOST_X11
                if (display == nullptr)
                    return;
                XDestroyWindow (display, window);
                XCloseDisplay (display);
                display = nullptr;
#endif
            }

#if THARNLY_HOST_X11
            ::Window id() const { return window; }
#endif

            /** The window as the SDK's X11 platform type passes it: its ID in place of a pointer. */
            void* asParent() const
            {
#if THARNLY_HOST_X11
                return reinterpret_cast<void*> (static_cast<std::uintptr_t> (window));
#else
                return nullptr;
#endif
            }

        private:
#if THARNLY_HOST_X11
            Display* display = nullptr;
            ::Window window = 0;
#endif
        };

        struct ParameterEntry
        {
            Vst::ParamID id;
            juce::String title;
            Steinberg::int32 stepCount;
            double defaultNormalised;
            bool isPlugInsOwn; // neither the client's "Program" nor its bypass
        };
    } // namespace

    //==============================================================================
    struct RawHost::Parts
    {
        explicit Parts (const HostModel& hostModel)
            : model (hostModel)
            , application (model.name, model.applicationOffersRunLoop ? &runLoop : nullptr)
            , handler (
                  record, lock, runLoop, handlerOffersRunLoop, [this] (Steinberg::int32 flags) { carryOutRestart (flags); }, [this] (Vst::ParamID id, Vst::ParamValue value) { takeEdit (id, value); })
        {
        }

        /** A restart the handler carries out: a host that queues off its audio thread re-reads whatever the flags,
            another only for kParamValuesChanged. */
        void carryOutRestart (Steinberg::int32 flags)
        {
            if (model.queuesOffItsAudioThread)
                requeueChangedValues();
            else if ((flags & Vst::kParamValuesChanged) != 0)
                reReadEveryValue();
        }

        /** Qtractor's restart (updateParamValues): each controller value that differs from what the host shows
            (floats, compared as such) is shown and queued for the next block, from the calling thread. */
        void requeueChangedValues()
        {
            for (const auto& parameter : parameters)
            {
                const auto value = (float) controller->getParamNormalized (parameter.id);
                if ((float) hostView[parameter.id] != value)
                {
                    hostView[parameter.id] = value;
                    queueInput (parameter.id, value);
                }
            }
        }

        /** An edit: Qtractor shows it and queues it for the next block, from the calling thread. */
        void takeEdit (Vst::ParamID id, Vst::ParamValue value)
        {
            if (! model.queuesOffItsAudioThread)
                return;
            hostView[id] = value;
            queueInput (id, value);
        }

        /** A value for the next block's input changes. Qtractor grows its queue past what it holds on the calling
            thread: once its audio thread processes the plug-in, under it, which is recorded as a violation (at a
            project's load Qtractor answers the plug-in's latency before its first block). */
        void queueInput (Vst::ParamID id, double value)
        {
            pendingInput.emplace_back (id, value);
            if (! model.queuesOffItsAudioThread)
                return;
            queuedSinceBlock.insert (id);
            if (queuedSinceBlock.size() <= inputQueueCapacity)
                return;
            inputQueueCapacity *= 2;
            if (blocksProcessed.load() > 0)
                record.addViolation ("the host's queue of input changes grew under its audio thread: "
                                     + juce::String ((int) queuedSinceBlock.size()) + " parameters between two blocks, from "
                                     + (record.isHostThread() ? "its UI thread" : "another thread") + " (Qtractor reallocates it there)");
        }

        /** A value the host sets itself: a host with its own copy keeps it there; another shows it. */
        void setHostValue (Vst::ParamID id, double value)
        {
            if (model.keepsOwnCopy)
            {
                setInOwnCopy (id, value);
                return;
            }
            hostView[id] = value;
            queueInput (id, value);
        }

        /** The host reads every value from the controller again. One that keeps its own copy takes each value that
            differs from its copy into it, marked unread, and sends it to the next block (Ardour's
            update_shadow_data); another shows what it read. */
        void reReadEveryValue()
        {
            for (const auto& parameter : parameters)
            {
                const auto value = controller->getParamNormalized (parameter.id);
                if (! model.keepsOwnCopy)
                    hostView[parameter.id] = value;
                else if (differsFromOwnCopy (parameter.id, value))
                {
                    // Ardour tells its controls of these (ParamValueChanged), and of nothing else it takes in.
                    setInOwnCopy (parameter.id, value);
                    toldToControls.insert (parameter.id);
                }
            }
        }

        /** A value the host itself set: into its copy, marked unread, and to the processor at the next block. */
        void setInOwnCopy (Vst::ParamID id, double value)
        {
            takeIntoOwnCopy (id, value);
            queueInput (id, value);
        }

        /** Ardour's copy holds floats and compares them with the double it is given. */
        bool differsFromOwnCopy (Vst::ParamID id, double value) { return (double) (float) hostView[id] != value; }

        void takeIntoOwnCopy (Vst::ParamID id, double value)
        {
            hostView[id] = (double) (float) value;
            unreadInOwnCopy.insert (id);
        }

        juce::String createAndConnect();
        juce::String setUpAndActivate();
        void closeView();

        /** A parameter's value in its own units as the host reads it: steps by index, continuous values through
            their text (as the JUCE-hosted tests read them). */
        double unitsOf (const ParameterEntry& parameter, double normalised) const
        {
            if (parameter.stepCount > 0)
                return juce::roundToInt (normalised * parameter.stepCount);
            Vst::String128 text {};
            controller->getParamStringByValue (parameter.id, normalised, text);
            return fromString128 (text).getDoubleValue();
        }

        /** The table's values as the host reads them from one source of normalised values. */
        template <typename Normalised>
        ParameterValues tableValues (Normalised&& normalisedOf) const
        {
            ParameterValues values;
            if (controller == nullptr)
                return values;
            for (const auto& row : expectedParameters())
            {
                const auto parameter = std::find_if (parameters.begin(), parameters.end(), [&row] (const ParameterEntry& entry)
                                                     { return entry.title == row.name; });
                if (parameter == parameters.end())
                    continue;
                if (const auto normalised = normalisedOf (parameter->id))
                    values[row.id] = unitsOf (*parameter, *normalised);
            }
            return values;
        }

        const HostModel model;
        std::atomic<bool> handlerOffersRunLoop { model.handlerOffersRunLoop };
        HostRecord record;
        HostLock lock;
        HostRunLoop runLoop { record };
        HostApplication application;
        RecordingComponentHandler handler;
        ParentWindow window;
        HostPlugFrame frame { runLoop, [this] (int width, int height) { window.resize (width, height); } };

        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        Vst::IConnectionPoint* componentConnection = nullptr;
        Vst::IConnectionPoint* controllerConnection = nullptr;
        Steinberg::IPlugView* view = nullptr;
        bool componentInitialised = false, controllerInitialised = false, connected = false, processing = false, viewAttached = false, tornDown = false;

        std::vector<ParameterEntry> parameters;
        std::optional<Vst::ParamID> programParameter;
        int programCount = 0;
        std::map<Vst::ParamID, double> hostView;
        std::set<Vst::ParamID> unreadInOwnCopy;                      // Ardour's _update_ctrl
        std::set<Vst::ParamID> toldToControls;
        std::vector<std::pair<Vst::ParamID, double>> pendingInput;   // the next block's input changes
        std::set<Vst::ParamID> queuedSinceBlock;                     // Qtractor's queue: what it holds now
        size_t inputQueueCapacity = firstInputQueueCapacity;         // and how much it holds before it grows
        std::atomic<int> blocksProcessed { 0 };
        Steinberg::int64 samplePosition = 0;
    };

    juce::String RawHost::Parts::createAndConnect()
    {
        juce::String error;
        auto* factory = builtFactory (error);
        if (factory == nullptr)
            return error;

        for (Steinberg::int32 index = 0; index < factory->countClasses() && component == nullptr; ++index)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr)
            return "The factory made no audio module";
        if (component->initialize (&application) != kResultOk)
            return "The component refused to initialise";
        componentInitialised = true;

        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr)
            return "The factory made no edit controller";
        if (controller->initialize (&application) != kResultOk)
            return "The controller refused to initialise";
        controllerInitialised = true;

        // The handler before the connection: JUCE's client hands it to the plug-in when it connects.
        controller->setComponentHandler (&handler);

        // Straight to each other: JUCE's client finds its other half through the connection point it is given.
        componentConnection = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerConnection = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        if (componentConnection == nullptr || controllerConnection == nullptr)
            return "The component or the controller offers no connection point";
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
        connected = true;

        for (Steinberg::int32 index = 0; index < controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (index, info) != kResultOk)
                continue;
            const auto isClientsOwn = (info.flags & (Vst::ParameterInfo::kIsProgramChange | Vst::ParameterInfo::kIsBypass)) != 0;
            parameters.push_back ({ info.id, fromString128 (info.title), info.stepCount, info.defaultNormalizedValue, ! isClientsOwn });
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programParameter = info.id;
                programCount = info.stepCount + 1;
            }
        }
        if (! programParameter.has_value() || programCount < 2)
            return "The controller has no program-change parameter";

        // The host starts from the controller's values, nothing unread in its own copy where it keeps one.
        for (const auto& parameter : parameters)
            hostView[parameter.id] = (double) (float) controller->getParamNormalized (parameter.id);

        // As Ardour synchronises them: the component's state into the controller, outside the host's lock.
        Released<Steinberg::MemoryStream> state { new Steinberg::MemoryStream() };
        if (component->getState (state.object) != kResultOk)
            return "The component gave no state";
        state.object->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (state.object);


        processor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        if (processor == nullptr)
            return "The component has no audio processor";
        return {};
    }

    juce::String RawHost::Parts::setUpAndActivate()
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk)
            return "The processor refused 32-bit real-time processing at 48 kHz";
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        if (component->setActive (true) != kResultOk)
            return "The component refused to activate";
        processor->setProcessing (true);
        processing = true;
        return {};
    }

    void RawHost::Parts::closeView()
    {
        if (view == nullptr)
            return;
        if (viewAttached)
            view->removed();
        viewAttached = false;
        view->setFrame (nullptr);
        releaseAndClear (view);
        window.close();
    }

    //==============================================================================
    RawHost::RawHost (HostModel model)
        : parts (std::make_unique<Parts> (model))
    {
    }

    RawHost::~RawHost()
    {
        tearDown();
    }

    juce::String RawHost::connect()
    {
        return parts->createAndConnect();
    }

    juce::String RawHost::activateBeforeSetup()
    {
        if (parts->component == nullptr)
            return "no instance";
        parts->component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        parts->component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        if (parts->component->setActive (true) != kResultOk)
            return "The component refused to activate before processing was set up";
        parts->component->setActive (false);
        return {};
    }

    juce::String RawHost::startProcessing()
    {
        if (parts->processor == nullptr)
            return "no instance";
        const auto latencyBefore = parts->processor->getLatencySamples();
        auto error = parts->setUpAndActivate();
        if (error.isNotEmpty() || parts->processor->getLatencySamples() == latencyBefore)
            return error;

        // JUCE 7.0.5's client announces a latency that activation changed from a message thread of its own
        // while no view is open, at a moment of its choosing. A user picks a program long after activation, so
        // the host waits until it has carried the announcement out before going on (bounded: a plug-in that
        // never makes it fails).
        const auto announced = pumpUntil ([this]
                                          {
                                              const auto calls = getCalls();
                                              return std::any_of (calls.begin(), calls.end(), [] (const HandlerCall& call)
                                                                  { return call.name == "restartComponent" && (call.restartFlags & Vst::kLatencyChanged) != 0 && call.delivered; });
                                          },
                                          longestAnnouncementWaitMs);
        return announced ? juce::String() : "The plug-in never announced the latency its activation changed";
    }

    int RawHost::latencySamples()
    {
        return parts->processor != nullptr ? (int) parts->processor->getLatencySamples() : -1;
    }

    juce::String RawHost::start (bool withViewOpen)
    {
        auto error = connect();
        if (error.isEmpty())
            error = startProcessing();
        if (error.isEmpty() && withViewOpen)
        {
            error = openView();
            pump (viewSettleMs);
        }
        return error;
    }

    juce::String RawHost::openView()
    {
        if (parts->controller == nullptr)
            return "no instance";
        parts->view = parts->controller->createView (Vst::ViewType::kEditor);
        if (parts->view == nullptr)
            return "The controller made no editor view";
        if (parts->view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            parts->closeView();
            return "The view cannot be embedded in an X11 window";
        }

        Steinberg::ViewRect size;
        parts->view->getSize (&size);
        const auto error = parts->window.open (size.getWidth(), size.getHeight());
        if (error.isNotEmpty())
        {
            // A view that is never attached goes at once, as a host that cannot show it would let it go.
            parts->closeView();
            return error;
        }

        // Ardour 7.3's handler offers its run loop once the plug-in's window has been opened.
        if (parts->model.handlerOffersRunLoopOnceViewOpened)
            parts->handlerOffersRunLoop.store (true);

        parts->view->setFrame (&parts->frame);
        if (parts->view->attached (parts->window.asParent(), Steinberg::kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            parts->closeView();
            return "The view refused the host's window";
        }
        parts->viewAttached = true;
        return {};
    }

    bool RawHost::processBlock (bool transportPlaying)
    {
        if (parts->processor == nullptr)
            return false;

        std::vector<float> input ((size_t) (blockSize * numChannels), 0.0f), output (input.size(), 0.0f);
        float* inputChannels[numChannels] = { input.data(), input.data() + blockSize };
        float* outputChannels[numChannels] = { output.data(), output.data() + blockSize };
        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputChannels;
        outputBus.channelBuffers32 = outputChannels;

        Vst::ProcessContext context {};
        context.state = (Steinberg::uint32) (Vst::ProcessContext::kTempoValid | (transportPlaying ? Vst::ProcessContext::kPlaying : 0));
        context.sampleRate = sampleRate;
        context.projectTimeSamples = parts->samplePosition;
        context.tempo = tempo;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.processContext = &context;

        ParameterChanges inputChanges, outputChanges;
        for (const auto& [id, value] : parts->pendingInput)
        {
            Steinberg::int32 index = 0;
            inputChanges.addParameterData (id, index)->addPoint (0, value, index);
        }
        parts->pendingInput.clear();
        parts->queuedSinceBlock.clear();
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;

        // Blocks run on an audio thread of the host's, never on its UI thread.
        tresult result = kResultFalse;
        std::thread audio ([&] { result = parts->processor->process (data); });
        audio.join();
        parts->samplePosition += blockSize;
        ++parts->blocksProcessed;

        // A host with its own copy takes an output change that differs from it into it, marked unread.
        if (parts->model.keepsOwnCopy)
        {
            for (const auto& [id, value] : outputChanges.lastValues())
            {
                if (parts->hostView.count (id) != 0 && parts->differsFromOwnCopy (id, value))
                    parts->takeIntoOwnCopy (id, value);
            }
        }
        return result == kResultOk;
    }

    bool RawHost::processFor (bool transportPlaying, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (! processBlock (transportPlaying))
                return false;
            pump (pumpSliceMs);
        }
        return true;
    }

    bool RawHost::pickProgram (int program, PickThread thread)
    {
        if (parts->controller == nullptr || ! parts->programParameter.has_value())
            return false;

        const auto value = (double) program / (double) (parts->programCount - 1);
        bool picked = false;
        const auto pick = [this, value, &picked]
        {
            parts->record.pickBegun = true;
            const auto locks = parts->model.locksAroundProgramChange;
            if (locks && ! parts->lock.lockFor ("program change"))
                return;
            parts->record.pickUnderway = true;
            parts->controller->setParamNormalized (*parts->programParameter, value);
            parts->record.pickUnderway = false;
            if (locks)
                parts->lock.unlock();
            picked = true;
        };

        if (thread == PickThread::second)
            std::thread (pick).join();
        else
            pick();

        // Ardour and Qtractor also send the program to the next block (VST3PI::set_program, Impl::selectProgram).
        if (picked && (parts->model.keepsOwnCopy || parts->model.queuesOffItsAudioThread))
            parts->queueInput (*parts->programParameter, value);
        return picked;
    }

    bool RawHost::setHostValue (const juce::String& id, double normalised)
    {
        const auto& rows = expectedParameters();
        const auto row = std::find_if (rows.begin(), rows.end(), [&id] (const auto& entry)
                                        { return id == entry.id; });
        if (parts->controller == nullptr || row == rows.end())
            return false;
        const auto parameter = std::find_if (parts->parameters.begin(), parts->parameters.end(), [row] (const ParameterEntry& entry)
                                             { return entry.title == row->name; });
        if (parameter == parts->parameters.end())
            return false;

        parts->setHostValue (parameter->id, normalised);
        return true;
    }

    void RawHost::resetToDefaults()
    {
        if (parts->controller == nullptr)
            return;
        readHostValues();
        for (const auto& parameter : parts->parameters)
        {
            if (! parameter.isPlugInsOwn)
                continue;
            // A host with its own copy reads that; another reads the controller.
            const auto current = parts->model.keepsOwnCopy ? parts->hostView[parameter.id] : parts->controller->getParamNormalized (parameter.id);
            // Ardour compares its float copy with the float default.
            if ((float) current != (float) parameter.defaultNormalised)
                parts->setHostValue (parameter.id, parameter.defaultNormalised);
        }
    }

    ParameterValues RawHost::defaultValues()
    {
        return parts->tableValues ([this] (Vst::ParamID id) -> std::optional<double>
                                   {
                                       for (const auto& parameter : parts->parameters)
                                           if (parameter.id == id)
                                               return parameter.defaultNormalised;
                                       return std::nullopt;
                                   });
    }

    bool RawHost::clickInView ([[maybe_unused]] juce::Point<int> position)
    {
#if THARNLY_HOST_X11
        return parts->viewAttached && clickInWindow (parts->window.id(), position);
#else
        return false;
#endif
    }

    juce::StringArray RawHost::valuesToldToControls()
    {
        juce::StringArray told;
        for (const auto& row : expectedParameters())
            for (const auto& parameter : parts->parameters)
                if (parameter.title == row.name && parts->toldToControls.count (parameter.id) != 0)
                    told.add (row.id);
        return told;
    }

    ParameterValues RawHost::readHostValues()
    {
        // Ardour's VST3PI::get_parameter: a value marked unread is written into the controller before it is read.
        for (const auto id : parts->unreadInOwnCopy)
            parts->controller->setParamNormalized (id, parts->hostView[id]);
        parts->unreadInOwnCopy.clear();
        return hostValues();
    }

    std::optional<juce::MemoryBlock> RawHost::saveState()
    {
        if (parts->component == nullptr)
            return std::nullopt;
        Released<Steinberg::MemoryStream> state { new Steinberg::MemoryStream() };
        if (parts->component->getState (state.object) != kResultOk)
            return std::nullopt;
        return juce::MemoryBlock (state.object->getData(), (size_t) state.object->getSize());
    }

    bool RawHost::loadState (const juce::MemoryBlock& state)
    {
        if (parts->component == nullptr)
            return false;
        Released<Steinberg::MemoryStream> stream { streamHolding (state) };
        return parts->component->setState (stream.object) == kResultOk;
    }

    bool RawHost::loadStateIntoBothHalves (const juce::MemoryBlock& state)
    {
        if (parts->component == nullptr)
            return false;
        Released<Steinberg::MemoryStream> forComponent { streamHolding (state) }, forController { streamHolding (state) };
        if (parts->component->setState (forComponent.object) != kResultOk)
            return false;
        parts->controller->setComponentState (forController.object);
        parts->reReadEveryValue();
        return true;
    }

    void RawHost::pump (int milliseconds)
    {
        parts->runLoop.pump (milliseconds);
    }

    std::optional<ParameterValues> RawHost::pluginValues()
    {
        const auto state = saveState();
        if (! state.has_value())
            return std::nullopt;
        const auto values = valuesInState (*state);
        return values.has_value() ? std::optional<ParameterValues> (values->values) : std::nullopt;
    }

    ParameterValues RawHost::hostValues()
    {
        return parts->tableValues ([this] (Vst::ParamID id) -> std::optional<double>
                                   {
                                       const auto read = parts->hostView.find (id);
                                       return read != parts->hostView.end() ? std::optional<double> (read->second) : std::nullopt;
                                   });
    }

    ParameterValues RawHost::controllerValues()
    {
        return parts->tableValues ([this] (Vst::ParamID id) -> std::optional<double>
                                   { return parts->controller->getParamNormalized (id); });
    }

    int RawHost::controllerProgram()
    {
        if (parts->controller == nullptr || ! parts->programParameter.has_value())
            return -1;
        return juce::roundToInt (parts->controller->getParamNormalized (*parts->programParameter) * (parts->programCount - 1));
    }

    void RawHost::tearDown()
    {
        if (parts->tornDown)
            return;
        parts->tornDown = true;

        parts->closeView();
        if (parts->processing)
        {
            parts->processor->setProcessing (false);
            parts->component->setActive (false);
        }
        if (parts->connected)
        {
            parts->componentConnection->disconnect (parts->controllerConnection);
            parts->controllerConnection->disconnect (parts->componentConnection);
        }
        if (parts->componentInitialised)
            parts->component->terminate();

        if (parts->controller != nullptr)
        {
            parts->controller->setComponentHandler (nullptr);
            parts->record.handlerWithdrawn = true;
            pump (pumpAfterWithdrawalMs);
            if (parts->controllerInitialised)
                parts->controller->terminate();
            parts->record.controllerTerminated = true;
            pump (pumpAfterWithdrawalMs);
        }

        releaseAndClear (parts->componentConnection);
        releaseAndClear (parts->controllerConnection);
        releaseAndClear (parts->processor);
        releaseAndClear (parts->controller);
        releaseAndClear (parts->component);

        const auto leftovers = parts->runLoop.dropLeftovers();
        if (leftovers.isNotEmpty())
            parts->record.addViolation (leftovers);
    }

    std::vector<HandlerCall> RawHost::getCalls() const
    {
        return parts->record.getCalls();
    }

    juce::StringArray RawHost::getViolations() const
    {
        return parts->record.getViolations();
    }

    bool canOpenWindows()
    {
#if THARNLY_HOST_X11
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
#else
        return false;
#endif
    }

    bool skipsForWantOfWindows (bool needsWindow, const juce::String& settingName)
    {
        if (! needsWindow || canOpenWindows())
            return false;
        std::cout << "Skipped \"" << settingName << "\": needs an X server (scripts/test.sh starts one)" << std::endl;
        return true;
    }

    std::optional<StateValues> valuesInState (const juce::MemoryBlock& state)
    {
        // The stream starts with the plug-in's own block; the client's trailer after it is not read.
        const auto plugin = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (plugin == nullptr)
            return std::nullopt;
        return StateValues { parameterValuesIn (*plugin), plugin->getIntAttribute ("currentPreset", -1) };
    }

    juce::String openViewAtDesignScale (RawHost& host, bool transportPlaying)
    {
        const auto state = host.saveState();
        auto pluginXml = state.has_value() ? juce::AudioProcessor::getXmlFromBinary (state->getData(), (int) state->getSize()) : nullptr;
        if (pluginXml == nullptr)
            return "no state to open the window from";
        pluginXml->setAttribute ("guiScaleUI", 1.0);
        pluginXml->setAttribute ("vaultOpenUI", 0);
        juce::MemoryBlock scaled;
        juce::AudioProcessor::copyXmlToBinary (*pluginXml, scaled);
        if (! host.loadState (scaled))
            return "the scaled state did not load";

        if (const auto opened = host.openView(); opened.isNotEmpty())
            return opened;
        constexpr int settleMs = 500;
        return host.processFor (transportPlaying, settleMs) ? juce::String() : "a block failed";
    }

    juce::String pickNextProgramInView (RawHost& host, const juce::File& home, bool transportPlaying)
    {
        // Clicks in the window: how long one may take to show, how many are tried, and a bound on the wait
        // around them (a window that is still settling may lose a click).
        constexpr int clickShowsMs = 500, mostClicks = 20, briefingClickShowsMs = 1000, longestWindowWaitMs = 30000;
        const juce::Point<int> skipBriefing { 245, 494 }, nextPreset { 862, 48 }; // the buttons' centres at scale 1
        const auto briefingSettings = home.getChildFile (".QuellanPlugins/QuellanPlugins.settings");
        const auto skipped = host.pumpUntil ([&]
                                             {
                                                 host.clickInView (skipBriefing);
                                                 return host.pumpUntil ([&] { return briefingSettings.loadFileAsString().contains ("seen_"); },
                                                                        briefingClickShowsMs);
                                             },
                                             longestWindowWaitMs);
        if (! skipped)
            return "the briefing never took a click";

        const auto programNow = [&]
        {
            const auto saved = host.saveState();
            const auto read = saved.has_value() ? valuesInState (*saved) : std::nullopt;
            return read.has_value() ? read->program : -1;
        };
        const auto programBefore = programNow();
        for (int clicks = 0; clicks < mostClicks; ++clicks)
        {
            host.clickInView (nextPreset);
            if (! host.processFor (transportPlaying, clickShowsMs))
                return "a block failed";
            if (programNow() != programBefore)
                return {};
        }
        return "the next-program button never took a click";
    }
} // namespace tharnly::host::testing
