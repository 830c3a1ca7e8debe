#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace Steinberg
{
    namespace Vst
    {
        class IComponentHandler;
        class IEditController;
    } // namespace Vst
} // namespace Steinberg

namespace tharnly
{
    /**
        The plug-in's way to its VST3 edit controller (JUCE's client) and, through it, to the host's component
        handler, for a program the host picked and for a state the host loaded.

        VST3 applies such a program in the controller and has the host read every value again
        (restartComponent with kParamValuesChanged). Writing each value through the controller updates the
        controller's view and the parameter at once, with no edit calls: the client marks that write as the
        host's own, so nothing waits for the next block either.

        The request to read the values again goes where the host can take it:
        - where the host offers its own loop, from there, on its UI thread and never on the stack of its call:
          its component handler or its host application object offers a run loop (Linux::IRunLoop), where a
          timer of the link's offers the request, or a plug-in view is attached, whose message loop runs on the
          host's UI thread and where the editor's timer offers it;
        - otherwise on the stack of the host's call, as the VST3 SDK's own program-change example asks, except
          in a host known to hold a lock there that restartComponent takes again (Ardour before 8.7, and the
          hosts built on its code): there the request waits for a loop or a view, a stale display being preferred
          to a hang.
        The host's handler is read from the controller each time, so a handler the host has withdrawn is never
        called, and nothing is called once the controller is terminated. Nothing is ever asked from a thread of
        the plug-in's own: JUCE's hosting runs such a restart on a later turn of its loop, possibly on an
        instance it has deleted meanwhile.

        After a state load the controller is shown every loaded value: a host that loads through the component
        alone (JUCE's client ignores parameter changes while it loads) may read the controller back and send its
        values to the next block.

        The controller is the processor listener JUCE's client registers (it is one IEditController). Outside
        a VST3 client there is none and nothing here does anything.
    */
    class HostControllerLink
    {
    public:
        HostControllerLink();
        ~HostControllerLink();

        /** A listener the processor gained or lost; kept while it is the client's edit controller. */
        void listenerAdded (juce::AudioProcessorListener* listener);
        void listenerRemoved (juce::AudioProcessorListener* listener);

        /** True inside a VST3 client: there is a controller to write through. */
        bool hasController() const;

        /**
            Sets one parameter through the controller, as a host's own setParamNormalized would. True when the
            parameter now holds the value; false when there is no controller or the client left the value to
            the host's next block (it does so while the host's transport plays).
        */
        bool setThroughController (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                   juce::AudioProcessorParameter& parameter,
                                   float normalised);

        /** Shows the program on the controller's "Program" parameter, so a re-read keeps it. */
        void showProgramOnController (int program, int numPrograms);

        /**
            Shows every parameter's value and the program on the controller, as the host's own
            setComponentState would. The values are the parameters' already, so nothing reaches the processor.
        */
        void showStateOnController (const juce::Array<juce::AudioProcessorParameter*>& parameters, int program, int numPrograms);

        /**
            The host picked a program: it is asked to read every value again, from its own loop where it offers
            one, else here on its stack unless it is known to hold a lock here (see the class notes).
        */
        void requestHostReread();

        /** The host loaded a state: it reads every value again by itself, and the request is dropped. */
        void dropHostReread() noexcept { rereadPending.store (false); }

        /**
            Asks the host to read every value again when a request waits and this is the host's own loop on
            its UI thread: the message loop of the plug-in's own thread never calls the host.
        */
        void deliverHostReread();

        /** A plug-in view opened or closed: while one is open the editor's timer offers a waiting request. */
        void setViewOpen (bool isOpen) noexcept { viewOpen.store (isOpen); }

        /**
            True for the hosts known to hold a non-recursive lock around a program change and to take it again
            in restartComponent: Ardour before 8.7 and the hosts built on its code, by the name they give
            (IHostApplication::getName). None of them offers its version through VST3, so later Ardours are
            treated alike.
        */
        static bool holdsLockAroundProgramChange (const juce::String& hostName);

    private:
        class RunLoopTimer;

        bool isHostRereadPending() const noexcept { return rereadPending.load(); }

        /** The controller's parameter ID for each of the processor's parameters (by index), read from the
            controller the first time it is needed: the client lists them only after it starts listening. */
        bool mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters);

        /** The handler the host gave the controller last, with a reference the caller releases; null when there
            is no controller or the host has withdrawn it. */
        Steinberg::Vst::IComponentHandler* referHostHandler() const;

        /** Puts the link's timer on the run loop that the handler or the host application object offers; false
            when neither offers one. */
        bool joinOfferedRunLoop (Steinberg::Vst::IComponentHandler& handler);

        mutable juce::CriticalSection lock;
        juce::AudioProcessorListener* controllerListener = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        std::vector<juce::uint32> parameterIds;
        juce::uint32 programParameterId = 0;
        bool hasProgramParameter = false;

        std::atomic<bool> hostHoldsLockAroundProgramChange { false };
        std::atomic<bool> rereadPending { false };
        std::atomic<bool> viewOpen { false };
        RunLoopTimer* runLoopTimer = nullptr; // holds one reference while this link lives

        JUCE_DECLARE_NON_COPYABLE (HostControllerLink)
    };
} // namespace tharnly
