// The plug-in's own editor as a host opens it: through JUCE's VST3 hosting, in a real window on the test
// sandbox's X server, while another thread processes audio. Opened and closed many times, sized by the host
// inside and outside its limits, and the vault opened and closed by clicks in the plug-in's own window.

#include "HostTestSupport.h"
#include "MessagePump.h"
#include "PluginWindow.h"
#include "PluginWindowClicks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    /** Runs blocks of a quiet sine through the instance on a thread of its own until stopped. */
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& instance)
            : thread ([this, &instance]
                      {
                          constexpr int blockSize = 256;
                          auto block = sine (blockSize, 48000.0, 220.0, 0.25f);
                          juce::MidiBuffer midi;
                          while (running.load())
                          {
                              instance.processBlock (block, midi);
                              ++blocks;
                              std::this_thread::sleep_for (std::chrono::milliseconds (1));
                          }
                      })
        {
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        std::atomic<int> blocks { 0 };

    private:
        std::atomic<bool> running { true };
        std::thread thread;
    };

    using tharnly::testing::pumpUntil;

    /** The plug-in's own XML in the hosted instance's state. */
    std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& hosted)
    {
        return pluginXmlIn (stateOf (hosted));
    }

    /** The editor's window limits and its aspect with the vault closed (design units at scales 0.5 and 2). */
    constexpr int smallestWidth = 450, largestWidth = 1800;
    constexpr double closedAspect = 900.0 / 652.0;
} // namespace

TEST (HostedEditor, OpensAtDesignSizeFollowsAHostResizeAndReopensWhileAudioRuns)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X server (scripts/test.sh starts one)";

    auto hosted = loadBuilt (48000.0, 256);
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, 48000.0, 256));
    ASSERT_TRUE (hosted->hasEditor());

    AudioThread audio (*hosted);

    {
        PluginWindow first (*hosted);
        ASSERT_NE (first.editor, nullptr);
        pumpMessages (200);
        EXPECT_EQ (first.editor->getWidth(), 900);
        EXPECT_EQ (first.editor->getHeight(), 652);

        // The host resizes the view by width; the editor keeps its aspect.
        first.editor->setSize (1350, 978);
        pumpMessages (200);
        EXPECT_EQ (first.editor->getWidth(), 1350);
        EXPECT_EQ (first.editor->getHeight(), 978);

        // The plug-in's own editor took the new size: it keeps the scale in its state.
        juce::MemoryBlock state;
        hosted->getStateInformation (state);
        const auto xml = pluginXmlIn (state);
        ASSERT_NE (xml, nullptr);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("guiScaleUI"), 1.5);
    }

    // Opened and closed a hundred times while audio runs, each time sized by the host to a size of its own,
    // inside the editor's limits or far outside them: the plug-in answers with a size within its limits at
    // its aspect, and keeps that scale in its state. THARNLY_HOSTED_REOPENINGS sets another count, for
    // hunting a fault of the first openings in many short runs.
    const auto reopenings = juce::SystemStats::getEnvironmentVariable ("THARNLY_HOSTED_REOPENINGS", "100").getIntValue();
    juce::Random random (43);
    for (int i = 0; i < reopenings; ++i)
    {
        PluginWindow window (*hosted);
        ASSERT_NE (window.editor, nullptr) << i;
        pumpMessages (20);

        const auto width = random.nextInt ({ 40, 4000 }), height = random.nextInt ({ 30, 3000 });
        window.editor->setSize (width, height);
        const auto& shown = *window.editor;
        const auto asked = juce::String (width) + " x " + juce::String (height) + " gave " + shown.getBounds().toString();
        EXPECT_TRUE (shown.getWidth() >= smallestWidth && shown.getWidth() <= largestWidth) << asked;
        EXPECT_NEAR (shown.getHeight(), shown.getWidth() / closedAspect, 2.0) << asked;
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    const auto xml = pluginStateOf (*hosted);
                                    return xml != nullptr && std::abs (xml->getDoubleAttribute ("guiScaleUI") - shown.getWidth() / 900.0) < 0.01;
                                }))
            << asked;
    }

    pumpMessages (50);
    EXPECT_GT (audio.blocks.load(), 0);
}

TEST (HostedEditor, TheVaultOpensAndClosesFromItsTabInThePluginsOwnWindow)
{
#if ! THARNLY_HOST_X11
    GTEST_SKIP() << "built without Xlib";
#else
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X server (scripts/test.sh starts one)";

    // A user of its own, who has not met the briefing yet: it covers the panel until skipped.
    const auto home = freshTestFolder ("editor-home");
    const ScopedHome scopedHome (home);
    const auto briefingSettings = home.getChildFile (".QuellanPlugins/QuellanPlugins.settings");

    auto hosted = loadBuilt (48000.0, 256);
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, 48000.0, 256));

    // At scale 1 with the vault closed, so the plug-in's window pixels are its design units.
    auto pluginXml = pluginStateOf (*hosted);
    ASSERT_NE (pluginXml, nullptr);
    pluginXml->setAttribute ("guiScaleUI", 1.0);
    pluginXml->setAttribute ("vaultOpenUI", 0);
    const auto state = hostStateAround (*pluginXml);
    hosted->setStateInformation (state.getData(), (int) state.getSize());

    AudioThread audio (*hosted);
    PluginWindow window (*hosted);
    ASSERT_NE (window.editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return window.editor->getHeight() == 652 && window.window.getPeer() != nullptr; }));

    const auto topLevel = (::Window) (juce::pointer_sized_uint) window.window.getPeer()->getNativeHandle();
    const auto inWindow = [&] (int x, int y) { return window.window.getLocalPoint (window.editor.get(), juce::Point<int> (x, y)); };
    const auto vaultTab = inWindow (673, 105);       // the VAULT tab's centre
    const auto skipBriefing = inWindow (245, 494);   // the briefing's SKIP BRIEFING button
    const auto vaultOpenInState = [&]
    {
        const auto xml = pluginStateOf (*hosted);
        return xml != nullptr && xml->getBoolAttribute ("vaultOpenUI");
    };

    // The briefing is skipped as the user skips it; the plug-in notes that in the user's settings.
    auto skipClicks = 0;
    const auto skipped = pumpUntil ([&]
                                    {
                                        if (clickInWindow (topLevel, skipBriefing))
                                            ++skipClicks;
                                        return pumpUntil ([&] { return briefingSettings.loadFileAsString().contains ("seen_"); }, 1000);
                                    },
                                    30000);
    ASSERT_TRUE (skipped) << "after " << skipClicks << " clicks";

    // Open, close, open, close. A click that comes while the window is still settling may be lost: the click
    // is repeated until the plug-in's state shows the switch (never after, so it is never toggled twice).
    for (int round = 0; round < 4; ++round)
    {
        const auto open = round % 2 == 0;
        SCOPED_TRACE (open ? "opening" : "closing");
        auto clicks = 0;
        const auto switched = pumpUntil ([&]
                                         {
                                             if (vaultOpenInState() == open)
                                                 return true;
                                             if (clicks < 20 && clickInWindow (topLevel, vaultTab))
                                                 ++clicks;
                                             return pumpUntil ([&] { return vaultOpenInState() == open; }, 3000);
                                         },
                                         30000);
        ASSERT_TRUE (switched) << "after " << clicks << " clicks";

        // The host's window follows the plug-in's: the vault's band grows it and goes with it.
        EXPECT_TRUE (pumpUntil ([&] { return window.editor->getHeight() == (open ? 904 : 652); }))
            << window.editor->getBounds().toString();
        EXPECT_EQ (window.editor->getWidth(), 900);

        // Sized by the host far below and above its limits, the window keeps to them at the aspect it has now.
        const auto aspect = 900.0 / (open ? 904.0 : 652.0);
        for (const auto& asked : { juce::Point<int> (120, 90), juce::Point<int> (5000, 4000) })
        {
            window.editor->setSize (asked.x, asked.y);
            pumpMessages (50);
            const auto& shown = *window.editor;
            EXPECT_TRUE (shown.getWidth() >= smallestWidth && shown.getWidth() <= largestWidth) << asked.toString() << " gave " << shown.getBounds().toString();
            EXPECT_NEAR (shown.getHeight(), shown.getWidth() / aspect, 2.0) << asked.toString() << " gave " << shown.getBounds().toString();
        }
        window.editor->setSize (900, open ? 904 : 652);
        pumpMessages (50);
    }

    EXPECT_GT (audio.blocks.load(), 0);
    home.deleteRecursively();
#endif
}
