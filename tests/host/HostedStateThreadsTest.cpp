// A host may read and set the plug-in's state on two threads at once, and set it through the component alone.
// Qtractor reads the whole state and sets it again (getState, then the component's setState) on whatever thread
// a restart request of the plug-in reaches it, JUCE's client's own message thread among them, while its own
// thread loads the project; and it never hands a state the component took to the controller. So a save is one
// whole state (a program with the values it was taken with), two loads never mix, the controller shows what the
// component holds, and an activation made before the host has set its rate announces nothing before the
// project loads.

#include "RawHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    constexpr int projectProgram = 14; // "Full Mix Ghost": Crunch 10, LPF 15000, Mix 8

    /** Choices a project holds away from their defaults, which a controller that kept its defaults would show. */
    const ParameterValues projectChoices {
        { "sliderQualityMode", 2 }, { "stutterDivision", 3 }, { "noiseType", 4 }, { "gateDelayMode", 2 },
        { "gateDelayDivision", 5 }, { "gateDelayDivisionR", 6 }, { "filterPosition", 2 },
    };

    struct SavedState
    {
        juce::MemoryBlock block;
        StateValues values;
    };

    struct States
    {
        SavedState fresh, project;
    };

    /** A fresh instance's state, and a project's: program 14 picked, then the choices set. */
    std::optional<States> makeStates()
    {
        RawHost maker ({ "State Maker", false, false, false });
        if (maker.connect().isNotEmpty())
            return std::nullopt;
        const auto fresh = maker.saveState();
        if (! fresh.has_value() || ! maker.pickProgram (projectProgram))
            return std::nullopt;
        const auto picked = maker.saveState();
        maker.tearDown();
        if (! picked.has_value())
            return std::nullopt;

        auto plugin = juce::AudioProcessor::getXmlFromBinary (picked->getData(), (int) picked->getSize());
        if (plugin == nullptr)
            return std::nullopt;
        for (const auto& [id, value] : projectChoices)
            if (auto* child = plugin->getChildByAttribute ("id", id))
                child->setAttribute ("value", value);
        juce::MemoryBlock project;
        juce::AudioProcessor::copyXmlToBinary (*plugin, project);

        const auto freshValues = valuesInState (*fresh);
        const auto projectValues = valuesInState (project);
        if (! freshValues.has_value() || ! projectValues.has_value() || projectValues->program != projectProgram)
            return std::nullopt;
        return States { { *fresh, *freshValues }, { project, *projectValues } };
    }

    juce::StringArray stateDifferences (const StateValues& seen, const StateValues& expected, double tolerance)
    {
        auto differing = valueDifferences (seen.values, expected.values, tolerance);
        if (seen.program != expected.program)
            differing.insert (0, "program " + juce::String (seen.program) + ", expected " + juce::String (expected.program));
        return differing;
    }

    /** Which of the two states a view shows whole; empty when it shows neither (torn or mixed), with the
        differences from the nearer one. */
    juce::String wholeStateIn (const StateValues& seen, const States& states, juce::StringArray& differences)
    {
        const auto fromFresh = stateDifferences (seen, states.fresh.values, stateTolerance);
        const auto fromProject = stateDifferences (seen, states.project.values, stateTolerance);
        if (fromFresh.isEmpty())
            return "fresh";
        if (fromProject.isEmpty())
            return "project";
        differences = fromFresh.size() < fromProject.size() ? fromFresh : fromProject;
        return {};
    }

    /** Ends the instance in Ardour's order; the host must have seen no broken rule on the way. */
    void expectCleanTearDown (RawHost& host)
    {
        host.tearDown();
        EXPECT_TRUE (host.getViolations().isEmpty()) << host.getViolations().joinIntoString ("\n");
    }

    /** Rounds of the two threads: enough to meet a torn save within a few of them on the code before it was
        mended, and a bound so a fault fails instead of running long. */
    constexpr int concurrentRounds = 300;

    /** How long the host watches for a restart request after activating: the client makes its requests from
        its own message thread within milliseconds. */
    constexpr int announcementWatchMs = 500;
} // namespace

TEST (HostedStateThreads, TwoThreadsThatLoadAndSaveAtOnceNeverTearOrMixTheState)
{
    const auto states = makeStates();
    ASSERT_TRUE (states.has_value());

    RawHost host (qtractor);
    const auto started = host.start();
    ASSERT_TRUE (started.isEmpty()) << started;

    for (int round = 0; round < concurrentRounds && ! ::testing::Test::HasFailure(); ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        ASSERT_TRUE (host.loadState (states->fresh.block));

        // The client-like thread reads the state and sets it again, as Qtractor's restart does, while the
        // host's thread loads the project; both start together.
        std::atomic<int> arrived { 0 };
        const auto startTogether = [&arrived]
        {
            ++arrived;
            while (arrived.load() < 2)
                std::this_thread::yield();
        };
        std::optional<juce::MemoryBlock> reread;
        bool rereadLoaded = false;
        std::thread client ([&]
                            {
                                startTogether();
                                reread = host.saveState();
                                rereadLoaded = reread.has_value() && host.loadState (*reread);
                            });
        startTogether();
        const auto projectLoaded = host.loadState (states->project.block);
        client.join();
        ASSERT_TRUE (projectLoaded && rereadLoaded);

        const auto expectWhole = [&states] (const char* view, const std::optional<juce::MemoryBlock>& state)
        {
            ASSERT_TRUE (state.has_value());
            const auto seen = valuesInState (*state);
            ASSERT_TRUE (seen.has_value());
            juce::StringArray differing;
            EXPECT_TRUE (wholeStateIn (*seen, *states, differing).isNotEmpty())
                << view << " is neither state whole: " << differing.joinIntoString ("; ");
        };
        expectWhole ("the state read on the client's thread", reread);
        const auto after = host.saveState();
        expectWhole ("the state after both loads", after);

        // Whichever load won, the controller shows it.
        const auto held = valuesInState (*after);
        ASSERT_TRUE (held.has_value());
        const StateValues shown { host.controllerValues(), host.controllerProgram() };
        const auto differing = stateDifferences (shown, *held, hostTextTolerance);
        EXPECT_TRUE (differing.isEmpty()) << "the controller differs from the component: " << differing.joinIntoString ("; ");
    }

    expectCleanTearDown (host);
}

TEST (HostedStateThreads, AStateLoadedThroughTheComponentAloneShowsInTheController)
{
    const auto states = makeStates();
    ASSERT_TRUE (states.has_value());

    RawHost host (qtractor);
    const auto started = host.start();
    ASSERT_TRUE (started.isEmpty()) << started;

    ASSERT_TRUE (host.loadState (states->project.block));
    const StateValues shown { host.controllerValues(), host.controllerProgram() };
    const auto differing = stateDifferences (shown, states->project.values, hostTextTolerance);
    EXPECT_TRUE (differing.isEmpty()) << "the controller after a load through the component alone: " << differing.joinIntoString ("; ");

    expectCleanTearDown (host);
}

// Qtractor activates a plug-in before it sets up processing, so JUCE's client first prepares at its own default
// rate (44.1 kHz); a latency announced then reaches the host while it loads the project, and its re-read of the
// whole state raced the load. The latency is known at that rate from the start: nothing is announced before the
// project loads, and the host's own rate is announced after it.
TEST (HostedStateThreads, AnActivationBeforeTheHostSetsItsRateAnnouncesNothingBeforeTheProjectLoads)
{
    const auto states = makeStates();
    ASSERT_TRUE (states.has_value());

    RawHost host (qtractor);
    const auto connected = host.connect();
    ASSERT_TRUE (connected.isEmpty()) << connected;
    // The controller's own answer to the host's synchronising it at connection comes before this.
    const auto callsBeforeActivation = host.getCalls().size();
    const auto activated = host.activateBeforeSetup();
    ASSERT_TRUE (activated.isEmpty()) << activated;
    EXPECT_EQ (host.latencySamples(), 1905);

    host.pump (announcementWatchMs);
    juce::StringArray restarts;
    const auto calls = host.getCalls();
    for (auto call = calls.begin() + (std::ptrdiff_t) callsBeforeActivation; call < calls.end(); ++call)
        if (call->name == "restartComponent")
            restarts.add ("restartComponent (flags 0x" + juce::String::toHexString (call->restartFlags) + ")");
    EXPECT_TRUE (restarts.isEmpty()) << "requests that reached the host after an activation at the client's default rate, before the project loaded: "
                                     << restarts.joinIntoString (", ");

    ASSERT_TRUE (host.loadState (states->project.block));
    const auto processing = host.startProcessing();
    ASSERT_TRUE (processing.isEmpty()) << processing;
    EXPECT_EQ (host.latencySamples(), 2028);

    const auto values = host.pluginValues();
    ASSERT_TRUE (values.has_value());
    const auto differing = valueDifferences (*values, states->project.values.values, stateTolerance);
    EXPECT_TRUE (differing.isEmpty()) << differing.joinIntoString ("; ");

    expectCleanTearDown (host);
}
