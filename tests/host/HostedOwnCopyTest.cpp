// A host that keeps its own copy of every value (Ardour, and the hosts built on its code) writes a value it set
// back into the controller the next time it reads it, until it takes a newer value into its copy. A program it
// picks reaches that copy only as the plug-in's output changes at a following block (nothing may be asked on the
// stack of its pick, and the pick is not the user's edit): otherwise values the host set and never read since would
// be written back over the program, and the plug-in would run and save a mix of two programs. A state loaded after
// the pick must still win over anything the pick left.

#include "HostTestSupport.h"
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
        bool windowOpen;
        bool transportPlaying;
        bool controlsTold; // a re-read from the host's loop takes the program in, so the host tells its controls
    };

    const Setting settings[] {
        { "Ardour 7.3, window never opened", ardour73 (false), false, false, false },
        { "Ardour 7.3, window never opened, transport playing", ardour73 (false), false, true, false },
        { "Ardour 7.3, window closed after it was opened", ardour73 (true), false, false, true },
        { "Ardour 7.3, window open", ardour73 (true), true, false, true },
        { "Ardour 8.7 and later: no lock, its loop offered through its host application object", ardour87, false, false, true },
        { "a host built on Ardour's code (Mixbus)", { "Mixbus32C", true, false, false, true }, false, false, false },
    };

    /** A value the host sets that the program leaves alone: it reached the processor through a block, never the
        controller, and a re-read must not take the controller's older value over it. */
    constexpr const char* valueTheProgramLeaves = "filterCutoff";

    /** A bound on how long the host goes on processing and pumping its loop for its copy to show the program:
        it takes a block or two. */
    constexpr int longestCopyWaitMs = 2000;

    /** How long the host goes on after a load for anything the pick left to arrive: many blocks. */
    constexpr int afterLoadMs = 300;

    constexpr int blockGapMs = 10;

    /** The host processes a block and runs its loop a moment, until its copy shows the values or the time
        passes; true when it shows them. */
    bool processUntilCopyShows (RawHost& host, const ParameterValues& expected, bool transportPlaying, int longestMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) longestMs;
        for (;;)
        {
            if (! host.processBlock (transportPlaying))
                return false;
            host.pump (blockGapMs);
            if (valueDifferences (host.hostValues(), expected, hostTextTolerance).isEmpty())
                return true;
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
        }
    }

    void expectNoViolations (const RawHost& host)
    {
        const auto violations = host.getViolations();
        EXPECT_TRUE (violations.isEmpty()) << violations.joinIntoString ("\n");
        for (const auto& call : host.getCalls())
            EXPECT_FALSE (call.name.endsWith ("Edit")) << call.name << " for a change the host made";
    }
} // namespace

TEST (HostedOwnCopy, ValuesTheHostSetAndNeverReadAreNotWrittenBackOverAProgramItPicks)
{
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

        // The host sets values and its next block brings them in; nothing reads them.
        for (const auto& [id, normalised] : valuesTheHostSetsBeforeThePick)
            ASSERT_TRUE (host.setHostValue (id, normalised));
        ASSERT_TRUE (host.setHostValue (valueTheProgramLeaves, 0.9));
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));

        const auto valuesBeforePick = host.pluginValues();
        ASSERT_TRUE (valuesBeforePick.has_value());
        const ParameterValues leftAlone { { valueTheProgramLeaves, valuesBeforePick->at (valueTheProgramLeaves) } };
        ASSERT_TRUE (host.pickProgram (pickedProgram));
        EXPECT_TRUE (processUntilCopyShows (host, pickedProgramValues, setting.transportPlaying, longestCopyWaitMs))
            << "the host's copy never showed the program: "
            << valueDifferences (host.hostValues(), pickedProgramValues, hostTextTolerance).joinIntoString ("; ");

        // The host reads every value, as its controls, a script or a session save do, and plays on.
        host.readHostValues();
        ASSERT_TRUE (host.processBlock (setting.transportPlaying));
        host.pump (blockGapMs);

        expectShows ("the plug-in's values (what it runs and saves)", host.pluginValues(), pickedProgramValues, stateTolerance);
        expectShows ("the host's values", host.readHostValues(), pickedProgramValues, hostTextTolerance);
        expectShows ("the plug-in's value the program leaves alone", host.pluginValues(), leftAlone, stateTolerance);
        expectShows ("the host's value the program leaves alone", host.readHostValues(), leftAlone, hostTextTolerance);

        // Where the host's loop re-reads the values, it does so before the values arrive as output changes, which
        // it would take in without telling its controls.
        if (setting.controlsTold)
        {
            const auto told = host.valuesToldToControls();
            juce::StringArray untold;
            for (const auto& [id, value] : pickedProgramValues)
                if (std::abs (valuesBeforePick->at (id) - value) > stateTolerance && ! told.contains (id))
                    untold.add (id);
            EXPECT_TRUE (untold.isEmpty()) << "the host's controls were not told of: " << untold.joinIntoString (", ");
        }
        host.tearDown();
        expectNoViolations (host);
    }
}

TEST (HostedOwnCopy, AStateLoadedRightAfterAPickStillWins)
{
    // As a session restores a program and then its state, with no block between: nothing the pick left may
    // follow the state into the host's copy.
    RawHost host (ardour73 (false));
    const auto started = host.start();
    ASSERT_TRUE (started.isEmpty()) << started;
    for (const auto& [id, normalised] : valuesTheHostSetsBeforeThePick)
        ASSERT_TRUE (host.setHostValue (id, normalised));
    ASSERT_TRUE (host.processBlock (false));
    const auto saved = host.saveState();
    ASSERT_TRUE (saved.has_value());
    const auto savedValues = host.pluginValues();
    ASSERT_TRUE (savedValues.has_value());

    ASSERT_TRUE (host.pickProgram (pickedProgram));
    ASSERT_TRUE (host.loadStateIntoBothHalves (*saved));
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) afterLoadMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        ASSERT_TRUE (host.processBlock (false));
        host.pump (blockGapMs);
    }
    host.readHostValues();
    ASSERT_TRUE (host.processBlock (false));

    expectShows ("the plug-in's values", host.pluginValues(), *savedValues, stateTolerance);
    expectShows ("the host's values", host.readHostValues(), *savedValues, hostTextTolerance);
    host.tearDown();
    expectNoViolations (host);
}

TEST (HostedOwnCopy, AValueTheHostSetSurvivesTheUsersPickInThePlugInsWindow)
{
    // The user's pick reaches the host as edits, and JUCE's client then asks the host, on its own stack, to read
    // every value again: the controller must show what the host sent through its blocks by then, or the host
    // takes the controller's older value into its copy and writes it back.
    if (! canOpenWindows())
        GTEST_SKIP() << "needs an X server (scripts/test.sh starts one)";

    const std::pair<const char*, HostModel> hosts[] { { "Ardour 7.3", ardour73 (true) }, { "Ardour 8.7 and later", ardour87 } };
    for (const auto& [name, model] : hosts)
    {
        SCOPED_TRACE (name);

        // A user of its own, who has not met the briefing yet: it covers the panel until skipped.
        const auto home = freshTestFolder ("own-copy-home");
        const ScopedHome scopedHome (home);
        RawHost host (model);
        const auto started = host.start();
        ASSERT_TRUE (started.isEmpty()) << started;
        const auto opened = openViewAtDesignScale (host, false);
        ASSERT_TRUE (opened.isEmpty()) << opened;

        // The host sets a value the programs leave alone, and its next block brings it in; nothing reads it.
        ASSERT_TRUE (host.setHostValue (valueTheProgramLeaves, 0.9));
        ASSERT_TRUE (host.processBlock (false));
        const auto valuesBeforePick = host.pluginValues();
        ASSERT_TRUE (valuesBeforePick.has_value());
        const ParameterValues leftAlone { { valueTheProgramLeaves, valuesBeforePick->at (valueTheProgramLeaves) } };

        const auto picked = pickNextProgramInView (host, home, false);
        ASSERT_TRUE (picked.isEmpty()) << picked;
        host.readHostValues();
        ASSERT_TRUE (host.processBlock (false));
        host.pump (blockGapMs);

        expectShows ("the plug-in's value the program leaves alone", host.pluginValues(), leftAlone, stateTolerance);
        expectShows ("the host's value the program leaves alone", host.readHostValues(), leftAlone, hostTextTolerance);
        host.tearDown();
        const auto violations = host.getViolations();
        EXPECT_TRUE (violations.isEmpty()) << violations.joinIntoString ("\n");
        home.deleteRecursively();
    }
}
