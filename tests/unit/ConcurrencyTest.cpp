// A real audio thread runs processBlock while the test thread acts as the host's UI thread (parameters,
// programs, state, the vault's capture and preview) and a third thread plays the plug-in's own message
// loop, which runs the capture timer and answers state requests before a host view attaches. Every run
// is bounded by iterations; the threads meet on block counts, never on clocks. Under ThreadSanitizer
// (scripts/sanitize.sh tsan) any unguarded sharing between them is reported.
#include "ProcessorTestSupport.h"
#include "VaultTestSupport.h"

#include "vault/VaultFiles.h"

#include <atomic>
#include <thread>

namespace tharnly::testing
{
    namespace
    {
        constexpr double concurrentRate = 48000.0;
        constexpr int concurrentBlock = 256;

        /** Rounds of UI work; each round waits for the audio thread at a few points. */
        constexpr int uiRounds = 24;

        /** The audio thread keeps running this many blocks at least, whatever the UI thread does. */
        constexpr int minimumBlocks = 400;

        /** The audio thread: blocks of a tone in a loop until told to stop, checking every output sample. */
        class AudioLoop
        {
        public:
            explicit AudioLoop (OrvexProcessor& p) : processor (p) {}

            ~AudioLoop() { stop(); }

            void start()
            {
                thread = std::thread ([this] { run(); });
            }

            void stop()
            {
                finish.store (true);
                if (thread.joinable())
                    thread.join();
            }

            /** Returns once the audio thread has processed the given number of further blocks. */
            void waitForBlocks (int count) const
            {
                const auto target = blocks.load() + count;
                while (blocks.load() < target && running.load())
                    std::this_thread::yield();
            }

            int getBlocks() const noexcept { return blocks.load(); }
            int getNonFinite() const noexcept { return nonFinite; }
            float getLargest() const noexcept { return largest; }

        private:
            void run()
            {
                juce::AudioBuffer<float> block (2, concurrentBlock);
                juce::MidiBuffer midi;
                int64_t phase = 0;

                while (! finish.load() || blocks.load() < minimumBlocks)
                {
                    for (int i = 0; i < concurrentBlock; ++i, ++phase)
                        for (int channel = 0; channel < 2; ++channel)
                            block.setSample (channel, i, 0.5f * std::sin (0.031f * (float) phase + (float) channel));

                    processor.processBlock (block, midi);

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        for (int i = 0; i < concurrentBlock; ++i)
                        {
                            const auto sample = block.getSample (channel, i);
                            if (! std::isfinite (sample))
                                ++nonFinite;
                            else
                                largest = juce::jmax (largest, std::abs (sample));
                        }
                    }

                    // What an editor would read meanwhile.
                    processor.outputPeakLeft.exchange (0.0f);
                    processor.inputPeak.exchange (0.0f);
                    ++blocks;
                }
                running.store (false);
            }

            OrvexProcessor& processor;
            std::thread thread;
            std::atomic<bool> finish { false };
            std::atomic<bool> running { true };
            std::atomic<int> blocks { 0 };
            int nonFinite = 0;   // written by the audio thread, read after join
            float largest = 0.0f;
        };

        /** The VST3 client's own message loop before a view attaches: state requests and list reads. */
        class PluginMessageLoop
        {
        public:
            explicit PluginMessageLoop (OrvexProcessor& p) : processor (p) {}

            ~PluginMessageLoop() { stop(); }

            void start()
            {
                thread = std::thread ([this]
                {
                    while (! finish.load())
                    {
                        juce::MemoryBlock state;
                        processor.getStateInformation (state);
                        if (state.isEmpty())
                            ++emptyStates;
                        processor.getCaptures();
                        processor.getCaptureFlushAttempts();
                        ++ticks;
                        std::this_thread::yield();
                    }
                });
            }

            void stop()
            {
                finish.store (true);
                if (thread.joinable())
                    thread.join();
            }

            int getTicks() const noexcept { return ticks.load(); }
            int getEmptyStates() const noexcept { return emptyStates.load(); }

        private:
            OrvexProcessor& processor;
            std::thread thread;
            std::atomic<bool> finish { false };
            std::atomic<int> ticks { 0 };
            std::atomic<int> emptyStates { 0 };
        };

        int countCaptureFiles()
        {
            return getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size();
        }
    } // namespace

    using Concurrency = VaultSandbox;

    TEST_F (Concurrency, HostUiAndPluginThreadsWorkWhileTheAudioThreadProcesses)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (concurrentRate, concurrentBlock);
        processor.faultFlag.store (false);

        AudioLoop audio (processor);
        PluginMessageLoop pluginLoop (processor);
        audio.start();
        pluginLoop.start();

        juce::Random random (8);
        const auto& parameters = processor.getParameters();
        int capturesStarted = 0;
        int previewsPlayed = 0;

        for (int round = 0; round < uiRounds; ++round)
        {
            SCOPED_TRACE (round);

            // Automation from the UI: a handful of parameters per round, each a whole gesture.
            for (int i = 0; i < 8; ++i)
            {
                auto* parameter = parameters[random.nextInt (parameters.size())];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
            }

            processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));

            // Save and reload the state, as a host does on project save and undo.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            ASSERT_FALSE (state.isEmpty());
            processor.setStateInformation (state.getData(), (int) state.getSize());

            // A short recording with the drawer closed: the capture writer's thread writes it.
            if (processor.startCapture())
                ++capturesStarted;
            audio.waitForBlocks (3);
            // The live view reads the frames recorded so far while the audio thread adds more.
            const auto recorded = processor.getCapturedSamples();
            const auto& live = processor.getCaptureBuffer();
            if (recorded > 0 && live.getNumChannels() == 2 && recorded <= live.getNumSamples())
            {
                EXPECT_TRUE (std::isfinite (live.getSample (0, recorded - 1)));
            }
            processor.stopCapture();

            // A preview of what was just recorded, alternately before and after the chain, sometimes looping.
            if (recorded > 0)
            {
                processor.loadPreview (live, recorded);
                processor.setPreviewThroughChain (round % 2 == 0);
                processor.setPreviewLoop (round % 3 == 0);
                processor.setPreviewFades (recorded / 8, recorded / 8, round % 5, (round + 2) % 5);
                processor.setPreviewRegion (0, recorded);
                if (processor.startPreview())
                    ++previewsPlayed;
                audio.waitForBlocks (2);
                processor.stopPreview();
            }

            // Every few rounds the UI writes a capture itself and clears the preview.
            if (round % 4 == 3)
            {
                processor.writePendingCapture();
                processor.clearPreview();
            }
        }

        // The capture writer writes whatever is still pending (the bound only keeps a broken writer from hanging).
        waitUntil ([&] { return ! processor.hasPendingCapture(); });
        processor.listWrittenCaptures();

        audio.stop();
        pluginLoop.stop();

        EXPECT_GE (audio.getBlocks(), minimumBlocks);
        EXPECT_EQ (audio.getNonFinite(), 0);
        EXPECT_LE (audio.getLargest(), 1.0f + 1.0e-4f);
        EXPECT_FALSE (processor.faultFlag.load());
        EXPECT_EQ (pluginLoop.getEmptyStates(), 0);

        EXPECT_EQ (capturesStarted, uiRounds);
        EXPECT_GT (previewsPlayed, 0);
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_FALSE (processor.isPreviewPlaying());
        EXPECT_GT (countCaptureFiles(), 0);
        EXPECT_EQ (countCaptureFiles(), processor.getNumCaptures());

        // The state still round-trips once everything is quiet.
        juce::MemoryBlock finalState;
        processor.getStateInformation (finalState);
        OrvexProcessor restored;
        restored.setStateInformation (finalState.getData(), (int) finalState.getSize());
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            EXPECT_NEAR (restored.apvts.getParameter (ranged->paramID)->getValue(), ranged->getValue(), 1.0e-6f) << ranged->paramID;
        }
    }

    TEST (ConcurrencyBypass, BypassedAndProcessedBlocksAlternateWhileTheUiChangesParameters)
    {
        // Hosts switch between processBlock and processBlockBypassed on the audio thread; the UI keeps going.
        OrvexProcessor processor;
        processor.prepareToPlay (concurrentRate, concurrentBlock);

        std::atomic<bool> finish { false };
        std::atomic<int> blocks { 0 };
        int nonFinite = 0;
        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> block (2, concurrentBlock);
            juce::MidiBuffer midi;
            while (! finish.load() || blocks.load() < minimumBlocks)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < concurrentBlock; ++i)
                        block.setSample (channel, i, 0.25f * std::sin (0.02f * (float) i + (float) channel));
                if ((blocks.load() / 7) % 2 == 0)
                    processor.processBlock (block, midi);
                else
                    processor.processBlockBypassed (block, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < concurrentBlock; ++i)
                        if (! std::isfinite (block.getSample (channel, i)))
                            ++nonFinite;
                ++blocks;
            }
        });

        juce::Random random (17);
        for (int round = 0; round < 200; ++round)
        {
            for (auto* parameter : processor.getParameters())
                if (random.nextInt (8) == 0)
                    parameter->setValueNotifyingHost (random.nextFloat());
            // What an editor reads meanwhile.
            processor.autoGainDb.load();
            processor.gateMeterLevel.load();
            processor.faultFlag.exchange (false);
        }

        finish.store (true);
        audioThread.join();
        EXPECT_EQ (nonFinite, 0);
    }
} // namespace tharnly::testing
