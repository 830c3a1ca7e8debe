// Cost per stereo frame of each sampler stage on its own at 48 kHz.
#include "BenchReport.h"
#include "processor/dsp/AliasFilter.h"
#include "processor/dsp/BitQuantiser.h"
#include "processor/dsp/DriveAndCrunch.h"
#include "processor/dsp/PitchShifter.h"
#include "processor/dsp/QualityShaper.h"
#include "processor/dsp/RateReducer.h"
#include "processor/dsp/SpeedReader.h"

#include <benchmark/benchmark.h>

#include <array>

#include <juce_core/juce_core.h>

namespace
{
    constexpr double stageRate = 48000.0;
    constexpr int framesPerIteration = 64;

    /** Two tones, one per channel, precomputed so the loop measures only the stage. */
    struct StereoSignal
    {
        StereoSignal()
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                const auto t = (double) i / stageRate;
                left[i] = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
                right[i] = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 331.0 * t);
            }
        }

        // A whole number of 64-frame iterations.
        std::array<float, 4096> left {}, right {};
    };

    /** Runs `frame` (left, right) -> sum over 64 stereo frames per iteration. */
    template <typename Frame>
    void runStage (benchmark::State& state, Frame&& frame)
    {
        // Static, so the tones are computed once for each stage's lambda type and not again when
        // the library calls the benchmark repeatedly; this happens before the timed loop starts.
        static const StereoSignal signal;
        size_t position = 0;
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (int i = 0; i < framesPerIteration; ++i, ++position)
            {
                // The mask wraps the position without a division and needs a power-of-two length:
                // 4096 & 4095 is 0. One pass takes 64 iterations. The tones don't fit a whole
                // number of cycles in 4096 samples (220 Hz makes about 18.8), so the signal jumps
                // at the wrap.
                position &= signal.left.size() - 1;
                sum += frame (signal.left[position], signal.right[position]);
            }
            // Every output goes into the sum and the sum is marked as used, so the compiler cannot
            // remove the stage's work. The additions are part of the measured time.
            benchmark::DoNotOptimize (sum);
        }
        tharnly::bench::reportFrames (state, framesPerIteration);
    }

    void driveAndCrunchStage (benchmark::State& state)
    {
        // As in the processor: the crunch curve is set when the amount moves, not per sample.
        tharnly::CrunchShape shape;
        // The argument is a percentage: 20 gives 0.2. Only the curve differs between the runs, as
        // 1.4 is passed in each of them.
        shape.set ((float) state.range (0) * 0.01f);
        runStage (state, [&shape] (float l, float r) { return tharnly::driveAndCrunch (l, 1.4f, shape) + tharnly::driveAndCrunch (r, 1.4f, shape); });
    }

    /** Speed reader at a ratio given in hundredths, Smooth quality, stutter when the second argument is 1. */
    void speedReaderStage (benchmark::State& state)
    {
        tharnly::SpeedReader reader;
        reader.prepare (stageRate);
        reader.qualityMode = 1;
        // The stutter argument is mapped to a mode number, not passed through: 1 gives mode 2, and
        // any other value gives mode 1.
        reader.stutterMode = state.range (1) == 1 ? 2 : 1;
        reader.recycleMode = 0;
        reader.recycleBlend = 0.5f;
        // 250 ms is 12000 frames at 48 kHz, or 187.5 iterations.
        reader.setLoopLengthMs (250.0);
        const auto ratio = (float) state.range (0) * 0.01f;
        runStage (state, [&] (float l, float r) { return reader.processSample (0, l, ratio) + reader.processSample (1, r, ratio); });
    }

    // Arguments: the ratio in hundredths (150 gives 1.5) and the quality mode.
    void pitchShifterStage (benchmark::State& state)
    {
        tharnly::PitchShifter shifter;
        shifter.prepare (stageRate);
        shifter.qualityMode = (int) state.range (1);
        const auto ratio = (float) state.range (0) * 0.01f;
        runStage (state, [&] (float l, float r) {
            // The phase belongs to the frame, not to a channel: it advances once, before both
            // channels are processed. Advancing it inside each channel's call would move it twice
            // per frame.
            shifter.advancePhase (ratio);
            return shifter.processSample (0, l, ratio) + shifter.processSample (1, r, ratio);
        });
    }

    void qualityShaperStage (benchmark::State& state)
    {
        tharnly::QualityShaper shaper;
        shaper.prepare (stageRate);
        shaper.mode = 1;
        shaper.body = 0.35f;
        shaper.antiThin = 0.4f;
        shaper.smooth = 0.35f;
        shaper.recover = 0.2f;
        shaper.transient = 0.3f;
        shaper.upDepth = 0.3f;
        // Called after the amounts above are set, and once outside the loop, so the result covers
        // the per-sample processing and not the coefficient update.
        shaper.updateCoefficients();
        runStage (state, [&] (float l, float r) { return shaper.processSample (0, l) + shaper.processSample (1, r); });
    }

    void rateReducerStage (benchmark::State& state)
    {
        // `process` takes no channel number, so each channel has a reducer of its own.
        std::array<tharnly::RateReducer, 2> reducers;
        for (auto& reducer : reducers)
            reducer.prepare (stageRate);
        runStage (state, [&] (float l, float r) {
            // The frame sets the period every sample.
            reducers[0].setReducedRate (26040.0f);
            // Both channels get the same rate; at 48 kHz, 26040 Hz is one reduced sample for about
            // every 1.84 input samples.
            reducers[1].setReducedRate (26040.0f);
            return reducers[0].process (l) + reducers[1].process (r);
        });
    }

    void bitQuantiserStage (benchmark::State& state)
    {
        std::array<tharnly::BitQuantiser, 2> quantisers;
        for (auto& quantiser : quantisers)
        {
            quantiser.hard = state.range (0) == 1;
            // Both runs use 12 bits, so they differ only in the `hard` flag.
            quantiser.setBits (12);
        }
        runStage (state, [&] (float l, float r) { return quantisers[0].process (l) + quantisers[1].process (r); });
    }

    void aliasFilterStage (benchmark::State& state)
    {
        std::array<tharnly::AliasFilter, 2> filters;
        for (auto& filter : filters)
        {
            filter.prepare (stageRate);
            // Half of the 26040 Hz that the rate reducer's benchmark uses, which is the highest
            // frequency that rate can carry. It is set once here, so the loop measures filtering
            // alone.
            filter.setCutoff (13020.0f);
        }
        runStage (state, [&] (float l, float r) { return filters[0].process (l) + filters[1].process (r); });
    }
} // namespace

BENCHMARK (driveAndCrunchStage)->Name ("stage/driveAndCrunch")->ArgName ("crunchPercent")->Arg (0)->Arg (20)->Arg (100);
// The stutter run keeps the ratio at 1.0, so it compares directly with the first run; the other
// two read faster and slower.
BENCHMARK (speedReaderStage)->Name ("stage/speedReader")->ArgNames ({ "ratioPercent", "stutter" })->Args ({ 100, 0 })->Args ({ 150, 0 })->Args ({ 50, 0 })->Args ({ 100, 1 });
// The three quality modes are compared at ratio 1.5; the run at 1.0 shares mode 1 with one of
// them, which shows the effect of the ratio alone.
BENCHMARK (pitchShifterStage)->Name ("stage/pitchShifter")->ArgNames ({ "ratioPercent", "quality" })->Args ({ 100, 1 })->Args ({ 150, 0 })->Args ({ 150, 1 })->Args ({ 150, 2 });
BENCHMARK (qualityShaperStage)->Name ("stage/qualityShaper");
BENCHMARK (rateReducerStage)->Name ("stage/rateReducer");
BENCHMARK (bitQuantiserStage)->Name ("stage/bitQuantiser")->ArgName ("hard")->Arg (0)->Arg (1);
BENCHMARK (aliasFilterStage)->Name ("stage/aliasFilter");
