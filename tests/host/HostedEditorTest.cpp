// The plug-in's own editor as a host opens it: through JUCE's VST3 hosting, in a real window on the test
// sandbox's X server, while another thread processes audio.

#include "HostTestSupport.h"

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

    /** A host's plug-in window: a desktop window holding the hosted editor. */
    struct PluginWindow
    {
        explicit PluginWindow (juce::AudioPluginInstance& instance)
            : editor (instance.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;
            window.setContentNonOwned (editor.get(), true);
            window.setUsingNativeTitleBar (true);
            window.setVisible (true);
        }

        ~PluginWindow()
        {
            window.clearContentComponent();
            editor.reset();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::DocumentWindow window { "Tharnly", juce::Colours::black, 0, true };
    };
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

    constexpr int reopenings = 20;
    for (int i = 0; i < reopenings; ++i)
    {
        PluginWindow window (*hosted);
        ASSERT_NE (window.editor, nullptr) << i;
        pumpMessages (20);
    }

    pumpMessages (50);
    EXPECT_GT (audio.blocks.load(), 0);
}
