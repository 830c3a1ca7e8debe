#pragma once
// One way of reporting for every benchmark here: nanoseconds per stereo frame and the real-time
// factor (seconds of audio per second of processing) at 48 kHz, from frames processed per iteration.
#include <benchmark/benchmark.h>

namespace tharnly::bench
{
    inline void reportFrames (benchmark::State& state, int framesPerIteration, double rate = 48000.0)
    {
        const auto frames = (double) state.iterations() * framesPerIteration;
        state.SetItemsProcessed ((int64_t) frames);
        state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }
} // namespace tharnly::bench
