// Cost per stereo frame of each texture and machine stage at 48 kHz: jitter, noise bed, cut filters,
// DC blocker, machine drift, the three model filters and the tone model.
#include "BenchReport.h"
#include "processor/dsp/CutFilterPair.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/JitterDelay.h"
#include "processor/dsp/MachineDrift.h"
#include "processor/dsp/ModelFilter.h"
#include "processor/dsp/NoiseBed.h"
#include "processor/dsp/ToneModel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
    constexpr double stageRate = 48000.0;
    // Must stay a multiple of 32: cutFilters renews its coefficients at i = 0 and i = 32, so with
    // 64 the updates stay evenly spaced across the wrap from one iteration to the next.
    constexpr int framesPerIteration = 64;

    /** A short stereo loop of test material, so input generation costs nothing inside the timing. */
    struct TestInput
    {
        TestInput()
        {
            for (int i = 0; i < framesPerIteration; ++i)
            {
                // Radians per frame: 0.0288 * 48000 / 2π is about 220 Hz and 1.1 about 8.4 kHz, so
                // each channel carries a low tone plus a quiet high one. The peak cannot exceed
                // 0.35.
                left[(size_t) i] = 0.3f * std::sin (0.0288f * (float) i) + 0.05f * std::sin (1.1f * (float) i);
                right[(size_t) i] = 0.3f * std::sin (0.0431f * (float) i) - 0.05f * std::sin (0.9f * (float) i);
            }
        }

        std::array<float, framesPerIteration> left {}, right {};
    };

    /** Runs `perFrame` (left, right) over the loop each iteration and reports nanoseconds per stereo frame. */
    template <typename PerFrame>
    void measure (benchmark::State& state, PerFrame&& perFrame)
    {
        // As in the processor's block call: decaying states would otherwise crawl through denormals.
        const juce::ScopedNoDenormals noDenormals;
        const TestInput input;
        // The index restarts at 0 with each iteration, but whatever the callback captured by
        // reference keeps its state, so a stage runs on continuously over the repeated loop.
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (size_t i = 0; i < (size_t) framesPerIteration; ++i)
                sum += perFrame ((int) i, input.left[i], input.right[i]);
            // Every result goes into the sum and the sum is kept alive here; otherwise the
            // optimiser could drop the work being timed.
            benchmark::DoNotOptimize (sum);
        }
        tharnly::bench::reportFrames (state, framesPerIteration);
    }

    void jitterDelay (benchmark::State& state)
    {
        tharnly::JitterDelay jitter;
        // Depth in samples: 48000 * 0.0007 = 33.6, and a quarter of that is 8.4.
        jitter.depth = (float) (stageRate * 0.0007) * 0.25f; // jitter at 50 %
        jitter.active = true;
        jitter.transient = 0.5f;
        jitter.prepare (stageRate);
        jitter.setRate (50.0f);
        measure (state, [&] (int, float l, float r) { return jitter.processSample (0, l) + jitter.processSample (1, r); });
    }

    void noiseBed (benchmark::State& state)
    {
        tharnly::NoiseBed noise;
        noise.prepare (stageRate);
        noise.type = (int) state.range (0);
        noise.setCutoffs (40.0f, 16000.0f);
        // The bed is given no input sample, so l and r are added to its output outside the call.
        measure (state, [&] (int, float l, float r) { return l + noise.processSample (0, 1.0f) + r + noise.processSample (1, 1.0f); });
    }

    void cutFilters (benchmark::State& state)
    {
        std::array<tharnly::CutFilterPair, 2> filters;
        for (auto& f : filters)
            f.prepare (stageRate, framesPerIteration);
        // Lives outside the callback so that the sweep carries on from one iteration to the next.
        float wobble = 0.0f;
        measure (state, [&] (int i, float l, float r)
        {
            // A wandering lowpass, as with the drift tone on: new coefficients every 32 frames.
            if (i % 32 == 0)
            {
                // Climbs by 0.01 per update and drops to 0 once past 1, about a hundred updates or
                // 50 iterations per sweep. The lowpass thus moves from 8 kHz up to roughly 8000 *
                // 2^0.35, about 10.2 kHz. The exp2 call is part of the measured cost.
                wobble = wobble > 1.0f ? 0.0f : wobble + 0.01f;
                for (auto& f : filters)
                    f.setCutoffs (8000.0f * std::exp2 (0.35f * wobble), 40.0f);
            }
            return filters[0].processSample (l) + filters[1].processSample (r);
        });
    }

    void dcBlocker (benchmark::State& state)
    {
        std::array<tharnly::DcBlocker, 2> blockers;
        for (auto& b : blockers)
            b.prepare (stageRate);
        measure (state, [&] (int, float l, float r) { return blockers[0].processSample (l) + blockers[1].processSample (r); });
    }

    void machineDrift (benchmark::State& state)
    {
        tharnly::MachineDrift drift;
        drift.prepare (stageRate);
        // In samples: 168 * 0.25 = 42 for wow; the flutter depth below comes to 14.4 * 0.25 = 3.6.
        drift.wowDepth = (float) (stageRate * 0.0035) * 0.25f; // drift at 50 %
        drift.flutterDepth = (float) (stageRate * 0.0003) * 0.25f;
        drift.toneDepth = 0.25f;
        measure (state, [&] (int, float l, float r)
        {
            // Once per frame, ahead of both channels; calling it per channel would step the drift
            // twice a frame.
            drift.advance();
            // The delay offset is added to the result only so that reading it is timed too.
            return drift.processSample (0, l) + drift.processSample (1, r) + drift.getDelayOffset (0);
        });
    }

    void modelFilter (benchmark::State& state)
    {
        tharnly::ModelFilter filter;
        filter.enabled = true;
        filter.setModel ((int) state.range (0));
        filter.setTargets (1500.0f, 0.4f, 0.3f, 0.5f, 1.0f);
        filter.prepare (stageRate);
        measure (state, [&] (int, float l, float r)
        {
            // One step per stereo frame, shared by the two channel calls that follow.
            filter.advance();
            return filter.processSample (0, l) + filter.processSample (1, r);
        });
    }

    void toneModel (benchmark::State& state)
    {
        tharnly::ToneModel tone;
        tone.selectVoicing ((int) state.range (0));
        tone.setAmount (1.0f);
        tone.prepare (stageRate);
        measure (state, [&] (int, float l, float r) { return tone.processSample (0, l) + tone.processSample (1, r); });
    }
} // namespace

BENCHMARK (jitterDelay)->Name ("stage/jitterDelay");
// Both ends are included: five runs, type 0 to 4, each reaching noiseBed through state.range (0).
BENCHMARK (noiseBed)->Name ("stage/noiseBed")->DenseRange (0, 4)->ArgName ("type");
BENCHMARK (cutFilters)->Name ("stage/cutFilters");
BENCHMARK (dcBlocker)->Name ("stage/dcBlocker");
BENCHMARK (machineDrift)->Name ("stage/machineDrift");
BENCHMARK (modelFilter)->Name ("stage/modelFilter")->DenseRange (0, 2)->ArgName ("model");
// Three separate runs with voicings 0, 1 and 4; a DenseRange would also time 2 and 3.
BENCHMARK (toneModel)->Name ("stage/toneModel")->Arg (0)->Arg (1)->Arg (4)->ArgName ("voicing");
