#include "processor/HostControllerLink.h"

// The interface headers of the VST3 SDK that JUCE carries, and the declaration of the SDK's EditController that
// JUCE's client controller is built on (its inline getComponentHandler only; nothing of it is defined here).
// They are not written to our warning flags.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wextra",
                                     "-Wnon-virtual-dtor",
                                     "-Wshadow",
                                     "-Wshadow-field",
                                     "-Wconversion",
                                     "-Wsign-conversion",
                                     "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant",
                                     "-Wunused-parameter",
                                     "-Wfloat-equal",
                                     "-Wcast-align",
                                     "-Winconsistent-missing-destructor-override",
                                     "-Wshadow-all",
                                     "-Wshorten-64-to-32",
                                     "-Wdeprecated",
                                     "-Wmissing-prototypes",
                                     "-Wpedantic")
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <public.sdk/source/vst/vsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <iterator>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tharnly
{
    namespace
    {
        juce::String fromString128 (const Steinberg::Vst::String128 text)
        {
            return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
        }

        /** Values that differ by less than this are the same value: the parameter classes store a
            normalised value through their ranges, which may round it by an ulp or two. */
        constexpr float sameNormalisedValue = 1.0e-6f;

        /** How often the host's run loop offers a waiting request to read every value again. */
        constexpr Steinberg::Linux::TimerInterval runLoopTimerMs = 50;

        /** How often the announcer looks for the first block after a pick: often at first, since blocks follow
            within milliseconds while the host processes, then seldom, while it does not. */
        constexpr int announcerFirstPollMs = 1, announcerLaterPollMs = 50, announcerFrequentPollingMs = 200;

        /** How long the announcer leaves a pick to the host's re-read where its loop or a view will deliver one:
            that re-read tells the host's controls, output changes would not. */
        constexpr juce::uint32 longestRereadWaitMs = 250;

        /** The component handler the host gave the controller last: null once it has withdrawn it. JUCE's
            client controller is the SDK's EditController, which keeps it. */
        Steinberg::Vst::IComponentHandler* currentHandlerOf (Steinberg::Vst::IEditController& controller)
        {
            return static_cast<Steinberg::Vst::EditController&> (controller).getComponentHandler();
        }

        /** The context the host initialised the controller with: its host application object. */
        Steinberg::FUnknown* hostContextOf (Steinberg::Vst::IEditController& controller)
        {
            return static_cast<Steinberg::Vst::EditController&> (controller).getHostContext();
        }

        /** The name the host gives for itself; empty when it gives none. */
        juce::String hostNameOf (Steinberg::Vst::IEditController& controller)
        {
            auto* context = hostContextOf (controller);
            void* found = nullptr;
            if (context == nullptr || context->queryInterface (Steinberg::Vst::IHostApplication_iid, &found) != Steinberg::kResultOk || found == nullptr)
                return {};

            auto* application = static_cast<Steinberg::Vst::IHostApplication*> (found);
            Steinberg::Vst::String128 name {};
            const auto answered = application->getName (name) == Steinberg::kResultOk;
            application->release();
            name[std::size (name) - 1] = 0;
            return answered ? fromString128 (name) : juce::String();
        }

        /** The run loop an object of the host's offers, with a reference the caller hands on; null when none. */
        Steinberg::Linux::IRunLoop* runLoopOf (Steinberg::FUnknown* hostObject)
        {
            void* loop = nullptr;
            if (hostObject == nullptr || hostObject->queryInterface (Steinberg::Linux::IRunLoop_iid, &loop) != Steinberg::kResultOk)
                return nullptr;
            return static_cast<Steinberg::Linux::IRunLoop*> (loop);
        }
    } // namespace

    //==============================================================================
    /**
        The link's presence on the run loop the host offers: the host calls it from its loop on its UI thread, where
        a waiting request to read every value again is delivered, whichever thread the pick came on. It joins the
        loop on the UI thread and stays until the controller goes (a host's loop may only be called there).

        A pick wakes it through an event descriptor of its own (an eventfd), which the host's loop serves at its
        next turn. It also keeps a timer: Qtractor serves descriptors only from its loop's timer, which runs only
        while some timer is registered, and it waits in select() for a descriptor to be ready, up to the timer's
        interval, on its GUI thread: a ready descriptor (it watches each for writing too) keeps that wait from
        stalling its GUI.
    */
    class HostControllerLink::RunLoopClient final : public Steinberg::Linux::ITimerHandler,
                                                    public Steinberg::Linux::IEventHandler
    {
    public:
        explicit RunLoopClient (HostControllerLink& linkToServe)
            : link (&linkToServe)
            , wakeDescriptor (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
        {
        }

        ~RunLoopClient()
        {
            if (wakeDescriptor >= 0)
                close (wakeDescriptor);
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override
        {
            using Steinberg::FUnknownPrivate::iidEqual;
            if (iidEqual (queried, Steinberg::Linux::ITimerHandler_iid) || iidEqual (queried, Steinberg::FUnknown_iid))
                return handOut (static_cast<Steinberg::Linux::ITimerHandler*> (this), object);
            if (iidEqual (queried, Steinberg::Linux::IEventHandler_iid))
                return handOut (static_cast<Steinberg::Linux::IEventHandler*> (this), object);
            *object = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }

        Steinberg::uint32 PLUGIN_API release() override
        {
            const auto left = --references;
            if (left == 0)
                delete this;
            return (Steinberg::uint32) left;
        }

        void PLUGIN_API onTimer() override { serve(); }

        void PLUGIN_API onFDIsSet (Steinberg::Linux::FileDescriptor) override
        {
            // Nothing to read (EAGAIN) is a turn of a host that watches the descriptor for writing too.
            eventfd_t wakes = 0;
            eventfd_read (wakeDescriptor, &wakes);
            serve();
        }

        /** Takes a reference to the loop, or releases it when this is on a loop already; true when this is on
            a loop now. */
        bool joinRunLoop (Steinberg::Linux::IRunLoop* loop)
        {
            const juce::ScopedLock scope (linkLock);
            if (runLoop == nullptr && link != nullptr && loop->registerTimer (this, runLoopTimerMs) == Steinberg::kResultOk)
            {
                runLoop = loop;
                watchesDescriptor = wakeDescriptor >= 0 && loop->registerEventHandler (this, wakeDescriptor) == Steinberg::kResultTrue;
                return true;
            }
            loop->release();
            return runLoop != nullptr;
        }

        void leaveRunLoop()
        {
            const juce::ScopedLock scope (linkLock);
            if (runLoop == nullptr)
                return;
            if (watchesDescriptor)
                runLoop->unregisterEventHandler (this);
            runLoop->unregisterTimer (this);
            runLoop->release();
            runLoop = nullptr;
            watchesDescriptor = false;
        }

        bool isOnRunLoop() const
        {
            const juce::ScopedLock scope (linkLock);
            return runLoop != nullptr;
        }

        /** From any thread: the host's loop serves a waiting request at its next turn (a timer tick at the
            latest, where the descriptor is not watched). */
        void wake() const noexcept
        {
            if (wakeDescriptor >= 0)
                eventfd_write (wakeDescriptor, 1);
        }

        /** The link is going: this leaves the loop and never calls the link again. */
        void detach()
        {
            const juce::ScopedLock scope (linkLock);
            leaveRunLoop();
            link = nullptr;
        }

    private:
        template <typename Interface>
        Steinberg::tresult handOut (Interface* interface, void** object)
        {
            addRef();
            *object = interface;
            return Steinberg::kResultOk;
        }

        void serve()
        {
            const juce::ScopedLock scope (linkLock);
            if (link != nullptr)
                link->deliverHostReread();
        }

        std::atomic<int> references { 1 };
        juce::CriticalSection linkLock; // also held while this serves the link, so the link waits for it
        HostControllerLink* link = nullptr;
        const int wakeDescriptor;
        Steinberg::Linux::IRunLoop* runLoop = nullptr; // holds one reference while registered
        bool watchesDescriptor = false;

        JUCE_DECLARE_NON_COPYABLE (RunLoopClient)
    };

    //==============================================================================
    /** The link's own thread, which sends a picked program's values as output changes once a block has run:
        a thread of the plug-in's, so that the client keeps them for the next block instead of reporting edits. */
    class HostControllerLink::Announcer final : private juce::Thread
    {
    public:
        explicit Announcer (HostControllerLink& linkToServe)
            : juce::Thread ("Tharnly host announcer")
            , link (linkToServe)
        {
            startThread();
        }

        ~Announcer() override
        {
            signalThreadShouldExit();
            notify();
            stopThread (-1);
        }

        /** New values wait: look for the first block from now on. */
        void wake() { notify(); }

    private:
        void run() override
        {
            int polledMs = 0;
            while (! threadShouldExit())
            {
                if (! link.hasPickedValuesWaiting())
                {
                    polledMs = 0;
                    wait (-1);
                }
                else if (link.hasBlockRunSincePick() && ! link.isLeftToHostReread())
                {
                    link.deliverPickedValues();
                }
                else
                {
                    const auto pollMs = polledMs < announcerFrequentPollingMs ? announcerFirstPollMs : announcerLaterPollMs;
                    wait (pollMs);
                    polledMs += pollMs;
                }
            }
        }

        HostControllerLink& link;

        JUCE_DECLARE_NON_COPYABLE (Announcer)
    };

    //==============================================================================
    HostControllerLink::HostControllerLink()
        : runLoopClient (new RunLoopClient (*this))
    {
    }

    HostControllerLink::~HostControllerLink()
    {
        // The announcer goes first: it works on this link.
        announcer.reset();
        runLoopClient->detach();
        runLoopClient->release();
    }

    void HostControllerLink::listenerAdded (juce::AudioProcessorListener* listener)
    {
        // The client's controller is a processor listener and an IEditController in one object.
        auto* asController = dynamic_cast<Steinberg::Vst::IEditController*> (listener);
        if (asController == nullptr)
            return;

        // The host initialised the controller before connecting it, so its name is known by now; it connects on
        // its UI thread.
        hostBuiltOnArdour.store (isBuiltOnArdour (hostNameOf (*asController)));
        hostUiThread.store (std::this_thread::get_id());

        {
            const juce::ScopedLock scope (lock);
            controllerListener = listener;
            controller = asController;
            parameterIds.clear();
            hasProgramParameter = false;
        }

        // A loop the host offers is joined here, on its UI thread, for the controller's life.
        joinOfferedRunLoop();
    }

    void HostControllerLink::listenerRemoved (juce::AudioProcessorListener* listener)
    {
        {
            const juce::ScopedLock scope (lock);
            if (listener != controllerListener)
                return;

            // The controller is going (it stops listening when terminated), and with it the host's handler.
            controllerListener = nullptr;
            controller = nullptr;
            parameterIds.clear();
            hasProgramParameter = false;
            pickedValues.clear();
            pickedValuesWaiting.store (false);
        }

        rereadPending.store (false);
        runLoopClient->leaveRunLoop();
    }

    bool HostControllerLink::hasController() const
    {
        const juce::ScopedLock scope (lock);
        return controller != nullptr;
    }

    bool HostControllerLink::mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        if (! parameterIds.empty())
            return true;

        // The client lists the processor's parameters first and in order, then its own (bypass, program);
        // a title that differs means some other layout, and then nothing goes through the controller.
        if (controller->getParameterCount() < parameters.size())
            return false;

        std::vector<juce::uint32> ids;
        for (int index = 0; index < parameters.size(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo (index, info) != Steinberg::kResultOk
                || fromString128 (info.title) != parameters[index]->getName (128))
                return false;
            ids.push_back (info.id);
        }

        for (Steinberg::int32 index = parameters.size(); index < controller->getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo (index, info) == Steinberg::kResultOk
                && (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programParameterId = info.id;
                hasProgramParameter = true;
            }
        }

        parameterIds = std::move (ids);
        return true;
    }

    bool HostControllerLink::setThroughController (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                                   juce::AudioProcessorParameter& parameter,
                                                   float normalised)
    {
        const juce::ScopedLock scope (lock);
        const auto index = parameter.getParameterIndex();
        if (controller == nullptr || ! mapParameterIds (parameters) || ! juce::isPositiveAndBelow (index, (int) parameterIds.size()))
            return false;

        controller->setParamNormalized (parameterIds[(size_t) index], (Steinberg::Vst::ParamValue) normalised);

        // What the parameter holds for this value, through its own range and rounding.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
        const auto held = ranged != nullptr ? ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised)) : normalised;
        return std::abs (parameter.getValue() - held) < sameNormalisedValue;
    }

    void HostControllerLink::showProgramOnController (int program, int numPrograms)
    {
        const juce::ScopedLock scope (lock);
        if (controller == nullptr || ! hasProgramParameter || numPrograms < 2)
            return;

        // The client's "Program" parameter counts its steps from 0 to the last program.
        controller->setParamNormalized (programParameterId, (Steinberg::Vst::ParamValue) program / (Steinberg::Vst::ParamValue) (numPrograms - 1));
    }

    void HostControllerLink::showStateOnController (const juce::Array<juce::AudioProcessorParameter*>& parameters, int program, int numPrograms)
    {
        const juce::ScopedLock scope (lock);
        if (controller == nullptr || ! mapParameterIds (parameters))
            return;

        for (int index = 0; index < (int) parameterIds.size(); ++index)
            controller->setParamNormalized (parameterIds[(size_t) index], (Steinberg::Vst::ParamValue) parameters[index]->getValue());
        showProgramOnController (program, numPrograms);
    }

    bool HostControllerLink::isBuiltOnArdour (const juce::String& hostName)
    {
        // Ardour's own name, and those of the hosts built on its code.
        for (const auto* known : { "Ardour", "Mixbus", "LiveTrax" })
            if (hostName.containsIgnoreCase (known))
                return true;
        return false;
    }

    Steinberg::Vst::IComponentHandler* HostControllerLink::referHostHandler() const
    {
        const juce::ScopedLock scope (lock);
        auto* handler = controller != nullptr ? currentHandlerOf (*controller) : nullptr;
        if (handler != nullptr)
            handler->addRef();
        return handler;
    }

    bool HostControllerLink::isOnHostUiThread() const noexcept
    {
        return std::this_thread::get_id() == hostUiThread.load() && juce::Thread::getCurrentThread() == nullptr;
    }

    Steinberg::Linux::IRunLoop* HostControllerLink::referOfferedRunLoop() const
    {
        // The host application object (the context the controller was initialised with) first: it offers its
        // loop from the start where it offers one (Qtractor, Ardour 8.7 and later); a handler may offer one only
        // later (Ardour 7.3, once the plug-in's window has been opened).
        const juce::ScopedLock scope (lock);
        if (controller == nullptr)
            return nullptr;
        auto* loop = runLoopOf (hostContextOf (*controller));
        return loop != nullptr ? loop : runLoopOf (currentHandlerOf (*controller));
    }

    bool HostControllerLink::joinOfferedRunLoop()
    {
        if (runLoopClient->isOnRunLoop())
            return true;
        if (! isOnHostUiThread())
            return false;
        auto* loop = referOfferedRunLoop();
        return loop != nullptr && runLoopClient->joinRunLoop (loop);
    }

    void HostControllerLink::requestHostReread()
    {
        auto* handler = referHostHandler();
        if (handler == nullptr)
            return; // outside a VST3 client, or a host that gave no handler: nobody to ask

        rereadPending.store (true);

        // Off the host's UI thread the request only waits for the loop. On it, only a query and a registration
        // with the host's loop happen here when it offers one (Ardour 7.3's handler offers one only once the
        // plug-in's window has been opened).
        const auto onUiThread = isOnHostUiThread();
        const auto onHostsLoop = (onUiThread && joinOfferedRunLoop()) || runLoopClient->isOnRunLoop();
        if (onHostsLoop)
            runLoopClient->wake();

        // With no loop, on the stack of the host's call as the SDK's example does, unless the host is built on
        // Ardour's code (which may hold a lock here) or a view's loop will take the request.
        if (onUiThread && ! onHostsLoop && ! viewOpen.load() && ! hostBuiltOnArdour.load() && rereadPending.exchange (false))
            askHostToReread (*handler);
        handler->release();
    }

    void HostControllerLink::askHostToReread (Steinberg::Vst::IComponentHandler& handler)
    {
        handler.restartComponent (Steinberg::Vst::kParamValuesChanged);
        rereadsDelivered.fetch_add (1);
    }

    void HostControllerLink::deliverHostReread()
    {
        // The plug-in's own threads, the client's message thread while no view is attached among them, are never
        // the host's UI thread.
        if (! rereadPending.load() || ! isOnHostUiThread())
            return;

        auto* handler = referHostHandler();
        if (handler == nullptr)
            return;

        if (rereadPending.exchange (false))
            askHostToReread (*handler);
        handler->release();
    }

    //==============================================================================
    void HostControllerLink::announcePickedValues (juce::AudioProcessor& processor, std::vector<PickedValue> values)
    {
        if (! hostBuiltOnArdour.load())
            return;

        {
            // A later pick replaces what an earlier one left.
            const juce::ScopedLock scope (lock);
            pickingProcessor = &processor;
            pickedValues = std::move (values);
            blocksAtPick.store (blocksStarted.load (std::memory_order_acquire));
            rereadsAtPick = rereadsDelivered.load();
            pickTimeMs.store (juce::Time::getMillisecondCounter());
            pickedValuesWaiting.store (controllerListener != nullptr && ! pickedValues.empty());
            if (! pickedValuesWaiting.load())
                return;
            if (announcer == nullptr)
                announcer = std::make_unique<Announcer> (*this);
        }
        announcer->wake();
    }

    void HostControllerLink::dropPickedValues()
    {
        const juce::ScopedLock scope (lock);
        pickedValues.clear();
        pickedValuesWaiting.store (false);
    }

    bool HostControllerLink::hasBlockRunSincePick() const noexcept
    {
        return blocksStarted.load (std::memory_order_acquire) != blocksAtPick.load();
    }

    bool HostControllerLink::isLeftToHostReread() const
    {
        return rereadPending.load() && (runLoopClient->isOnRunLoop() || viewOpen.load())
               && juce::Time::getMillisecondCounter() - pickTimeMs.load() < longestRereadWaitMs;
    }

    void HostControllerLink::deliverPickedValues()
    {
        // Under the lock: a state load or the controller's end waits for it, and one that came first dropped
        // the values. A block has run since the pick, so what the host queued before it has reached the
        // parameters: a value that no longer holds what the pick wrote is the host's or the user's since.
        const juce::ScopedLock scope (lock);
        if (! pickedValuesWaiting.load() || ! hasBlockRunSincePick())
            return;

        // The host read every value again since the pick: its copy holds them, and it told its controls. Else the
        // client's controller keeps a change reported off its message thread for the next block's output.
        if (controllerListener != nullptr && rereadsDelivered.load() == rereadsAtPick)
            for (const auto& picked : pickedValues)
                if (std::abs (picked.parameter->getValue() - picked.normalised) < sameNormalisedValue)
                    controllerListener->audioProcessorParameterChanged (pickingProcessor, picked.parameter->getParameterIndex(), picked.normalised);

        pickedValues.clear();
        pickedValuesWaiting.store (false);
    }
} // namespace tharnly
