#pragma once

#include "PickedProgram.h"

#include <memory>
#include <optional>
#include <vector>

namespace tharnly::host::testing
{
    /** One call the plug-in made to the host's component handler, and where it stood when it made it. */
    struct HandlerCall
    {
        juce::String name; // "restartComponent", "performEdit", "setDirty"...
        int restartFlags = 0;
        bool onHostThread = false;
        bool underHostLock = false; // the calling thread held the host's lock
        bool duringPick = false;    // on the stack of the host's program pick
        bool afterPick = false;     // the host had begun picking a program
        bool afterWithdrawal = false;
        bool afterTermination = false;
        bool delivered = false; // a restart the host carried out (with kParamValuesChanged: it re-read every value)
    };

    /** What a host does that matters to a plug-in around a program it picks and a state it loads. */
    struct HostModel
    {
        const char* name;                        // what IHostApplication::getName gives
        bool locksAroundProgramChange;           // holds a non-recursive lock while it sets "Program", taken again in restartComponent
        bool handlerOffersRunLoop;               // its component handler answers IRunLoop
        bool applicationOffersRunLoop;           // its host application object answers IRunLoop
        bool keepsOwnCopy = false;               // keeps its own copy of the values and writes them back, as Ardour does (see RawHost)
        bool handlerOffersRunLoopOnceViewOpened = false; // from the first view the host opens on
        bool queuesOffItsAudioThread = false;    // queues what a restart changed, and edits, into the next block, as Qtractor does (see RawHost)
    };

    /** Ardour 7.3: locks around a program change; its handler offers its run loop once the plug-in's window has
        been opened (in this run, or before when windowEverOpened); it keeps its own copy of the values. */
    inline HostModel ardour73 (bool windowEverOpened) { return { "Ardour", true, windowEverOpened, false, true, true }; }

    /** Ardour 8.7 and later: no lock around a program change, its host application object offers its run loop. */
    constexpr HostModel ardour87 { "Ardour", false, false, true, true };

    /** Qtractor: no lock, its host application object offers its run loop, and what its restart and edits change
        goes into the next block's input changes from the calling thread. */
    constexpr HostModel qtractor { "qtractorVst3PluginHost", false, false, true, false, false, true };

    /** Where the host picks a program: its UI thread, or a second thread of its own (Qtractor's MIDI route). */
    enum class PickThread
    {
        hostUi,
        second
    };

    /**
        A small VST3 host written straight on the SDK's interfaces, as a model of a real host (HostModel): one
        that locks the way Ardour 7.3 does holds a non-recursive lock of its own while it sets the controller's
        "Program" parameter and takes the same lock in its component handler's restartComponent. The thread
        that makes the host is the host's UI thread; the host's run loop (IRunLoop) runs only when that thread
        pumps it.

        The handler never waits on itself: a call that would deadlock in Ardour (a handler call on the stack of
        the host's call while the host holds its lock), a call off the host's thread and a call on a handler the
        host withdrew or after the controller was terminated are recorded as violations, and so is any edit the
        plug-in reports for a program the host picked. The run loop, like Qt's, drops a timer registered off the
        host's thread (and records it). The handler and the run loop stay alive as long as this object does, so
        late calls are recorded instead of reaching freed memory.

        A host that keeps its own copy of the values does what Ardour does (libs/ardour/vst3_plugin.cc): a value it
        sets goes into its copy, marked unread, and to the processor as an input change of the next block; an
        output change of a block that differs from its copy goes into its copy, marked unread; a re-read takes
        every controller value that differs from its copy into it, marked unread, and sends it to the next block;
        and when it reads a value marked unread it first writes its copy into the controller. Only what a re-read
        takes in reaches its controls. Its program pick also sends the program as an input change of the next
        block.

        A host that queues off its audio thread does what Qtractor does (src/qtractorVst3Plugin.cpp): each restart,
        whatever its flags, reads every value from the controller and queues each that differs from what the host
        shows into the next block's input changes, and so does each edit (performEdit), on the calling thread. That
        queue holds 8 parameters at first and doubles when more come between two blocks: Qtractor reallocates it
        then, under its audio thread once that processes the plug-in, which can crash it, so each such growth is
        recorded as a violation. Its program pick (its MIDI route or its form) also sends the program to the next
        block.
    */
    class RawHost
    {
    public:
        explicit RawHost (HostModel model);
        ~RawHost();

        /** Creates the instance, connects it and synchronises the controller. Empty on success, else why not. */
        juce::String connect();

        /** Activates the instance before setting up processing, as Qtractor does: JUCE's client then prepares
            at its own default rate. Empty on success, else why not. */
        juce::String activateBeforeSetup();

        /** Sets up processing (48 kHz, 512), activates and starts processing, and waits (bounded) for the
            plug-in to announce a latency that this activation changed. Empty on success, else why not. */
        juce::String startProcessing();

        /** connect, then startProcessing; then, when asked, the view opened and its first messages run on the
            host's loop. */
        juce::String start (bool withViewOpen = false);

        /** The latency the processor reports now, in samples; -1 without an instance. */
        int latencySamples();

        /** Opens the plug-in's view in a window of the host's on the X server. Empty on success, else why not. */
        juce::String openView();

        /** A click at a point of the plug-in's view (in the view's own pixels), sent to the window under it. False
            without a view or when no window of the plug-in's lies there. */
        bool clickInView (juce::Point<int> position);

        /** One block of silence through the instance on an audio thread of the host's; false when it fails. */
        bool processBlock (bool transportPlaying);

        /** Blocks, with the host's loop run a moment between them, for that long; false when one fails. */
        bool processFor (bool transportPlaying, int milliseconds);

        /** Sets the controller's program-change parameter to a program, holding the host's lock meanwhile when
            the host locks there, on the host's UI thread or a second thread of its own. */
        bool pickProgram (int program, PickThread thread = PickThread::hostUi);

        /** The host sets a parameter (by string ID, normalised) as its controls, automation or scripts do. */
        bool setHostValue (const juce::String& id, double normalised);

        /** Ardour's Reset Plugin: the host reads every value (see readHostValues; a host without its own copy
            reads the controller), then sets each of the plug-in's own parameters that is off its default back to
            it, as setHostValue does. */
        void resetToDefaults();

        /** Every parameter's default, in its own units, as the controller gives it. */
        ParameterValues defaultValues();

        /** The host reads every value (its generic controls, a script, a session save): a host that keeps its own
            copy first writes each value marked unread back into the controller. Returns what it read. */
        ParameterValues readHostValues();

        /** The string IDs of the values a host that keeps its own copy took in at a re-read, where it tells its
            controls (its generic controls, automation, what it saves as their values); output changes it takes
            in without telling them. */
        juce::StringArray valuesToldToControls();

        /** The component's state, and a state set into the component alone (never the controller), as a host
            that reads and sets the state again does. Either may be called from any thread. */
        std::optional<juce::MemoryBlock> saveState();
        bool loadState (const juce::MemoryBlock& state);

        /** A state loaded the way Ardour loads one (a preset, a session's chunk): into the component, then the
            controller, then every value read again. On the host's thread. */
        bool loadStateIntoBothHalves (const juce::MemoryBlock& state);

        /** Runs the host's loop on the calling (host) thread until the condition holds or the time passes. */
        template <typename Condition>
        bool pumpUntil (Condition&& condition, int longestMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) longestMs;
            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() >= end)
                    return false;
                pump (pumpSliceMs);
            }
            return true;
        }

        void pump (int milliseconds);

        /** The plug-in's own values: its component's state, read straight from it. */
        std::optional<ParameterValues> pluginValues();

        /** The values the host holds, in each parameter's own units: what it read from the controller at its
            last re-read, or its own copy where it keeps one. */
        ParameterValues hostValues();

        /** What the controller holds now, read straight from it in each parameter's own units, and the program
            its "Program" parameter shows. */
        ParameterValues controllerValues();
        int controllerProgram();

        /** Closes the view and ends the instance in Ardour's order, pumping the loop between withdrawing the
            handler and terminating the controller. */
        void tearDown();

        std::vector<HandlerCall> getCalls() const;
        juce::StringArray getViolations() const;

    private:
        static constexpr int pumpSliceMs = 10;

        struct Parts;
        std::unique_ptr<Parts> parts;
    };

    /** True where real windows can open (an X server runs; scripts/test.sh starts one). */
    bool canOpenWindows();

    /** For a table of settings: true, with a line saying the setting is skipped, where it needs a window and
        no X server runs. */
    bool skipsForWantOfWindows (bool needsWindow, const juce::String& settingName);

    /** The values and the program of a component state as the plug-in wrote it; nothing when it is not one. */
    struct StateValues
    {
        ParameterValues values;
        int program = -1;
    };
    std::optional<StateValues> valuesInState (const juce::MemoryBlock& state);

    /** Opens the plug-in's window at scale 1 with the vault closed (a state loaded for it), so the view's pixels
        are the window's design units, and runs blocks while it settles. Empty on success, else what failed. */
    juce::String openViewAtDesignScale (RawHost& host, bool transportPlaying);

    /**
        The user's pick in the plug-in's window that openViewAtDesignScale opened, as a new user makes it: the
        briefing that covers the panel skipped, then the next-program button clicked until the program moves on
        (one click that came late may step it once more). HOME must be a folder of the test's own, set before the
        host started. Empty when the program moved; else what failed.
    */
    juce::String pickNextProgramInView (RawHost& host, const juce::File& home, bool transportPlaying);
} // namespace tharnly::host::testing
