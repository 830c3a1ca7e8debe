#pragma once

#include "ProcessorTestSupport.h"
#include "VaultDrawerTestAccess.h"
#include "VaultTestSupport.h"

#include "processor/OrvexProcessor.h"
#include "vault/VaultFiles.h"

#include <memory>
#include <optional>

namespace tharnly::testing
{
    /** Audio at a constant level between two frames and silent elsewhere: AUTO TRIM finds exactly that region. */
    inline juce::AudioBuffer<float> levelBetween (int frames, int from, int to, float level)
    {
        juce::AudioBuffer<float> audio (2, frames);
        audio.clear();
        for (int i = from; i < to; ++i)
        {
            audio.setSample (0, i, level);
            audio.setSample (1, i, level);
        }
        return audio;
    }

    /**
        A prepared processor (48 kHz, as a host prepares it) with a vault drawer of its own, in a temporary
        HOME. The processor is made after HOME moves and goes before it moves back, so nothing it writes on
        the way out can reach another folder.
    */
    class VaultDrawerFixture : public VaultSandbox
    {
    protected:
        static constexpr double rate = 48000.0;
        static constexpr int blockSize = 512;

        void SetUp() override
        {
            VaultSandbox::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            processor.emplace();
            prepare (rate);
            makeDrawer();
        }

        void TearDown() override
        {
            drawer.reset();
            processor.reset();
            VaultSandbox::TearDown();
        }

        void makeDrawer()
        {
            drawer.reset();
            drawer = std::make_unique<VaultDrawer> (*processor);
            drawer->setBounds (0, 0, 900, 252);
        }

        void prepare (double sampleRate)
        {
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }

        /** Runs blocks of a quiet tone through the processor, as a playing host does. */
        void play (int blocks)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, 0.3f * std::sin (0.03f * (float) (b * blockSize + i)));
                processor->processBlock (block, midi);
            }
        }

        VaultDrawerTestAccess access() { return VaultDrawerTestAccess (*drawer); }

        /** The drawer's timer, with the capture writer's step before it (its thread is faster than a tick). */
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
            {
                processor->getCaptureWriter().step();
                access().tick();
            }
        }

        /** CAPTURE, some blocks, STOP and the drawer's next tick: the file it wrote (or nothing). */
        juce::File record (int blocks)
        {
            VaultDrawerTestAccess::click (access().captureButton());
            play (blocks);
            VaultDrawerTestAccess::click (access().stopButton());
            tick();
            return access().selectedFile();
        }

        /** A capture file put straight into the captures folder, with its time, so the list order is known. */
        juce::File writeCapture (const juce::String& name, const juce::AudioBuffer<float>& audio, int minutesAgo, double fileRate = rate)
        {
            const auto captures = getCapturesFolder();
            captures.createDirectory();
            const auto file = captures.getChildFile (name);
            EXPECT_TRUE (vault::writeStereoWav24 (file, audio, audio.getNumSamples(), fileRate)) << name;
            file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutesAgo));
            return file;
        }

        /** The only capture in the folder, listed and loaded. */
        juce::File loadOnly (const juce::String& name, const juce::AudioBuffer<float>& audio)
        {
            const auto file = writeCapture (name, audio, 1);
            drawer->vaultOpened();
            access().selectRow (0);
            EXPECT_EQ (access().loadedLength(), audio.getNumSamples());
            return file;
        }

        /** The rows' file names, top to bottom. */
        juce::StringArray listedNames()
        {
            juce::StringArray names;
            for (const auto& entry : processor->getCaptures())
                names.add (entry.file.getFileName());
            return names;
        }

        std::optional<SteppedProcessor> processor;
        std::unique_ptr<VaultDrawer> drawer;
    };
} // namespace tharnly::testing
