// What a host loads is what the plug-in runs and saves. After a program change or a state load, three views of
// every parameter show what the host loaded or picked last: the host's own values, the plug-in's values (its
// component's state, read straight from the plug-in) and the state a host saves (JUCE's hosting first hands the
// plug-in whatever it still holds for it). The host's own values follow a program it picked: with the plug-in's
// window open from its loop, with it closed on the stack of its pick. Each case runs with the plug-in's window
// closed and open, and with the host's transport stopped and playing.

#include "HostTestSupport.h"
#include "PickedProgram.h"
#include "PluginWindow.h"
#include "Vst3Probe.h"

#include <thread>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    /** The values of the parameter table in one view, and its program. */
    struct ViewValues
    {
        ParameterValues values;
        int program = -1;
    };

    std::optional<ViewValues> valuesIn (const juce::XmlElement* plugin)
    {
        if (plugin == nullptr)
            return std::nullopt;
        return ViewValues { parameterValuesIn (*plugin), plugin->getIntAttribute ("currentPreset", -1) };
    }

    struct Views
    {
        ViewValues host, plugin, saved;
    };

    /** The host's own values. */
    ViewValues hostView (juce::AudioPluginInstance& hosted)
    {
        ViewValues view;
        for (const auto& row : expectedParameters())
            if (auto* parameter = findParameter (hosted, row.id))
                view.values[row.id] = unitsOf (*parameter, parameter->getValue());
        if (auto* programParameter = findProgramParameter (hosted))
            view.program = juce::roundToInt (programParameter->getValue() * (float) (hosted.getNumPrograms() - 1));
        return view;
    }

    /** The three views, read in this order: the last hands the plug-in whatever the host held back. */
    std::optional<Views> readViews (juce::AudioPluginInstance& hosted)
    {
        Views views;
        views.host = hostView (hosted);

        const auto componentState = queryComponentState (hosted);
        if (! componentState.has_value())
            return std::nullopt;
        const auto own = valuesIn (juce::AudioProcessor::getXmlFromBinary (componentState->getData(), (int) componentState->getSize()).get());
        const auto saved = valuesIn (pluginXmlIn (stateOf (hosted)).get());
        if (! own.has_value() || ! saved.has_value())
            return std::nullopt;
        views.plugin = *own;
        views.saved = *saved;
        return views;
    }

    /** Where a view differs from what it should show. */
    juce::StringArray differences (const ViewValues& seen, const ViewValues& expected, double tolerance)
    {
        auto differing = valueDifferences (seen.values, expected.values, tolerance);
        if (seen.program != expected.program)
            differing.insert (0, "program " + juce::String (seen.program) + ", expected " + juce::String (expected.program));
        return differing;
    }

    /** The host's values against what the host should show, the plug-in's and the saved state against what
        the plug-in should hold. */
    void expectViews (juce::AudioPluginInstance& hosted, const ViewValues& hostShows, const ViewValues& expected)
    {
        const auto views = readViews (hosted);
        ASSERT_TRUE (views.has_value());

        const auto expectShows = [] (const char* view, const juce::StringArray& differing)
        { EXPECT_TRUE (differing.isEmpty()) << view << ": " << differing.joinIntoString ("; "); };
        expectShows ("the host's values", differences (views->host, hostShows, hostTextTolerance));
        expectShows ("the plug-in's values", differences (views->plugin, expected, stateTolerance));
        expectShows ("the saved state", differences (views->saved, expected, stateTolerance));
    }

    /** A project's state for the plug-in: a fresh instance's, with a few values that neither the defaults
        nor program 9 give, and program 0. */
    struct LoadedState
    {
        juce::MemoryBlock hostState;
        ViewValues values;
    };

    std::optional<LoadedState> makeLoadedState()
    {
        const auto fresh = loadBuilt();
        if (fresh == nullptr)
            return std::nullopt;
        auto plugin = pluginXmlIn (stateOf (*fresh));
        if (plugin == nullptr)
            return std::nullopt;

        const ParameterValues edits { { "bitDepth", 11 }, { "sampleRate", 30000 }, { "lpf", 9000 }, { "mix", 70 }, { "gateRelease", 150 }, { "gateDelayTime", 350 } };
        for (const auto& [id, value] : edits)
            if (auto* child = plugin->getChildByAttribute ("id", id))
                child->setAttribute ("value", value);
        plugin->setAttribute ("currentPreset", 0);

        const auto values = valuesIn (plugin.get());
        if (! values.has_value())
            return std::nullopt;
        return LoadedState { hostStateAround (*plugin), *values };
    }

    enum class Window
    {
        closed,
        open
    };

    enum class Transport
    {
        stopped,
        playing
    };

    /** One block through the instance, with the host's transport stopped or playing; JUCE's client keeps the
        last block's play state between blocks. */
    void runBlock (juce::AudioPluginInstance& hosted, Transport transport)
    {
        RenderPlayHead playHead (48000.0, 120.0);
        auto audio = sine (512, 48000.0, 220.0, 0.25f);
        processInBlocks (hosted, audio, 512, false, transport == Transport::playing ? &playHead : nullptr);
    }

    /** Runs the steps once for each window and transport setting, each time on a fresh, activated instance
        that holds the loaded state; an open window stays open throughout. The steps may open the window
        themselves when it is closed (openWindow). */
    template <typename Steps>
    void forEachSetting (const LoadedState& loaded, Steps&& steps)
    {
        const auto hasDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        for (const auto window : { Window::closed, Window::open })
        {
            if (window == Window::open && ! hasDisplay)
                continue; // scripts/test.sh starts an X server; without one only the closed window is tried

            for (const auto transport : { Transport::stopped, Transport::playing })
            {
                SCOPED_TRACE (juce::String (window == Window::open ? "window open" : "window closed")
                              + (transport == Transport::playing ? ", transport playing" : ", transport stopped"));
                auto hosted = loadBuilt();
                ASSERT_NE (hosted, nullptr);
                ASSERT_TRUE (activate (*hosted, 48000.0, 512));
                hosted->setStateInformation (loaded.hostState.getData(), (int) loaded.hostState.getSize());

                std::optional<PluginWindow> pluginWindow;
                const auto openWindow = [&]
                {
                    if (hasDisplay && ! pluginWindow.has_value())
                        pluginWindow.emplace (*hosted);
                    return pluginWindow.has_value() && pluginWindow->editor != nullptr;
                };
                if (window == Window::open)
                {
                    ASSERT_TRUE (openWindow());
                }

                runBlock (*hosted, transport);
                pumpMessages (50);
                steps (*hosted, window, transport, openWindow);
            }
        }
    }

    /** The host's "Program" parameter moved to program 9 the way a host's worker thread does it (pluginval's
        state tests, an automation or control-surface thread): its value, with no gesture, from a thread that is
        not the host's message thread. JUCE's hosting passes it on at its next timer tick or state call. */
    void setProgramFromAnotherThread (juce::AudioPluginInstance& hosted)
    {
        auto* programParameter = findProgramParameter (hosted);
        ASSERT_NE (programParameter, nullptr);
        const auto normalised = (float) pickedProgram / (float) (hosted.getNumPrograms() - 1);
        std::thread worker ([programParameter, normalised] { programParameter->setValue (normalised); });
        worker.join();
    }

    /** Long enough for several ticks of JUCE's hosting dispatcher (60 Hz) and anything the plug-in posted. */
    constexpr int hostLoopMs = 200;

    /** Runs the host's loop until the host's values show what they should, then compares every view. The
        plug-in asks the host from its editor's timer, which a loaded machine may run late: the bound only
        keeps a fault from hanging the test. */
    void expectViewsOnceTheHostFollows (juce::AudioPluginInstance& hosted, const ViewValues& hostShows, const ViewValues& expected)
    {
        constexpr int longestWaitMs = 10000, pollMs = 10;
        for (int waited = 0; waited < longestWaitMs && ! differences (hostView (hosted), hostShows, hostTextTolerance).isEmpty(); waited += pollMs)
            pumpMessages (pollMs);
        expectViews (hosted, hostShows, expected);
    }
} // namespace

// The host moves the program on a thread of its own and then loads a project's state on its message thread:
// the state wins, whether the host then only pumps its loop or also runs an audio block.
TEST (HostedViews, AStateLoadedAfterAProgramWins)
{
    const auto loaded = makeLoadedState();
    ASSERT_TRUE (loaded.has_value());

    for (const auto blockAfterLoad : { false, true })
    {
        SCOPED_TRACE (blockAfterLoad ? "an audio block after the load" : "no audio block after the load");
        forEachSetting (*loaded, [&] (juce::AudioPluginInstance& hosted, Window, Transport transport, auto&&)
                        {
                            setProgramFromAnotherThread (hosted);
                            hosted.setStateInformation (loaded->hostState.getData(), (int) loaded->hostState.getSize());
                            if (blockAfterLoad)
                                runBlock (hosted, transport);
                            pumpMessages (hostLoopMs);
                            expectViews (hosted, loaded->values, loaded->values);
                        });
    }
}

// The host picks a program on its message thread: the plug-in runs and saves it at once, before and after the
// next audio block, and the host's values follow. With the plug-in's window open, JUCE's hosting runs the
// plug-in's message loop, where the plug-in asks it to read every value again. With the window closed JUCE's
// hosting offers no loop at all and holds no lock around the pick, so the plug-in asks on the stack of the pick,
// as the VST3 SDK's example does: the host shows the program after its next turn at the latest.
TEST (HostedViews, AProgramTheHostPicksShowsInThePlugInAtOnceAndThenInTheHost)
{
    const auto loaded = makeLoadedState();
    ASSERT_TRUE (loaded.has_value());

    auto expected = loaded->values;
    expected.program = pickedProgram;
    for (const auto& [id, value] : pickedProgramValues)
        expected.values[id] = value;

    forEachSetting (*loaded, [&] (juce::AudioPluginInstance& hosted, Window window, Transport transport, auto&& openWindow)
                    {
                        const auto expectAfterTheHostsLoop = [&]
                        {
                            if (window == Window::open)
                                return expectViewsOnceTheHostFollows (hosted, expected, expected);
                            pumpMessages (hostLoopMs);
                            expectViews (hosted, expected, expected);
                        };

                        hosted.setCurrentProgram (pickedProgram);
                        expectAfterTheHostsLoop();
                        runBlock (hosted, transport);
                        expectAfterTheHostsLoop();

                        if (window == Window::closed && openWindow())
                        {
                            SCOPED_TRACE ("window opened afterwards");
                            expectViewsOnceTheHostFollows (hosted, expected, expected);
                        }
                    });
}
