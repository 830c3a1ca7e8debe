// Cost of the gate and of the echo per stereo frame at 48 kHz, each stage on its own.
#include "BenchReport.h"
#include "processor/dsp/GateProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double gateBenchRate = 48000.0;
    constexpr int gateBenchBlock = 64;

    /** A tone that drops out every quarter second, so the gate keeps opening, holding and releasing. */
    std::vector<float> gatedProgramme()
    {
        // One second at 48 kHz is 48000 samples, four stretches of 12000. The number of stretches
        // is even, so the wrap from the last sample to the first goes from quiet to loud, like the
        // other changes.
        std::vector<float> signal ((size_t) gateBenchRate);
        for (size_t i = 0; i < signal.size(); ++i)
        {
            const auto on = (i / 12000) % 2 == 0;
            // The loud stretch peaks near -10.5 dB and the quiet one at -80 dB, on either side of
            // the -40 dB set as the gate's threshold.
            signal[i] = on ? 0.3f * std::sin (0.05f * (float) i) : 0.0001f * std::sin (0.05f * (float) i);
        }
        return signal;
    }

    void gateStereoFrame (benchmark::State& state)
    {
        tharnly::GateProcessor gate;
        gate.thresholdDb = -40.0f;
        gate.autoThreshold = state.range (0) != 0;
        gate.curve = 0.8f;
        gate.prepare (gateBenchRate);
        const auto signal = gatedProgramme();

        // The position carries over between iterations, so the timed loop walks through loud and
        // quiet stretches alike; one pass takes 48000 / 64 = 750 iterations.
        size_t position = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < gateBenchBlock; ++i, position = (position + 1) % signal.size())
            {
                const auto x = signal[position];
                // Both channels at one position make one frame, so these two calls count once in
                // the report.
                benchmark::DoNotOptimize (gate.processSample (0, x, x, 0.0f, false));
                benchmark::DoNotOptimize (gate.processSample (1, -x, -x, 0.0f, false));
            }
        }
        tharnly::bench::reportFrames (state, gateBenchBlock);
    }

    /** Arguments: character (0 Drum .. 3 Modern) and routing (0 Stereo .. 3 Motion). */
    void echoStereoFrame (benchmark::State& state)
    {
        tharnly::GateDelay echo;
        echo.enabled = true;
        echo.mode = (int) state.range (0);
        echo.routingRequested = (int) state.range (1);
        echo.mix = 0.4f;
        echo.feedback = echo.feedbackR = 0.6f;
        echo.mod = 0.5f;
        echo.width = 0.5f;
        echo.ducking = 0.3f;
        echo.prepare (gateBenchRate);
        const auto signal = gatedProgramme();

        size_t position = 0;
        for (auto _ : state)
        {
            // Called once per 64 frames, so the reported time of a frame includes a 64th of this
            // call.
            echo.updateBlock();
            for (int i = 0; i < gateBenchBlock; ++i, position = (position + 1) % signal.size())
            {
                const auto x = signal[position];
                benchmark::DoNotOptimize (echo.processSample (0, x, 0.5f));
                benchmark::DoNotOptimize (echo.processSample (1, -x, 0.5f));
            }
        }
        tharnly::bench::reportFrames (state, gateBenchBlock);
    }
} // namespace

BENCHMARK (gateStereoFrame)->Name ("stage/gate")->ArgName ("autoThreshold")->Arg (0)->Arg (1);
// Each character is paired with each routing, which gives 16 runs.
BENCHMARK (echoStereoFrame)->Name ("stage/echo")->ArgNames ({ "character", "routing" })->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2, 3 } });
