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

    /** Clicks in the plug-in's window: how long one may take to show, how many are tried, and bounds on the
        waits around them (a window that is still settling may lose a click). */
    constexpr int clickShowsMs = 500, mostClicks = 20, briefingClickShowsMs = 1000, longestWindowWaitMs = 30000;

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
    const auto briefingSettings = home.getChildFile (".QuellanPlugins/QuellanPlugins.settings");

    RawHost host (qtractor);
    const auto started = host.start();
    ASSERT_TRUE (started.isEmpty()) << started;

    // At scale 1 with the vault closed, so the view's pixels are the window's design units.
    const auto state = host.saveState();
    ASSERT_TRUE (state.has_value());
    auto pluginXml = juce::AudioProcessor::getXmlFromBinary (state->getData(), (int) state->getSize());
    ASSERT_NE (pluginXml, nullptr);
    pluginXml->setAttribute ("guiScaleUI", 1.0);
    pluginXml->setAttribute ("vaultOpenUI", 0);
    juce::MemoryBlock scaled;
    juce::AudioProcessor::copyXmlToBinary (*pluginXml, scaled);
    ASSERT_TRUE (host.loadState (scaled));

    const auto opened = host.openView();
    ASSERT_TRUE (opened.isEmpty()) << opened;
    ASSERT_TRUE (host.processFor (false, settleMs));

    const juce::Point<int> skipBriefing { 245, 494 }, nextPreset { 862, 48 }; // the buttons' centres at scale 1
    ASSERT_TRUE (host.pumpUntil ([&]
                                 {
                                     host.clickInView (skipBriefing);
                                     return host.pumpUntil ([&] { return briefingSettings.loadFileAsString().contains ("seen_"); }, briefingClickShowsMs);
                                 },
                                 longestWindowWaitMs))
        << "the briefing never took a click";

    // The user steps to the next program; a click that comes while the window still settles may be lost.
    const auto programNow = [&]
    {
        const auto saved = host.saveState();
        const auto read = saved.has_value() ? valuesInState (*saved) : std::nullopt;
        return read.has_value() ? read->program : -1;
    };
    ASSERT_EQ (programNow(), 0);
    const auto callsBeforePick = host.getCalls().size();
    for (int clicks = 0; clicks < mostClicks && programNow() == 0; ++clicks)
    {
        host.clickInView (nextPreset);
        ASSERT_TRUE (host.processFor (false, clickShowsMs));
    }
    ASSERT_NE (programNow(), 0) << "the next-program button never took a click";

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
