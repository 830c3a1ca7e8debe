// The audio callbacks under RealtimeSanitizer with the editor open: its timers run on the message loop (this
// test's thread), which also paints the window, switches the drawers and drives the vault (capture, preview,
// loop, processing through the chain), while an audio thread runs the callbacks with every parameter
// automated. Any allocation, lock, sleep or I/O inside a callback aborts the test with a report: the audio
// thread never waits for the editor, whatever the editor is doing meanwhile.
#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "RepaintRecorder.h"
#include "VaultDrawerTestAccess.h"

#include "vault/VaultFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    constexpr double editorRate = 48000.0;
    constexpr int editorBlock = 256;

    /** The host's audio thread: every parameter automated before each block, then the callback. */
    class AutomatedAudio
    {
    public:
        explicit AutomatedAudio (OrvexProcessor& p)
            : processor (p), thread ([this] { run(); })
        {
        }

        ~AutomatedAudio() { stop(); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        int getBlocks() const noexcept { return blocks.load(); }
        int getNonFiniteBlocks() const noexcept { return nonFiniteBlocks.load(); }

    private:
        void run()
        {
            juce::Random random (5);
            juce::AudioBuffer<float> block (2, editorBlock);
            juce::MidiBuffer midi;
            int64_t phase = 0;
            while (running.load())
            {
                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());
                for (int i = 0; i < editorBlock; ++i, ++phase)
                    for (int channel = 0; channel < 2; ++channel)
                        block.setSample (channel, i, 0.4f * std::sin (0.029f * (float) phase + (float) channel));

                // Hosts switch to the bypassed callback now and then.
                if (blocks.load() % 9 == 8)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);

                if (! std::isfinite (block.getMagnitude (0, editorBlock)))
                    ++nonFiniteBlocks;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        OrvexProcessor& processor;
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 };
        std::thread thread; // last: it starts once everything it uses exists
    };
} // namespace

class EditorOpenRealtime : public EditorFixture
{
};

TEST_F (EditorOpenRealtime, TheAudioThreadNeverWaitsForTheEditor)
{
    processor.setRateAndBufferSizeDetails (editorRate, editorBlock);
    processor.prepareToPlay (editorRate, editorBlock);
    processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
    openEditor();
    RepaintRecorder window (*editor); // counts as showing, so every timer and painter runs as in a host
    editor->setVaultOpen (true);
    window.setSize (editor->getWidth(), editor->getHeight());
    VaultDrawerTestAccess vault (*access().vaultDrawer());

    AutomatedAudio audio (processor);
    const auto waitForBlocks = [&] (int count)
    {
        const auto target = audio.getBlocks() + count;
        return pumpUntil ([&] { return audio.getBlocks() >= target; }, 30000);
    };

    // Recorded while the header animates and the drawer shows the recording live; written by the drawer's timer.
    VaultDrawerTestAccess::click (vault.captureButton());
    ASSERT_TRUE (processor.isCapturing());
    ASSERT_TRUE (waitForBlocks (40));
    VaultDrawerTestAccess::click (vault.stopButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! processor.hasPendingCapture() && vault.loadedLength() > 0; }, 30000));

    // The drawers in turn, the preview looping before and after the chain, the window painted throughout.
    const juce::StringArray tabs { "NOISE", "JITTER", "FILTER", "TONE", "QUALITY", "STUTTER", "GATE/DELAY", "SAMPLER" };
    VaultDrawerTestAccess::click (vault.loopButton());
    for (int round = 0; round < 2 * tabs.size(); ++round)
    {
        access().selectDrawer (tabs[round % tabs.size()]);
        if (round % 3 == 0)
            VaultDrawerTestAccess::click (vault.processButton());
        if (! processor.isPreviewPlaying())
            VaultDrawerTestAccess::click (vault.playButton());
        if (round % 4 == 1)
            VaultDrawerTestAccess::click (vault.captureButton()); // a recording over the preview, stopped below
        ASSERT_TRUE (waitForBlocks (8));
        if (processor.isCapturing())
            VaultDrawerTestAccess::click (vault.stopButton());
        window.paintPending();
    }

    VaultDrawerTestAccess::click (vault.stopPreviewButton());
    // The writer's thread writes the last take; the list counts a take only once the drawer's timer took it in.
    const auto everyTakeListed = [&]
    {
        const auto onDisk = getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size();
        return ! processor.hasPendingCapture() && processor.getNumCaptures() == onDisk;
    };
    ASSERT_TRUE (pumpUntil (everyTakeListed, 30000));
    audio.stop();

    EXPECT_EQ (audio.getNonFiniteBlocks(), 0);
    EXPECT_GT (window.paints, 0);
    EXPECT_GT (processor.getNumCaptures(), 1);
}
