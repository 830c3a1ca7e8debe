// A program the host picks, in hosts that differ in what they allow and offer. A host that locks like Ardour 7.3
// holds a non-recursive lock of its own while it sets the controller's "Program" parameter, and takes the same lock
// when the plug-in asks it to re-read every value: a plug-in that asks on the stack of the host's call (or reports
// edits there) hangs it, and the test host records it instead. There the re-read may only come later, from the
// host's own loop on its thread. A host that offers its run loop gets the re-read from there too; a host that
// holds no lock and offers no loop gets it on the stack of its call, as the VST3 SDK's example asks. A host that
// picks from a second thread of its own (Qtractor's MIDI route) is only ever called on its UI thread: its run loop,
// like Qt's, drops a timer registered anywhere else. Qtractor itself is never asked to re-read (see HostedLiveQueue).

#include "RawHost.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    /** Where the host is asked to read every value again after its pick. */
    enum class ReRead
    {
        never,        // nothing of the host's calls the plug-in later: its display stays stale rather than hang
        fromItsLoop,  // from the host's own loop on its thread, outside its lock, after the pick returned
        onThePicksStack
    };

    struct Setting
    {
        const char* name;
        HostModel model;
        bool windowOpen;
        bool transportPlaying;
        ReRead expected;
        PickThread pickThread = PickThread::hostUi;
    };

    constexpr HostModel unlockedHost { "Another Host", false, false, false };
    constexpr HostModel unlockedHostWithHandlerLoop { "Another Host", false, true, false };
    constexpr HostModel unlockedHostWithApplicationLoop { "Another Host", false, false, true };

    const Setting settings[] {
        { "Ardour 7.3, window never opened: its handler offers no run loop", ardour73 (false), false, false, ReRead::never },
        { "Ardour 7.3, window closed after it was opened: its handler offers its run loop", ardour73 (true), false, false, ReRead::fromItsLoop },
        { "Ardour 7.3, window open", ardour73 (true), true, false, ReRead::fromItsLoop },
        { "Ardour 7.3, window open, transport playing", ardour73 (true), true, true, ReRead::fromItsLoop },
        { "Ardour under another program name (Mixbus)", { "Mixbus32C", true, false, false }, false, false, ReRead::never },
        { "a host that holds no lock and offers no loop", unlockedHost, false, false, ReRead::onThePicksStack },
        { "a host that holds no lock and offers no loop, transport playing", unlockedHost, false, true, ReRead::onThePicksStack },
        { "a host whose handler offers its run loop", unlockedHostWithHandlerLoop, false, false, ReRead::fromItsLoop },
        { "a host whose host application object offers its run loop", unlockedHostWithApplicationLoop, false, false, ReRead::fromItsLoop },
        { "a host that holds no lock, window open", unlockedHost, true, false, ReRead::fromItsLoop },
        { "a host that picks on a second thread and offers its loop through its host application object",
          unlockedHostWithApplicationLoop, false, false, ReRead::fromItsLoop, PickThread::second },
        { "a host that picks on a second thread and offers no loop", unlockedHost, false, false, ReRead::never, PickThread::second },
        { "Qtractor, its form's Program box: never asked, its re-read would queue every changed value under its audio thread",
          qtractor, false, false, ReRead::never },
        { "Qtractor, a MIDI track's program (its MIDI thread), window open", qtractor, true, false, ReRead::never, PickThread::second },
    };

    /** Long enough for anything the plug-in does on the host's loop after a pick; a re-read ends it early. */
    constexpr int longestReReadWaitMs = 2000;

    bool isReRead (const HandlerCall& call)
    {
        return call.name == "restartComponent" && (call.restartFlags & Steinberg::Vst::kParamValuesChanged) != 0 && call.afterPick
               && call.delivered && call.onHostThread && ! call.underHostLock;
    }

    bool isReReadFromTheLoop (const HandlerCall& call) { return isReRead (call) && ! call.duringPick; }
    bool isReReadOnThePicksStack (const HandlerCall& call) { return isReRead (call) && call.duringPick; }

    bool isEdit (const HandlerCall& call)
    {
        return call.name == "beginEdit" || call.name == "performEdit" || call.name == "endEdit";
    }

    template <typename Predicate>
    juce::StringArray namesOf (const std::vector<HandlerCall>& calls, Predicate&& chosen)
    {
        juce::StringArray names;
        for (const auto& call : calls)
            if (chosen (call))
                names.add (call.name);
        return names;
    }

    /** Each distinct entry once, in the order it first came, with how often it came. */
    juce::StringArray counted (const juce::StringArray& entries)
    {
        juce::StringArray distinct;
        std::vector<int> counts;
        for (const auto& entry : entries)
        {
            const auto index = distinct.indexOf (entry);
            if (index >= 0)
            {
                ++counts[(size_t) index];
                continue;
            }
            distinct.add (entry);
            counts.push_back (1);
        }

        for (int i = 0; i < distinct.size(); ++i)
            if (counts[(size_t) i] > 1)
                distinct.set (i, distinct[i] + " (" + juce::String (counts[(size_t) i]) + " times)");
        return distinct;
    }
} // namespace

TEST (HostedLocks, AProgramPickedUnderTheHostsLockNeverCallsBackOnItsStack)
{
    // Every host lives to the end of the test, so a late call from the plug-in reaches a live handler.
    std::vector<std::unique_ptr<RawHost>> hosts;

    for (const auto& setting : settings)
    {
        if (skipsForWantOfWindows (setting.windowOpen, setting.name))
            continue;
        SCOPED_TRACE (setting.name);

        auto& host = *hosts.emplace_back (std::make_unique<RawHost> (setting.model));
        const auto started = host.start (setting.windowOpen);
        ASSERT_TRUE (started.isEmpty()) << started;

        ASSERT_TRUE (host.processBlock (setting.transportPlaying));
        ASSERT_TRUE (host.pickProgram (pickedProgram, setting.pickThread));
        const auto pluginValues = host.pluginValues();
        const auto callsWhenThePickReturned = host.getCalls();
        const auto hostValuesWhenThePickReturned = host.hostValues();
        if (setting.transportPlaying)
        {
            ASSERT_TRUE (host.processBlock (true));
        }

        if (setting.expected != ReRead::onThePicksStack)
            host.pumpUntil ([&]
                            {
                                const auto calls = host.getCalls();
                                return std::any_of (calls.begin(), calls.end(), isReRead);
                            },
                            longestReReadWaitMs);
        const auto hostValues = host.hostValues();
        host.tearDown();
        const auto calls = host.getCalls();

        const auto violations = host.getViolations();
        EXPECT_TRUE (violations.isEmpty()) << "the host saw " << violations.size() << " violation(s):\n  "
                                           << counted (violations).joinIntoString ("\n  ");

        const auto expectShowsThePickedProgram = [] (const char* view, const ParameterValues& values, double tolerance)
        {
            const auto differing = valueDifferences (values, pickedProgramValues, tolerance);
            EXPECT_TRUE (differing.isEmpty()) << view << ": " << differing.joinIntoString ("; ");
        };
        ASSERT_TRUE (pluginValues.has_value());
        expectShowsThePickedProgram ("the plug-in's own values right after the pick", *pluginValues, stateTolerance);

        switch (setting.expected)
        {
            case ReRead::onThePicksStack:
                EXPECT_TRUE (std::any_of (callsWhenThePickReturned.begin(), callsWhenThePickReturned.end(), isReReadOnThePicksStack))
                    << "no re-read of every value (restartComponent with kParamValuesChanged) reached the host before its pick returned";
                expectShowsThePickedProgram ("the host's values when its pick returned", hostValuesWhenThePickReturned, hostTextTolerance);
                break;

            case ReRead::fromItsLoop:
                EXPECT_TRUE (std::any_of (calls.begin(), calls.end(), isReReadFromTheLoop))
                    << "no re-read of every value (restartComponent with kParamValuesChanged) reached the host from its own loop, on its thread and outside its lock";
                expectShowsThePickedProgram ("the host's re-read values", hostValues, hostTextTolerance);
                break;

            case ReRead::never:
            {
                const auto afterPick = namesOf (calls, [] (const HandlerCall& call) { return call.afterPick; });
                EXPECT_TRUE (afterPick.isEmpty()) << "handler calls from the pick on: " << counted (afterPick).joinIntoString (", ");
                break;
            }
        }

        // A host that offers its loop, or holds its lock, is never called on the stack of its pick.
        if (setting.expected != ReRead::onThePicksStack)
        {
            const auto onStack = namesOf (calls, [] (const HandlerCall& call) { return call.duringPick; });
            EXPECT_TRUE (onStack.isEmpty()) << "handler calls on the stack of the pick: " << counted (onStack).joinIntoString (", ");
        }

        const auto edits = namesOf (calls, isEdit);
        EXPECT_TRUE (edits.isEmpty()) << "edit calls: " << counted (edits).joinIntoString (", ");
    }
}
