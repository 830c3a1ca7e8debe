// Cost per stereo frame of the last stages: the stereo widener, the gain match and the output guard.
#include "BenchReport.h"
#include "processor/dsp/GainMatch.h"
#include "processor/dsp/OutputGuard.h"
#include "processor/dsp/StereoWidener.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double stageSampleRate = 48000.0;
    constexpr int stageBlockSize = 64;

    /** A stereo pair loud enough to reach the soft clip and the limiter on its peaks. */
    juce::AudioBuffer<float> makeLoudPair()
    {
        // At 48 kHz, 64 samples hold exactly one cycle of the left tone (750 Hz) and one and a
        // half of the right (1125 Hz). Both therefore come back to zero at the block's end, and
        // replaying the block makes no jump in level.
        juce::AudioBuffer<float> buffer (2, stageBlockSize);
        for (int i = 0; i < stageBlockSize; ++i)
        {
            const auto t = (double) i / stageSampleRate;
            // The left peaks at 1.1, past full scale, at sample 16; the right stays within 0.7.
            buffer.setSample (0, i, (float) (1.1 * std::sin (juce::MathConstants<double>::twoPi * 750.0 * t)));
            buffer.setSample (1, i, (float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * 1125.0 * t)));
        }
        return buffer;
    }

    void stereoWidenerFullWidth (benchmark::State& state)
    {
        tharnly::StereoWidener widener;
        widener.prepare (stageSampleRate);
        widener.setWidthTarget (1.0f);
        const auto source = makeLoudPair();
        auto buffer = source;

        for (auto _ : state)
        {
            // The stage works in place, so each iteration starts from the source again; otherwise
            // it would process its own output and the level would drift away from the loud pair.
            // The `true` reuses the storage already allocated. The copy is inside the timed loop
            // and counts in the result.
            buffer.makeCopyOf (source, true);
            widener.process (buffer.getWritePointer (0), buffer.getWritePointer (1), stageBlockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        tharnly::bench::reportFrames (state, stageBlockSize);
    }

    // Each block runs in the order beginBlock, every sample of both channels, then endBlock with
    // the input's summed power, 0.125 * 64 = 8. The loud pair's own mean power is about 0.425 per
    // channel (0.605 left, 0.245 right), well above that input.
    void gainMatchActive (benchmark::State& state)
    {
        tharnly::GainMatch match;
        match.prepare (stageSampleRate);
        const auto source = makeLoudPair();
        auto buffer = source;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            match.beginBlock (true, false);
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);
            for (int i = 0; i < stageBlockSize; ++i)
            {
                left[i] = match.processSample (left[i]);
                right[i] = match.processSample (right[i]);
            }
            // A steady input power of 0.125 per frame keeps the match pulling the loud pair down.
            match.endBlock (0.125 * stageBlockSize, stageBlockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        tharnly::bench::reportFrames (state, stageBlockSize);
    }

    void outputGuardLoud (benchmark::State& state)
    {
        tharnly::OutputGuard guard;
        guard.prepare (stageSampleRate, 2);
        const auto source = makeLoudPair();
        auto buffer = source;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            // The returned value and the buffer are both marked as used, so the compiler can drop
            // neither the result nor the samples written.
            benchmark::DoNotOptimize (guard.process (buffer, 2, stageBlockSize, false));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        tharnly::bench::reportFrames (state, stageBlockSize);
    }
} // namespace

BENCHMARK (stereoWidenerFullWidth)->Name ("stage/stereoWidener");
BENCHMARK (gainMatchActive)->Name ("stage/gainMatch");
BENCHMARK (outputGuardLoud)->Name ("stage/outputGuard");
