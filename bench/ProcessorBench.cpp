// Cost of the whole processor per stereo frame and its real-time factor at 48 kHz with 64-sample
// blocks: the default settings and every stage engaged. The stage files measure each stage alone.
#include "BenchReport.h"
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace tharnly;

    void runProcessor (benchmark::State& state, const bench::Settings& settings)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        OrvexProcessor processor;
        bench::applySettings (processor, settings);
        processor.prepareToPlay (bench::sampleRate, bench::blockSize);

        // Precomputed, so the loop measures only the processor; a whole number of blocks long.
        constexpr int signalBlocks = 64;
        juce::AudioBuffer<float> signal (2, bench::blockSize * signalBlocks);
        int64_t frame = 0;
        bench::fillTestSignal (signal, frame);

        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        juce::MidiBuffer midi;
        int block = 0;
        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, signal, channel, block * bench::blockSize, bench::blockSize);
            block = (block + 1) % signalBlocks;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        bench::reportFrames (state, bench::blockSize);
    }

    void processorDefaults (benchmark::State& state) { runProcessor (state, bench::defaultSettings()); }
    void processorAllEngaged (benchmark::State& state) { runProcessor (state, bench::allEngagedSettings()); }

    void processorSamplerEngaged (benchmark::State& state)
    {
        runProcessor (state, { { "samplerSpeed", 7.0f }, { "modernPitch", -5.0f }, { "sliderQualityMode", 2.0f },
                               { "crunch", 70.0f }, { "bitMode", 1.0f } });
    }

    void processorStutterEngaged (benchmark::State& state)
    {
        runProcessor (state, { { "stutterEnable", 1.0f }, { "modernPitch", 12.0f }, { "recycleBlend", 60.0f } });
    }
} // namespace

BENCHMARK (processorDefaults)->Name ("processor/defaults");
BENCHMARK (processorAllEngaged)->Name ("processor/allEngaged");
BENCHMARK (processorSamplerEngaged)->Name ("processor/samplerEngaged");
BENCHMARK (processorStutterEngaged)->Name ("processor/stutterEngaged");

