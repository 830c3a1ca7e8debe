#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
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
    class HostAnnouncer;
    class HostRunLoopClient;

    /**
        The plug-in's way to its VST3 edit controller (JUCE's client) and, through it, to the host's component
        handler, for a program the host picked, a program the user picked and a state the host loaded.

        VST3 applies such a program in the controller and has the host read every value again
        (restartComponent with kParamValuesChanged). Writing each value through the controller updates the
        controller's view and the parameter at once, with no edit calls: the client marks that write as the
        host's own, so nothing waits for the next block either.

        A re-read tells the host what the plug-in runs only while the controller holds it: JUCE's client applies a
        block's input changes to the processor without telling the controller, and a host that writes what it
        read back into the plug-in (Ardour, Qtractor) would otherwise revert them. So the controller is shown every
        value before each re-read. A re-read that waits is dropped once the host holds the values some other way
        (the announcement below, a state load) or has sent values of its own since (a value the processor holds
        differs from what it held at the request): asked then, it could only take older values over newer ones.

        The host's UI thread is the thread that connected the controller. The host is only ever called there:
        - where the host offers its own loop, the request to read the values again comes from there, at its next
          turn, and never on the stack of its call: its host application object or its component handler offers a
          run loop (Linux::IRunLoop), which the link joins on the UI thread when the controller is connected (or
          at a later pick there, for a handler that offers its loop only later) and stays on until the controller
          goes; or a plug-in view is attached, whose message loop runs on the host's UI thread and where the
          editor's timer serves the link;
        - otherwise on the stack of a pick made on the UI thread, as the VST3 SDK's own program-change example
          asks, except in a host known to hold a lock there that restartComponent takes again (Ardour before 8.7,
          and the hosts built on its code): there the request waits for a loop or a view, a stale display being
          preferred to a hang.
        A pick on any other thread of the host's only marks the request for the loop. The host's handler is read
        from the controller each time, so a handler the host has withdrawn is never called, and nothing is called
        once the controller is terminated. Nothing is ever asked from a thread of the plug-in's own: JUCE's hosting
        runs such a restart on a later turn of its loop, possibly on an instance it has deleted meanwhile.

        A host that keeps its own copy of every value and writes a value it set back into the controller when it
        next reads it (Ardour and the hosts built on its code) must take a pick into that copy before it reads:
        - where it offers a loop, the re-read comes at the loop's next turn, and takes the program in and tells the
          host's controls;
        - otherwise, or when that re-read is late, the values the pick wrote are sent as output parameter changes
          from a thread of the link's own once a block has run since the pick (the host takes those into its copy
          without telling its controls), unless a state was loaded or the user picked a program meanwhile (a
          session that restores a program and then its state must keep its state), and only those that still hold
          what the pick wrote.

        A host that queues every value its re-read changes, and every edit, into the input changes its audio
        thread is reading, from the calling thread, and grows that queue there when more values come than it
        holds (Qtractor) can crash on a burst of them. It is never asked to re-read: its own view of the values
        lags behind a pick, rather than the host crash. The user's own pick reaches it as edits, a few values each
        time its audio thread has emptied the queue.

        After a state load the controller is shown every loaded value: a host that loads through the component
        alone (JUCE's client ignores parameter changes while it loads) may read the controller back and send its
        values to the next block.

        The controller is the processor listener JUCE's client registers (it is one IEditController). Outside
        a VST3 client there is none and nothing here does anything.
    */
    class HostControllerLink
    {
    public:
        /** The processor's parameters must outlive this link. */
        explicit HostControllerLink (juce::AudioProcessor& processorToServe);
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
        bool setThroughController (juce::AudioProcessorParameter& parameter, float normalised);

        /** Shows the program on the controller's "Program" parameter, so a re-read keeps it. */
        void showProgramOnController (int program);

        /**
            Shows every parameter's value on the controller, as the host's own setComponentState would. The values
            are the parameters' already, so nothing reaches the processor. The "Program" parameter is left alone.
        */
        void showParameterValuesOnController();

        /** showParameterValuesOnController, and the current program. */
        void showValuesOnController();

        /**
            The host picked a program: it is asked to read every value again, from its own loop where it offers
            one, else on its stack when this is its UI thread, unless it is known to hold a lock here (see the
            class notes). Call it once the pick's values hold.
        */
        void requestHostReread();

        /** The host loaded a state (it reads every value again by itself) or the user picked a program: a
            waiting request is dropped. */
        void dropHostReread() noexcept { rereadPending.store (false); }

        /**
            Serves the host when this is its UI thread (the message loop of the plug-in's own thread never calls
            the host): a waiting request to read every value again, and the user's edits that wait their turn.
        */
        void serveHost();

        /** A plug-in view opened or closed: while one is open the editor's timer serves the host. */
        void setViewOpen (bool isOpen) noexcept { viewOpen.store (isOpen); }

        /** One value a program wrote, as the parameter holds it. */
        struct PickedValue
        {
            juce::AudioProcessorParameter* parameter;
            float normalised;
        };

        /**
            A host that keeps its own copy of the values is sent these, written through the controller by a pick
            of the host's, as output parameter changes once a block has run, unless dropPickedValues comes first.
            Elsewhere nothing happens.
        */
        void announcePickedValues (std::vector<PickedValue> values);

        /** A state was loaded or the user picked a program: values a host pick left to announce are dropped. */
        void dropPickedValues();

        /** Called by the audio thread as each block starts: lock-free. */
        void noteBlockStarted() noexcept { blocksStarted.fetch_add (1, std::memory_order_release); }

        /** True in a host that must never be sent a burst of edits (see the class notes): the user's pick goes in
            without edits, and reaches the host through reportPacedEdits. */
        bool takesEditsPaced() const noexcept { return hostQueuesOffItsAudioThread.load(); }

        /**
            On the message thread: the user picked a program, whose values (and the program) already hold in the
            plug-in and the controller. They are reported to the host as the user's edits, a few at a time, each
            time the host's audio thread has since run two blocks; a value the user has changed again meanwhile is
            left out (its own edit went out). Replaces what an earlier pick left; a state load or a host's pick
            drops it (dropPickedValues).
        */
        void reportPacedEdits (std::vector<PickedValue> values, int program);

        /**
            True for the hosts built on Ardour's code, by the name they give (IHostApplication::getName): Ardour
            itself, Mixbus and LiveTrax. None of them offers its version through VST3. Before 8.7 they hold a
            non-recursive lock around a program change and take it again in restartComponent, and to their current
            sources they keep their own copy of every value and write a value they set back into the controller when
            they next read it.
        */
        static bool isBuiltOnArdour (const juce::String& hostName);

        /**
            True for Qtractor, by the name it gives ("qtractorVst3PluginHost" in every version with VST3). Its
            restartComponent, on whatever thread calls it, queues every value that changed into the input changes
            of the block its audio thread may be processing, and so does each performEdit; past the 8 parameters
            the queue holds at first, it reallocates it under the audio thread.
        */
        static bool queuesOffItsAudioThread (const juce::String& hostName);

    private:
        /** The thread that connected the controller, and never one of the plug-in's own. */
        bool isOnHostUiThread() const noexcept;

        /** The controller's parameter ID for each of the processor's parameters (by index), read from the
            controller the first time it is needed: the client lists them only after it starts listening. Under
            the lock, with a controller. */
        bool mapParameterIds();

        /** Under the lock: the "Program" parameter shows the program. */
        void showProgram (int program);

        /** The handler the host gave the controller last, with a reference the caller releases; null when there
            is no controller or the host has withdrawn it. */
        Steinberg::Vst::IComponentHandler* referHostHandler() const;

        /** The run loop the host application object or else the handler offers, with a reference the caller
            hands on; null when neither offers one. */
        Steinberg::Linux::IRunLoop* referOfferedRunLoop() const;

        /** On the host's UI thread only: puts the link on the run loop the host offers, if it is not on one yet;
            false when it offers none. */
        bool joinOfferedRunLoop();

        /** Every parameter's value, by index. */
        std::vector<float> currentValues() const;

        /** On the host's UI thread, for a request taken from rereadPending: restartComponent (kParamValuesChanged),
            counted, with the controller in step first; nothing when the host has sent values since the request. */
        void askHostToReread (Steinberg::Vst::IComponentHandler& handler);

        /** For the announcer: whether a block has run since the pick, and whether a re-read is on its way from the
            host's loop or a view while the pick is recent: that re-read tells the host's controls, which output
            changes do not. */
        bool hasBlockRunSincePick() const noexcept;
        bool isLeftToHostReread() const;

        /** Sends the waiting values that still hold what the pick wrote as the client's output changes. */
        void deliverPickedValues();

        /** On the host's UI thread: the next few of the user's edits, when the host's audio thread has emptied its
            queue since the last few. */
        void deliverPacedEdits();

        juce::AudioProcessor& processor;

        mutable juce::CriticalSection lock;
        juce::AudioProcessorListener* controllerListener = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        std::vector<juce::uint32> parameterIds;
        juce::uint32 programParameterId = 0;
        bool hasProgramParameter = false;

        std::atomic<std::thread::id> hostUiThread {};
        std::atomic<bool> hostBuiltOnArdour { false };            // holds a lock around a pick, and writes its copy back
        std::atomic<bool> hostQueuesOffItsAudioThread { false }; // Qtractor
        std::atomic<bool> rereadPending { false };
        std::vector<float> valuesAtRequest; // guarded by lock
        std::atomic<bool> viewOpen { false };
        HostRunLoopClient* runLoopClient = nullptr; // holds one reference while this link lives
        std::atomic<juce::uint32> rereadsDelivered { 0 };

        // Values a host pick left to announce (guarded by lock), and the block count when it was made.
        std::vector<PickedValue> pickedValues;
        std::atomic<juce::uint32> blocksAtPick { 0 };
        juce::uint32 rereadsAtPick = 0;
        std::atomic<juce::uint32> pickTimeMs { 0 };
        std::atomic<bool> pickedValuesWaiting { false };
        std::atomic<juce::uint32> blocksStarted { 0 };
        std::unique_ptr<HostAnnouncer> announcer;

        // The user's edits that wait their turn (guarded by lock), and the block count when the last few went.
        struct PacedEdit
        {
            juce::uint32 id;
            juce::AudioProcessorParameter* parameter; // null for the "Program" parameter
            float normalised;
        };
        std::deque<PacedEdit> pacedEdits;
        juce::uint32 blocksAtEditBatch = 0;
        bool editBatchSent = false;

        JUCE_DECLARE_NON_COPYABLE (HostControllerLink)
    };
} // namespace tharnly
