// Cost per call of the audio path's tanh against the C library's, over a spread of inputs that crosses the
// series, the exponential and saturation.
#include "processor/dsp/FastTanh.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
    /** 256 values from -10 to 10, denser near zero as a driven signal is. */
    std::array<float, 256> makeInputs()
    {
        std::array<float, 256> inputs {};
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto u = (float) i / (float) (inputs.size() - 1) * 2.0f - 1.0f; // -1 to 1
            inputs[i] = 10.0f * u * u * u;
        }
        return inputs;
    }

    template <typename Tanh>
    void runTanh (benchmark::State& state, Tanh tanhFunction)
    {
        const auto inputs = makeInputs();
        for (auto _ : state)
        {
            auto sum = 0.0f;
            for (const auto x : inputs)
                sum += tanhFunction (x);
            benchmark::DoNotOptimize (sum);
        }
        state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) inputs.size());
    }

    void tanhFast (benchmark::State& state)
    {
        runTanh (state, [] (float x) { return tharnly::fastTanh (x); });
    }

    void tanhLibrary (benchmark::State& state)
    {
        runTanh (state, [] (float x) { return std::tanh (x); });
    }
} // namespace

BENCHMARK (tanhFast)->Name ("tanh/fast");
BENCHMARK (tanhLibrary)->Name ("tanh/library");
