// A program picked in a host that locks like Ardour 7.3: the host holds a non-recursive lock of its own while it
// sets the controller's "Program" parameter, and takes the same lock when the plug-in asks it to re-read every
// value. A plug-in that asks on the stack of the host's call (or reports edits there) hangs such a host; the
// test host records it instead. The re-read may only come later, from the host's own loop on its thread.

#include "LockingHost.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <iostream>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    struct Setting
    {
        const char* name;
        bool windowOpen;
        bool handlerOffersRunLoop;
        bool transportPlaying;
        bool hostLoopReachesPlugin; // through an open view's message loop or a timer on the handler's run loop
    };

    const Setting settings[] {
        { "window never opened, the handler offers no run loop (Ardour 7.3 before the window was ever opened)", false, false, false, false },
        { "window closed, the handler offers its run loop (Ardour 7.3 once the window has been opened)", false, true, false, true },
        { "window open", true, true, false, true },
        { "window open, transport playing", true, true, true, true },
    };

    /** Long enough for anything the plug-in does on the host's loop after a pick; a re-read ends it early. */
    constexpr int longestReReadWaitMs = 2000;

    /** Lets the newly attached view map its window and run its first messages on the host's loop. */
    constexpr int viewSettleMs = 100;

    bool canOpenWindows()
    {
#if THARNLY_HOST_X11
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
#else
        return false;
#endif
    }

    bool isReReadAfterPick (const HandlerCall& call)
    {
        return call.name == "restartComponent" && (call.restartFlags & Steinberg::Vst::kParamValuesChanged) != 0 && call.afterPick
               && call.delivered && call.onHostThread && ! call.underHostLock;
    }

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
    std::vector<std::unique_ptr<LockingHost>> hosts;

    for (const auto& setting : settings)
    {
        if (setting.windowOpen && ! canOpenWindows())
        {
            std::cout << "Skipped \"" << setting.name << "\": needs an X server (scripts/test.sh starts one)" << std::endl;
            continue;
        }
        SCOPED_TRACE (setting.name);

        auto& host = *hosts.emplace_back (std::make_unique<LockingHost> (setting.handlerOffersRunLoop));
        const auto started = host.start();
        ASSERT_TRUE (started.isEmpty()) << started;
        if (setting.windowOpen)
        {
            const auto opened = host.openView();
            ASSERT_TRUE (opened.isEmpty()) << opened;
            host.pump (viewSettleMs);
        }

        ASSERT_TRUE (host.processBlock (setting.transportPlaying));
        ASSERT_TRUE (host.pickProgram (pickedProgram));
        const auto pluginValues = host.pluginValues();
        if (setting.transportPlaying)
        {
            ASSERT_TRUE (host.processBlock (true));
        }

        host.pumpUntil ([&]
                        {
                            const auto calls = host.getCalls();
                            return std::any_of (calls.begin(), calls.end(), isReReadAfterPick);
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

        if (setting.hostLoopReachesPlugin)
        {
            EXPECT_TRUE (std::any_of (calls.begin(), calls.end(), isReReadAfterPick))
                << "no re-read of every value (restartComponent with kParamValuesChanged) reached the host from its own loop, on its thread and outside its lock";
            expectShowsThePickedProgram ("the host's re-read values", hostValues, hostTextTolerance);
        }
        else
        {
            // Nothing of the host's calls the plug-in later, so it has no moment to ask for a re-read: the host's
            // display stays stale rather than hang.
            const auto afterPick = namesOf (calls, [] (const HandlerCall& call) { return call.afterPick; });
            EXPECT_TRUE (afterPick.isEmpty()) << "handler calls from the pick on: " << counted (afterPick).joinIntoString (", ");
        }

        const auto edits = namesOf (calls, isEdit);
        EXPECT_TRUE (edits.isEmpty()) << "edit calls: " << counted (edits).joinIntoString (", ");
    }
}
