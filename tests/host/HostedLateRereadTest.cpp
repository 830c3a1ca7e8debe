// A host that finds no loop to serve the plug-in at its pick (Ardour 7.3 before the plug-in's window has been
// opened, or a host that picks on a thread other than its UI thread) leaves the request to read every value again
// waiting for a loop or a view. By the time one comes the host may have moved on: Ardour's Reset Plugin sends
// every default to the processor through its next block and keeps them in its own copy, while JUCE's client leaves
// its controller at the program. A re-read then would take the controller's older values over the host's newer
// ones, and Ardour would write them back: the plug-in would run and save a mix of two programs.

#include "RawHost.h"

#include <gtest/gtest.h>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    struct Setting
    {
        const char* name;
        HostModel model;
        PickThread pickThread;
        bool transportPlaying;
    };

    constexpr HostModel hostWithNoLoop { "Another Host", false, false, false };

    const Setting settings[] {
        { "Ardour 7.3, its window first opened after the reset", ardour73 (false), PickThread::hostUi, false },
        { "Ardour 7.3, its window first opened after the reset, transport playing", ardour73 (false), PickThread::hostUi, true },
        { "a host with no loop that picks on a second thread and resets on its UI thread", hostWithNoLoop, PickThread::second, false },
    };

    /** Long enough for what a pick leaves to reach the host's copy, and for a view's loop to serve anything
        that waits: many blocks and many of the editor's timer ticks. */
    constexpr int settleMs = 600;
} // namespace

TEST (HostedLateReread, AResetAfterAPickSurvivesAViewOpenedLater)
{
    std::vector<std::unique_ptr<RawHost>> hosts;

    for (const auto& setting : settings)
    {
        if (skipsForWantOfWindows (true, setting.name))
            continue;
        SCOPED_TRACE (setting.name);

        auto& host = *hosts.emplace_back (std::make_unique<RawHost> (setting.model));
        const auto started = host.start();
        ASSERT_TRUE (started.isEmpty()) << started;
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));
        for (const auto& [id, normalised] : valuesTheHostSetsBeforeThePick)
            ASSERT_TRUE (host.setHostValue (id, normalised));
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));

        ASSERT_TRUE (host.pickProgram (pickedProgram, setting.pickThread));
        ASSERT_TRUE (host.processFor (setting.transportPlaying, settleMs));

        host.resetToDefaults();
        ASSERT_TRUE (host.processFor (setting.transportPlaying, settleMs));

        // Long after the pick, the plug-in's window opens: its loop now runs on the host's thread.
        const auto opened = host.openView();
        ASSERT_TRUE (opened.isEmpty()) << opened;
        ASSERT_TRUE (host.processFor (setting.transportPlaying, settleMs));

        const auto defaults = host.defaultValues();
        expectShows ("the plug-in's values", host.pluginValues(), defaults, stateTolerance);
        expectShows ("the host's values", host.readHostValues(), defaults, hostTextTolerance);

        // The host's read wrote back whatever its copy held; a session saved now holds the defaults.
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));
        expectShows ("the state saved after the host read its values", host.pluginValues(), defaults, stateTolerance);

        host.tearDown();
        const auto violations = host.getViolations();
        EXPECT_TRUE (violations.isEmpty()) << violations.joinIntoString ("\n");
    }
}
