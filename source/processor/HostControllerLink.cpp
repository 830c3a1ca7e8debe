#include "processor/HostControllerLink.h"

#include "processor/HostAnnouncer.h"
#include "processor/HostRunLoopClient.h"
#include "processor/Vst3Interfaces.h"

#include <iterator>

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

        /** How long the announcer leaves a pick to the host's re-read where its loop or a view will deliver one:
            that re-read tells the host's controls, output changes would not. */
        constexpr juce::uint32 longestRereadWaitMs = 250;

        /** How many of the user's edits go to a host that takes none in a burst, each time its audio thread has
            emptied its queue of input changes: Qtractor's holds 8 parameters before it grows, and room is left
            for values of its own (its MIDI program route, its form). */
        constexpr size_t editsPerHostCycle = 6;

        /** Blocks that start after the last edits went in before the next go: the first may have read the queue
            before they came, the second has read them, and its end emptied the queue once a third has started. */
        constexpr juce::uint32 blocksBetweenEditBatches = 2;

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
    HostControllerLink::HostControllerLink (juce::AudioProcessor& processorToServe)
        : processor (processorToServe)
        , runLoopClient (new HostRunLoopClient ([this] { serveHost(); }))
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
        const auto hostName = hostNameOf (*asController);
        hostBuiltOnArdour.store (isBuiltOnArdour (hostName));
        hostQueuesOffItsAudioThread.store (queuesOffItsAudioThread (hostName));
        hostUiThread.store (std::this_thread::get_id());

        {
            const juce::ScopedLock scope (lock);
            controllerListener = listener;
            controller = asController;
            parameterIds.clear();
            hasProgramParameter = false;
        }

        // A loop the host offers is joined here, on its UI thread, for the controller's life; a host that is
        // never asked to re-read has nothing to take from it.
        if (! hostQueuesOffItsAudioThread.load())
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
            pacedEdits.clear();
        }

        rereadPending.store (false);
        runLoopClient->leaveRunLoop();
    }

    bool HostControllerLink::hasController() const
    {
        const juce::ScopedLock scope (lock);
        return controller != nullptr;
    }

    bool HostControllerLink::mapParameterIds()
    {
        if (! parameterIds.empty())
            return true;

        // The client lists the processor's parameters first and in order, then its own (bypass, program);
        // a title that differs means some other layout, and then nothing goes through the controller.
        const auto& parameters = processor.getParameters();
        if (controller->getParameterCount() < parameters.size())
            return false;

        std::vector<juce::uint32> ids;
        for (int index = 0; index < parameters.size(); ++index)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo (index, info) != Steinberg::kResultOk
                || fromString128 (info.title) != parameters[index]->getName (128))
                return false;
            ids.push_back (info.id);
        }

        for (Steinberg::int32 index = parameters.size(); index < controller->getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info {};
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

    bool HostControllerLink::setThroughController (juce::AudioProcessorParameter& parameter, float normalised)
    {
        const juce::ScopedLock scope (lock);
        const auto index = parameter.getParameterIndex();
        if (controller == nullptr || ! mapParameterIds() || ! juce::isPositiveAndBelow (index, (int) parameterIds.size()))
            return false;

        controller->setParamNormalized (parameterIds[(size_t) index], (Steinberg::Vst::ParamValue) normalised);

        // What the parameter holds for this value, through its own range and rounding.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
        const auto held = ranged != nullptr ? ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised)) : normalised;
        return std::abs (parameter.getValue() - held) < sameNormalisedValue;
    }

    void HostControllerLink::showProgram (int program)
    {
        const auto numPrograms = processor.getNumPrograms();
        if (controller == nullptr || ! mapParameterIds() || ! hasProgramParameter || numPrograms < 2)
            return;

        // The client's "Program" parameter counts its steps from 0 to the last program.
        controller->setParamNormalized (programParameterId, (Steinberg::Vst::ParamValue) program / (Steinberg::Vst::ParamValue) (numPrograms - 1));
    }

    void HostControllerLink::showProgramOnController (int program)
    {
        const juce::ScopedLock scope (lock);
        showProgram (program);
    }

    void HostControllerLink::showValuesOnController()
    {
        const juce::ScopedLock scope (lock);
        showParameterValuesOnController();
        showProgram (processor.getCurrentProgram());
    }

    void HostControllerLink::showParameterValuesOnController()
    {
        const juce::ScopedLock scope (lock);
        if (controller == nullptr || ! mapParameterIds())
            return;

        // A value the controller holds already is left alone; one it lags behind is the parameter's own, so the
        // client passes nothing on to the processor.
        const auto& parameters = processor.getParameters();
        for (size_t index = 0; index < parameterIds.size(); ++index)
        {
            const auto value = parameters[(int) index]->getValue();
            if (std::abs (controller->getParamNormalized (parameterIds[index]) - (Steinberg::Vst::ParamValue) value) >= sameNormalisedValue)
                controller->setParamNormalized (parameterIds[index], (Steinberg::Vst::ParamValue) value);
        }
    }

    bool HostControllerLink::isBuiltOnArdour (const juce::String& hostName)
    {
        // Ardour's own name, and those of the hosts built on its code.
        for (const auto* known : { "Ardour", "Mixbus", "LiveTrax" })
            if (hostName.containsIgnoreCase (known))
                return true;
        return false;
    }

    bool HostControllerLink::queuesOffItsAudioThread (const juce::String& hostName)
    {
        return hostName.containsIgnoreCase ("Qtractor");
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

    std::vector<float> HostControllerLink::currentValues() const
    {
        std::vector<float> values;
        for (const auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    //==============================================================================
    void HostControllerLink::requestHostReread()
    {
        // A host that would queue what the re-read changes under its audio thread is never asked.
        if (hostQueuesOffItsAudioThread.load())
            return;

        auto* handler = referHostHandler();
        if (handler == nullptr)
            return; // outside a VST3 client, or a host that gave no handler: nobody to ask

        {
            const juce::ScopedLock scope (lock);
            valuesAtRequest = currentValues();
        }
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
        {
            const juce::ScopedLock scope (lock);
            const auto now = currentValues();
            for (size_t index = 0; index < now.size() && index < valuesAtRequest.size(); ++index)
                if (std::abs (now[index] - valuesAtRequest[index]) >= sameNormalisedValue)
                    return; // the host sent values of its own since: the request is dropped
        }

        showValuesOnController();
        handler.restartComponent (Steinberg::Vst::kParamValuesChanged);
        rereadsDelivered.fetch_add (1);
    }

    void HostControllerLink::serveHost()
    {
        // The plug-in's own threads, the client's message thread while no view is attached among them, are never
        // the host's UI thread.
        if (! isOnHostUiThread())
            return;

        if (rereadPending.load())
        {
            if (auto* handler = referHostHandler())
            {
                if (rereadPending.exchange (false))
                    askHostToReread (*handler);
                handler->release();
            }
        }
        deliverPacedEdits();
    }

    //==============================================================================
    void HostControllerLink::announcePickedValues (std::vector<PickedValue> values)
    {
        if (! hostBuiltOnArdour.load())
            return;

        {
            // A later pick replaces what an earlier one left.
            const juce::ScopedLock scope (lock);
            pickedValues = std::move (values);
            blocksAtPick.store (blocksStarted.load (std::memory_order_acquire));
            rereadsAtPick = rereadsDelivered.load();
            pickTimeMs.store (juce::Time::getMillisecondCounter());
            pickedValuesWaiting.store (controllerListener != nullptr && ! pickedValues.empty());
            if (! pickedValuesWaiting.load())
                return;
            if (announcer == nullptr)
                announcer = std::make_unique<HostAnnouncer> (HostAnnouncer::Work {
                    [this] { return pickedValuesWaiting.load(); },
                    [this] { return hasBlockRunSincePick() && ! isLeftToHostReread(); },
                    [this] { deliverPickedValues(); } });
        }
        announcer->wake();
    }

    void HostControllerLink::dropPickedValues()
    {
        const juce::ScopedLock scope (lock);
        pickedValues.clear();
        pickedValuesWaiting.store (false);
        pacedEdits.clear();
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
                    controllerListener->audioProcessorParameterChanged (&processor, picked.parameter->getParameterIndex(), picked.normalised);

        pickedValues.clear();
        pickedValuesWaiting.store (false);

        // The host's copy holds the pick now: a re-read still waiting could only take older values over what the
        // host sets from here on.
        rereadPending.store (false);
    }

    //==============================================================================
    void HostControllerLink::reportPacedEdits (std::vector<PickedValue> values, int program)
    {
        {
            const juce::ScopedLock scope (lock);
            pacedEdits.clear();
            if (controller == nullptr || ! mapParameterIds())
                return;
            for (const auto& value : values)
            {
                const auto index = value.parameter->getParameterIndex();
                if (juce::isPositiveAndBelow (index, (int) parameterIds.size()))
                    pacedEdits.push_back ({ parameterIds[(size_t) index], value.parameter, value.normalised });
            }
            const auto numPrograms = processor.getNumPrograms();
            if (hasProgramParameter && numPrograms > 1)
                pacedEdits.push_back ({ programParameterId, nullptr, (float) program / (float) (numPrograms - 1) });
            editBatchSent = false;
        }
        serveHost();
    }

    void HostControllerLink::deliverPacedEdits()
    {
        std::vector<PacedEdit> batch;
        {
            const juce::ScopedLock scope (lock);
            const auto blocks = blocksStarted.load (std::memory_order_acquire);
            if (pacedEdits.empty() || (editBatchSent && blocks - blocksAtEditBatch < blocksBetweenEditBatches))
                return;

            while (! pacedEdits.empty() && batch.size() < editsPerHostCycle)
            {
                batch.push_back (pacedEdits.front());
                pacedEdits.pop_front();
            }
            blocksAtEditBatch = blocks;
            editBatchSent = true;
        }

        auto* handler = referHostHandler();
        if (handler == nullptr)
            return;
        const auto numPrograms = processor.getNumPrograms();
        const auto programNow = numPrograms > 1 ? (float) processor.getCurrentProgram() / (float) (numPrograms - 1) : 0.0f;
        for (const auto& edit : batch)
        {
            const auto heldNow = edit.parameter != nullptr ? edit.parameter->getValue() : programNow;
            if (std::abs (heldNow - edit.normalised) >= sameNormalisedValue)
                continue;
            handler->beginEdit (edit.id);
            handler->performEdit (edit.id, (Steinberg::Vst::ParamValue) edit.normalised);
            handler->endEdit (edit.id);
        }
        handler->release();
    }
} // namespace tharnly
