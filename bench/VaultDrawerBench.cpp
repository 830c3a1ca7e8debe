// The vault drawer's cost on the message thread: painting the waveform of a 60-second capture from its
// column cache at scale 1 (target 2 ms), and one 33 ms drawer tick while a preview plays (target 0.5 ms).
#include "RepaintRecorder.h"
#include "SampleCaptures.h"
#include "VaultDrawerTestAccess.h"
#include "processor/OrvexProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    using namespace tharnly;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double captureSeconds = 60.0;


    void waveformPaint (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto capture = testing::drumPattern (rate, captureSeconds, 3);
        WaveformView view;
        view.setBounds (0, 0, 588, 100); // its place in the drawer, in units: pixels at scale 1
        view.showAudio (capture, capture.getNumSamples());
        view.trimStart = 0.1f;
        view.trimEnd = 0.9f;
        view.fadeIn = 0.1f;
        view.fadeOut = 0.2f;
        view.fadeOutShape = 3;
        view.playhead = 0.4f;

        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    void drawerTickWhilePreviewing (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        {
            const auto capture = testing::drumPattern (rate, captureSeconds, 3);
            getCapturesFolder().createDirectory();
            vault::writeStereoWav24 (getCapturesFolder().getChildFile ("minute.wav"), capture, capture.getNumSamples(), rate);
        }

        OrvexProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        {
            VaultDrawer drawer (processor);
            drawer.setBounds (0, 0, 900, 252);
            testing::RepaintRecorder window (drawer); // repaints are asked for as in a host
            VaultDrawerTestAccess access (drawer);
            drawer.vaultOpened();
            access.selectRow (0);
            VaultDrawerTestAccess::click (access.loopButton());
            VaultDrawerTestAccess::click (access.playButton());

            // Between ticks the host plays 33 ms of audio, which moves the playhead; that is not the tick's cost.
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            for (auto _ : state)
            {
                state.PauseTiming();
                for (int i = 0; i < 3; ++i)
                    processor.processBlock (block, midi);
                window.forgetRepaints();
                state.ResumeTiming();
                access.tick();
            }
            if (! processor.isPreviewPlaying())
                state.SkipWithError ("the preview stopped");
        }
    }
} // namespace

BENCHMARK (waveformPaint)->Name ("vault/waveformPaint60s")->Unit (benchmark::kMicrosecond);
BENCHMARK (drawerTickWhilePreviewing)->Name ("vault/drawerTickPreviewing")->Unit (benchmark::kMicrosecond);
