#include "HostTestSupport.h"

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
