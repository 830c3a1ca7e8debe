// Cost of the processor per stereo frame and its real-time factor at 48 kHz with 64-sample blocks.
#include "processor/OrvexProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double benchSampleRate = 48000.0;
    constexpr int benchBlockSize = 64;

    /** A two-tone test signal at a moderate level, so every stage has real work to do. */
    void fillTestSignal (juce::AudioBuffer<float>& buffer, int64_t& phase)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        {
            const auto t = (double) phase / benchSampleRate;
            const auto left = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
            const auto right = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t);
            buffer.setSample (0, i, (float) left);
            buffer.setSample (1, i, (float) right);
        }
    }

    void runProcessor (benchmark::State& state, const std::function<void (tharnly::OrvexProcessor&)>& configure)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        tharnly::OrvexProcessor processor;
        configure (processor);
        processor.prepareToPlay (benchSampleRate, benchBlockSize);

        juce::AudioBuffer<float> buffer (2, benchBlockSize);
        juce::MidiBuffer midi;
        int64_t phase = 0;

        for (auto _ : state)
        {
            fillTestSignal (buffer, phase);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const auto frames = (double) state.iterations() * benchBlockSize;
        state.SetItemsProcessed ((int64_t) frames);
        state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // Seconds of audio processed per second of processing time.
        state.counters["realtime_x"] = benchmark::Counter (frames / benchSampleRate, benchmark::Counter::kIsRate);
    }

    void processorDefaults (benchmark::State& state)
    {
        runProcessor (state, [] (tharnly::OrvexProcessor&) {});
    }
} // namespace

BENCHMARK (processorDefaults)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
