#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Steinberg
{
    namespace Linux
    {
        class IRunLoop;
    } // namespace Linux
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

        The host's UI thread is the thread that connected the controller. The host is only ever called there:
        - where the host offers its own loop, the request to read the values again comes from there, at its next
          turn, and never on the stack of its call: its host application object or its component handler offers a
          run loop (Linux::IRunLoop), which the link joins on the UI thread when the controller is connected (or
          at a later pick there, for a handler that offers its loop only later) and stays on until the controller
          goes; or a plug-in view is attached, whose message loop runs on the host's UI thread and where the
          editor's timer offers the request;
        - otherwise on the stack of a pick made on the UI thread, as the VST3 SDK's own program-change example
          asks, except in a host known to hold a lock there that restartComponent takes again (Ardour before 8.7,
          and the hosts built on its code): there the request waits for a loop or a view, a stale display being
          preferred to a hang.
        A pick on any other thread of the host's (Qtractor picks from its MIDI thread) only marks the request for
        the loop. The host's handler is read from the controller each time, so a handler the host has withdrawn is
        never called, and nothing is called once the controller is terminated. Nothing is ever asked from a thread
        of the plug-in's own: JUCE's hosting runs such a restart on a later turn of its loop, possibly on an
        instance it has deleted meanwhile.

        A host that keeps its own copy of every value and writes a value it set back into the controller when it
        next reads it (Ardour and the hosts built on its code) must take a pick into that copy before it reads:
        - where it offers a loop, the re-read comes at the loop's next turn, and takes the program in and tells the
          host's controls;
        - otherwise, or when that re-read is late, the values the pick wrote are sent as output parameter changes
          from a thread of the link's own once a block has run since the pick (the host takes those into its copy
          without telling its controls), unless a state was loaded or the user picked a program meanwhile (a
          session that restores a program and then its state must keep its state), and only those that still hold
          what the pick wrote.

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
            one, else on its stack when this is its UI thread, unless it is known to hold a lock here (see the
            class notes).
        */
        void requestHostReread();

        /** The host loaded a state: it reads every value again by itself, and the request is dropped. */
        void dropHostReread() noexcept { rereadPending.store (false); }

        /**
            Asks the host to read every value again when a request waits and this is the host's UI thread: the
            message loop of the plug-in's own thread never calls the host.
        */
        void deliverHostReread();

        /** A plug-in view opened or closed: while one is open the editor's timer offers a waiting request. */
        void setViewOpen (bool isOpen) noexcept { viewOpen.store (isOpen); }

        /** One value a program the host picked wrote through the controller, as the parameter holds it. */
        struct PickedValue
        {
            juce::AudioProcessorParameter* parameter;
            float normalised;
        };

        /**
            A host that keeps its own copy of the values is sent these as output parameter changes once a block
            has run, unless dropPickedValues comes first. Elsewhere nothing happens. The parameters are the
            processor's and must outlive this link.
        */
        void announcePickedValues (juce::AudioProcessor& processor, std::vector<PickedValue> values);

        /** A state was loaded or the user picked a program: values a host pick left to announce are dropped. */
        void dropPickedValues();

        /** Called by the audio thread as each block starts: lock-free. */
        void noteBlockStarted() noexcept { blocksStarted.fetch_add (1, std::memory_order_release); }

        /**
            True for the hosts built on Ardour's code, by the name they give (IHostApplication::getName): Ardour
            itself, Mixbus and LiveTrax. None of them offers its version through VST3. Before 8.7 they hold a
            non-recursive lock around a program change and take it again in restartComponent, and to their current
            sources they keep their own copy of every value and write a value they set back into the controller when
            they next read it.
        */
        static bool isBuiltOnArdour (const juce::String& hostName);

    private:
        class RunLoopClient;
        class Announcer;

        /** The thread that connected the controller, and never one of the plug-in's own. */
        bool isOnHostUiThread() const noexcept;

        /** The controller's parameter ID for each of the processor's parameters (by index), read from the
            controller the first time it is needed: the client lists them only after it starts listening. */
        bool mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters);

        /** The handler the host gave the controller last, with a reference the caller releases; null when there
            is no controller or the host has withdrawn it. */
        Steinberg::Vst::IComponentHandler* referHostHandler() const;

        /** The run loop the host application object or else the handler offers, with a reference the caller
            hands on; null when neither offers one. */
        Steinberg::Linux::IRunLoop* referOfferedRunLoop() const;

        /** On the host's UI thread only: puts the link's timer on the run loop the host offers, if it is not on
            one yet; false when it offers none. */
        bool joinOfferedRunLoop();

        /** On the host's UI thread: restartComponent (kParamValuesChanged), counted. */
        void askHostToReread (Steinberg::Vst::IComponentHandler& handler);

        /** For the announcer: whether values wait and a block has run since the pick. */
        bool hasPickedValuesWaiting() const noexcept { return pickedValuesWaiting.load(); }
        bool hasBlockRunSincePick() const noexcept;
        /** A re-read is on its way from the host's loop or a view, and the pick is recent: the re-read tells the
            host's controls, which output changes do not. */
        bool isLeftToHostReread() const;
        /** Sends the waiting values that still hold what the pick wrote as the client's output changes. */
        void deliverPickedValues();

        mutable juce::CriticalSection lock;
        juce::AudioProcessorListener* controllerListener = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        std::vector<juce::uint32> parameterIds;
        juce::uint32 programParameterId = 0;
        bool hasProgramParameter = false;

        std::atomic<std::thread::id> hostUiThread {};
        std::atomic<bool> hostBuiltOnArdour { false }; // holds a lock around a pick, and writes its copy back
        std::atomic<bool> rereadPending { false };
        std::atomic<bool> viewOpen { false };
        RunLoopClient* runLoopClient = nullptr; // holds one reference while this link lives
        std::atomic<juce::uint32> rereadsDelivered { 0 };

        // Values a host pick left to announce (guarded by lock), and the block count when it was made.
        juce::AudioProcessor* pickingProcessor = nullptr;
        std::vector<PickedValue> pickedValues;
        std::atomic<juce::uint32> blocksAtPick { 0 };
        juce::uint32 rereadsAtPick = 0;
        std::atomic<juce::uint32> pickTimeMs { 0 };
        std::atomic<bool> pickedValuesWaiting { false };
        std::atomic<juce::uint32> blocksStarted { 0 };
        std::unique_ptr<Announcer> announcer;

        JUCE_DECLARE_NON_COPYABLE (HostControllerLink)
    };
} // namespace tharnly
