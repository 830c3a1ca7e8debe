#include "HostTestSupport.h"
#include "PluginWindow.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    /** The program the plug-in itself holds, seen through a fresh instance that loads this one's state. */
    int programThroughAFreshInstance (juce::AudioPluginInstance& hosted)
    {
        auto fresh = loadBuilt();
        if (fresh == nullptr)
            return -1;
        const auto state = stateOf (hosted);
        fresh->setStateInformation (state.getData(), (int) state.getSize());
        return fresh->getCurrentProgram();
    }

    struct ListenerLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const juce::ScopedLock lock (mutex);
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        bool sawChange (int index, float value)
        {
            const juce::ScopedLock lock (mutex);
            return std::any_of (changes.begin(), changes.end(), [&] (const auto& change)
                                { return change.first == index && std::abs (change.second - value) < 1.0e-6f; });
        }

        juce::CriticalSection mutex;
        std::vector<std::pair<int, float>> changes;
    };
} // namespace

// A project saved with one instance opens in another exactly: every parameter and the current program,
// and saving it again gives the same bytes.
TEST (HostedState, RestoresIntoAFreshInstanceAndSavesTheSameBytes)
{
    constexpr int chosenProgram = 5;
    const auto original = loadBuilt();
    ASSERT_NE (original, nullptr);

    // Saved while running, as a host saves a playing project; the program's values settle in one block.
    ASSERT_TRUE (activate (*original, 48000.0, 512));
    original->setCurrentProgram (chosenProgram);
    flushParameterChanges (*original);

    // Every parameter away from its default, on its own step grid, so none can ride along unsaved.
    for (const auto& row : expectedParameters())
    {
        auto* parameter = findParameter (*original, row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        double value = 0.0;
        if (row.kind == ParameterKind::continuous)
        {
            const auto stepsAcross = std::floor ((row.maximum - row.minimum) / row.step);
            const auto fraction = std::abs (row.defaultValue - row.minimum) < 0.5f * (row.maximum - row.minimum) ? 0.7 : 0.3;
            value = row.minimum + std::round (fraction * stepsAcross) * row.step;
        }
        else
        {
            value = ((int) row.defaultValue + 1) % parameter->getNumSteps();
        }
        ASSERT_TRUE (setParameterInUnits (*parameter, value)) << row.id;
    }

    auto audio = sine (2048, 48000.0, 220.0, 0.25f);
    processInBlocks (*original, audio, 512, false);
    const auto saved = stateOf (*original);
    ASSERT_GT (saved.getSize(), 0u);

    const auto restored = loadBuilt();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto& originalParameters = original->getParameters();
    const auto& restoredParameters = restored->getParameters();
    ASSERT_EQ (restoredParameters.size(), originalParameters.size());
    for (int i = 0; i < originalParameters.size(); ++i)
        EXPECT_NEAR (restoredParameters[i]->getValue(), originalParameters[i]->getValue(), 1.0e-6f)
            << restoredParameters[i]->getName (64);

    EXPECT_EQ (original->getCurrentProgram(), chosenProgram);
    EXPECT_EQ (restored->getCurrentProgram(), chosenProgram);

    EXPECT_EQ (stateOf (*restored), saved);
}

// A project saved by an early version (no "stateVersion", no current program, none of the later parameters)
// opens through the host with the later parameters derived from their older siblings.
TEST (HostedState, AnOldStateMigratesThroughTheHost)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);

    const auto old = juce::parseXML (R"(<PARAMETERS>)"
                                     R"(<PARAM id="bitDepth" value="9.0"/><PARAM id="gateDelayTime" value="500.0"/>)"
                                     R"(<PARAM id="gateDelayFeedback" value="60.0"/><PARAM id="gateDelayDivision" value="7.0"/>)"
                                     R"(<PARAM id="gateNoiseSC" value="1.0"/></PARAMETERS>)");
    ASSERT_NE (old, nullptr);
    const auto state = hostStateAround (*old);
    hosted->setStateInformation (state.getData(), (int) state.getSize());

    struct Expected
    {
        const char* id;
        double value;
    };
    const Expected expected[] {
        { "bitDepth", 9.0 },            // as saved
        { "gateDelayTimeR", 500.0 },    // from the left channel
        { "gateDelayFeedbackR", 60.0 }, // from the left channel
        { "gateDelayDivisionR", 7.0 },  // from the left channel
        { "gateDelayLink", 1.0 },       // no right time was saved, so the times are linked
        { "autoGain", 0.0 },            // saved before gain match existed
        { "gateDetectorSource", 4.0 },  // the noise sidechain became the "Noise" detector source
        { "gateNoiseSC", 0.0 },
        { "drive", 0.0 },               // not in the state: keeps its value
    };
    for (const auto& e : expected)
    {
        auto* parameter = findParameter (*hosted, e.id);
        ASSERT_NE (parameter, nullptr) << e.id;
        EXPECT_NEAR (unitsOf (*parameter, parameter->getValue()), e.value, 0.006) << e.id;
    }
    EXPECT_EQ (hosted->getCurrentProgram(), 0);

    // Saved again, it is a current state.
    const auto resaved = pluginXmlIn (stateOf (*hosted));
    ASSERT_NE (resaved, nullptr);
    EXPECT_EQ (resaved->getIntAttribute ("stateVersion"), 2);
    EXPECT_EQ (resaved->getIntAttribute ("currentPreset", -1), 0);
}

// The host chooses programs through the client's "Program" parameter or setCurrentProgram; either way the
// plug-in takes the program (as a state saved afterwards shows) and the host hears of the change.
TEST (HostedPrograms, ChoosingAProgramReachesThePlugInAndTheHost)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);
    auto* programParameter = findProgramParameter (*hosted);
    ASSERT_NE (programParameter, nullptr);
    const auto lastProgram = hosted->getNumPrograms() - 1;
    ASSERT_EQ (lastProgram, 14);

    ListenerLog log;
    hosted->addListener (&log);

    struct Case
    {
        int program;
        bool throughParameter;
    };
    const Case cases[] { { 3, false }, { 14, true }, { 0, false }, { 7, true }, { 7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + (c.throughParameter ? " through the parameter" : " through setCurrentProgram"));
        const auto normalised = (float) c.program / (float) lastProgram;

        if (c.throughParameter)
        {
            programParameter->beginChangeGesture();
            programParameter->setValueNotifyingHost (normalised);
            programParameter->endChangeGesture();
        }
        else
        {
            hosted->setCurrentProgram (c.program);
        }

        EXPECT_EQ (hosted->getCurrentProgram(), c.program);
        EXPECT_EQ (programParameter->getCurrentValueAsText(), hosted->getProgramName (c.program));
        EXPECT_TRUE (log.sawChange (programParameter->getParameterIndex(), normalised));

        EXPECT_EQ (programThroughAFreshInstance (*hosted), c.program);
    }

    hosted->removeListener (&log);
}

namespace
{
    /** Counts the gestures the host sees on the plug-in's own parameters, from whatever thread. */
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCounter (juce::AudioProcessor& processor)
        {
            for (auto* parameter : processor.getParameters())
                if (stringIdOf (*parameter).isNotEmpty())
                {
                    parameter->addListener (this);
                    watched.push_back (parameter);
                }
        }

        ~GestureCounter() override
        {
            for (auto* parameter : watched)
                parameter->removeListener (this);
        }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        std::vector<juce::AudioProcessorParameter*> watched;
        std::atomic<int> begins { 0 }, ends { 0 };
    };

    /** The table's parameters whose host-side value differs from the plug-in's own (read from its state). */
    juce::StringArray staleOnTheHost (juce::AudioPluginInstance& hosted)
    {
        const auto plugin = pluginXmlIn (stateOf (hosted));
        if (plugin == nullptr)
            return { "(no state)" };

        juce::StringArray stale;
        for (const auto& row : expectedParameters())
        {
            auto* parameter = findParameter (hosted, row.id);
            const auto* saved = plugin->getChildByAttribute ("id", row.id);
            if (parameter == nullptr || saved == nullptr)
            {
                stale.add (row.id);
                continue;
            }
            const auto pluginValue = saved->getDoubleAttribute ("value");
            const auto hostValue = unitsOf (*parameter, parameter->getValue());
            // Host values are read through their text, which shows two decimals.
            if (std::abs (hostValue - pluginValue) > 0.006 + 1.0e-5 * std::abs (pluginValue))
                stale.add (juce::String (row.id) + " host " + juce::String (hostValue) + ", plug-in " + juce::String (pluginValue));
        }
        return stale;
    }

    /** Waits (bounded) until the host's view matches the plug-in, then runs a few blocks, as a host does
        after a change: the values the plug-in reports must arrive, and the blocks must not undo them. */
    juce::StringArray staleAfterAFewBlocks (juce::AudioPluginInstance& hosted)
    {
        // Generous: the values normally arrive within a few milliseconds of the change.
        constexpr int longestWaitMs = 2000, pollMs = 5;
        for (int waited = 0; waited < longestWaitMs && ! staleOnTheHost (hosted).isEmpty(); waited += pollMs)
            pumpMessages (pollMs);

        for (int block = 0; block < 4; ++block)
        {
            auto audio = sine (512, 48000.0, 220.0, 0.25f);
            processInBlocks (hosted, audio, 512, false);
            pumpMessages (pollMs);
        }
        return staleOnTheHost (hosted);
    }
} // namespace

// A program the host picks must show in every host-side value, and a host edit made after it must be kept. The
// host hears of the program's values by reading them all again when the plug-in asks it to from the host's own
// loop (here the plug-in's open window runs in it), not as edits: it made the change itself. A state that
// carries a program's values shows the same way.
TEST (HostedPrograms, TheHostSeesEveryValueOfAProgramAndKeepsLaterEdits)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X server for the plug-in's window (scripts/test.sh starts one)";

    // A state saved by another instance after it chose program 6.
    juce::MemoryBlock programSixState;
    {
        const auto source = loadBuilt();
        ASSERT_NE (source, nullptr);
        source->setCurrentProgram (6);
        programSixState = stateOf (*source);
    }

    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, 48000.0, 512));
    auto* programParameter = findProgramParameter (*hosted);
    ASSERT_NE (programParameter, nullptr);
    const PluginWindow window (*hosted);
    ASSERT_NE (window.editor, nullptr);

    enum class Route
    {
        throughProgramParameter,
        setCurrentProgram,
        stateLoad
    };
    struct Case
    {
        Route route;
        int program;
        std::vector<std::pair<const char*, double>> programValues; // a few of what the program writes
        std::pair<const char*, double> laterEdit;
    };
    const std::vector<Case> cases {
        { Route::throughProgramParameter, 9, { { "bitDepth", 8 }, { "sampleRate", 12000 }, { "drive", 14 }, { "crunch", 75 }, { "samplerLink", 0 }, { "lpf", 6000 }, { "output", -5 }, { "gateRelease", 80 } }, { "sampleRate", 20000 } },
        { Route::setCurrentProgram, 13, { { "bitDepth", 9 }, { "sampleRate", 18000 }, { "samplerSpeed", -3 }, { "machineDrift", 80 }, { "driftTone", 60 } }, { "crunch", 33 } },
        { Route::stateLoad, 6, { { "snap", 0 }, { "sampleRate", 22000 }, { "modernPitch", -12 }, { "pitchGlide", 150 }, { "mix", 40 }, { "noise", 3 } }, { "mix", 70 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + juce::String (c.program));
        GestureCounter gestures (*hosted);

        switch (c.route)
        {
            case Route::throughProgramParameter:
                programParameter->beginChangeGesture();
                programParameter->setValueNotifyingHost ((float) c.program / (float) (hosted->getNumPrograms() - 1));
                programParameter->endChangeGesture();
                break;
            case Route::setCurrentProgram:
                hosted->setCurrentProgram (c.program);
                break;
            case Route::stateLoad:
                hosted->setStateInformation (programSixState.getData(), (int) programSixState.getSize());
                break;
        }

        const auto stale = staleAfterAFewBlocks (*hosted);
        EXPECT_TRUE (stale.isEmpty()) << stale.joinIntoString ("; ");
        EXPECT_EQ (hosted->getCurrentProgram(), c.program);
        for (const auto& [id, value] : c.programValues)
        {
            auto* parameter = findParameter (*hosted, id);
            ASSERT_NE (parameter, nullptr) << id;
            EXPECT_NEAR (unitsOf (*parameter, parameter->getValue()), value, 0.006) << id;
        }
        // Neither a program the host picked nor a state it loaded comes back to it as edits.
        EXPECT_EQ (gestures.begins.load(), 0);
        EXPECT_EQ (gestures.ends.load(), 0);

        // An edit the host makes afterwards stays, on both sides and in the saved state.
        auto* edited = findParameter (*hosted, c.laterEdit.first);
        ASSERT_NE (edited, nullptr);
        ASSERT_TRUE (setParameterInUnits (*edited, c.laterEdit.second));
        EXPECT_TRUE (staleAfterAFewBlocks (*hosted).isEmpty());
        EXPECT_NEAR (unitsOf (*edited, edited->getValue()), c.laterEdit.second, 0.006);
        const auto saved = pluginXmlIn (stateOf (*hosted));
        ASSERT_NE (saved, nullptr);
        const auto* savedEdit = saved->getChildByAttribute ("id", c.laterEdit.first);
        ASSERT_NE (savedEdit, nullptr);
        EXPECT_NEAR (savedEdit->getDoubleAttribute ("value"), c.laterEdit.second, 0.006);
    }
}
