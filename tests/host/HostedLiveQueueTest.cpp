// Qtractor queues every value its restart finds changed, and every edit, into the input changes its audio thread
// may be reading at that very moment, from whatever thread calls it, and reallocates that queue there when more
// parameters come between two blocks than it holds: a burst of them can crash it. A program it picks (in its form,
// on its UI thread, or through a MIDI track, on its MIDI thread) must bring none; the user's pick in the plug-in's
// own window reaches it as edits, a few between blocks.

#include "HostTestSupport.h"
#include "RawHost.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    struct Setting
    {
        const char* name;
        PickThread pickThread;
        bool windowOpen;
        bool transportPlaying;
    };

    const Setting settings[] {
        { "its form's Program box", PickThread::hostUi, false, false },
        { "its form's Program box, transport playing", PickThread::hostUi, false, true },
        { "a MIDI track's program, on its MIDI thread", PickThread::second, false, false },
        { "a MIDI track's program, on its MIDI thread, the plug-in's window open", PickThread::second, true, false },
        { "a MIDI track's program, on its MIDI thread, the plug-in's window open, transport playing", PickThread::second, true, true },
    };

    /** Long enough for anything the plug-in does after a pick: many blocks and turns of the host's loop. */
    constexpr int settleMs = 500;

    /** A bound on how long the host's values may take to follow the user's pick: a few blocks and loop turns. */
    constexpr int longestFollowMs = 5000;

    bool isReRead (const HandlerCall& call)
    {
        return call.name == "restartComponent" && (call.restartFlags & Steinberg::Vst::kParamValuesChanged) != 0;
    }
} // namespace

TEST (HostedLiveQueue, AProgramQtractorPicksBringsNoBurstIntoItsAudioThreadsQueue)
{
    std::vector<std::unique_ptr<RawHost>> hosts;

    for (const auto& setting : settings)
    {
        if (skipsForWantOfWindows (setting.windowOpen, setting.name))
            continue;
        SCOPED_TRACE (setting.name);

        auto& host = *hosts.emplace_back (std::make_unique<RawHost> (qtractor));
        const auto started = host.start (setting.windowOpen);
        ASSERT_TRUE (started.isEmpty()) << started;
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));

        ASSERT_TRUE (host.pickProgram (pickedProgram, setting.pickThread));
        ASSERT_TRUE (host.processFor (setting.transportPlaying, settleMs));

        const auto values = host.pluginValues();
        ASSERT_TRUE (values.has_value());
        const auto differing = valueDifferences (*values, pickedProgramValues, stateTolerance);
        EXPECT_TRUE (differing.isEmpty()) << "the plug-in's values: " << differing.joinIntoString ("; ");

        host.tearDown();
        const auto violations = host.getViolations();
        EXPECT_TRUE (violations.isEmpty()) << violations.joinIntoString ("\n");
        const auto calls = host.getCalls();
        EXPECT_FALSE (std::any_of (calls.begin(), calls.end(), [] (const HandlerCall& call) { return isReRead (call) && call.afterPick; }))
            << "Qtractor was asked to read every value again";
    }
}

TEST (HostedLiveQueue, TheUsersPickInThePlugInsWindowReachesQtractorAFewEditsAtATime)
{
#if ! THARNLY_HOST_X11
    GTEST_SKIP() << "built without Xlib";
#else
    if (! canOpenWindows())
        GTEST_SKIP() << "needs an X server (scripts/test.sh starts one)";

    // A user of its own, who has not met the briefing yet: it covers the panel until skipped.
    const auto home = freshTestFolder ("live-queue-home");
    const ScopedHome scopedHome (home);

    RawHost host (qtractor);
    const auto started = host.start();
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto opened = openViewAtDesignScale (host, false);
    ASSERT_TRUE (opened.isEmpty()) << opened;
    const auto callsBeforePick = host.getCalls().size();
    const auto picked = pickNextProgramInView (host, home, false);
    ASSERT_TRUE (picked.isEmpty()) << picked;

    // Qtractor's form follows the user's pick (a click that came late may have stepped once more), through edits
    // that never came in a burst.
    const auto hostShowsThePlugIn = [&]
    {
        const auto pluginValues = host.pluginValues();
        return pluginValues.has_value() ? valueDifferences (host.hostValues(), *pluginValues, hostTextTolerance) : juce::StringArray { "no state" };
    };
    const auto followed = host.pumpUntil ([&]
                                          {
                                              host.processBlock (false);
                                              return hostShowsThePlugIn().isEmpty();
                                          },
                                          longestFollowMs);
    EXPECT_TRUE (followed) << "the host's values: " << hostShowsThePlugIn().joinIntoString ("; ");

    host.tearDown();
    const auto violations = host.getViolations();
    EXPECT_TRUE (violations.isEmpty()) << violations.joinIntoString ("\n");
    auto calls = host.getCalls();
    calls.erase (calls.begin(), calls.begin() + (std::ptrdiff_t) callsBeforePick);
    EXPECT_TRUE (std::any_of (calls.begin(), calls.end(), [] (const HandlerCall& call) { return call.name == "performEdit"; }));
    EXPECT_FALSE (std::any_of (calls.begin(), calls.end(), isReRead)) << "Qtractor was asked to read every value again";
    home.deleteRecursively();
#endif
}
