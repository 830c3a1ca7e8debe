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
        handler, for a program the host picked.

        VST3 applies such a program in the controller and has the host read every value again
        (restartComponent with kParamValuesChanged). Writing each value through the controller updates the
        controller's view and the parameter at once, with no edit calls: the client marks that write as the
        host's own, so nothing waits for the next block either.

        The request to read the values again is never made on the stack of the host's call, and never off the
        host's UI thread: a host may hold its own locks while it calls the plug-in and take them again in
        restartComponent (Ardour before 8.10 waits on itself), and JUCE's hosting runs a restart that comes
        from another thread on a later turn of its loop, possibly on an instance it has deleted meanwhile. The
        request waits until the host's own loop calls the plug-in:
        - while a plug-in view is attached, JUCE's message loop runs on the host's UI thread through the run
          loop the host gave the view, and the editor's timer offers the request there;
        - otherwise, when the host's component handler offers its run loop (Linux::IRunLoop), a timer
          registered with that loop offers it.
        With neither, the host's display of the program stays as it was until a view opens: a stale display
        is preferred to a hang. The host's handler is read from the controller each time, so a handler the
        host has withdrawn is never called, and nothing is called once the controller is terminated.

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

        /** The host picked a program: it is asked to read every value again from its own loop, not here. */
        void requestHostReread();

        /** The host loaded a state: it reads every value again by itself, and the request is dropped. */
        void dropHostReread() noexcept { rereadPending.store (false); }

        /**
            Asks the host to read every value again when a request waits and this is the host's own loop on
            its UI thread: the message loop of the plug-in's own thread never calls the host.
        */
        void deliverHostReread();

    private:
        class RunLoopTimer;

        bool isHostRereadPending() const noexcept { return rereadPending.load(); }

        /** The controller's parameter ID for each of the processor's parameters (by index), read from the
            controller the first time it is needed: the client lists them only after it starts listening. */
        bool mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters);

        /** The handler the host gave the controller last, with a reference the caller releases; null when there
            is no controller or the host has withdrawn it. */
        Steinberg::Vst::IComponentHandler* referHostHandler() const;

        mutable juce::CriticalSection lock;
        juce::AudioProcessorListener* controllerListener = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        std::vector<juce::uint32> parameterIds;
        juce::uint32 programParameterId = 0;
        bool hasProgramParameter = false;

        std::atomic<bool> rereadPending { false };
        RunLoopTimer* runLoopTimer = nullptr; // holds one reference while this link lives

        JUCE_DECLARE_NON_COPYABLE (HostControllerLink)
    };
} // namespace tharnly
