#include "processor/dsp/ModelFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using tharnly::ModelFilter;

namespace
{
    /** A filter prepared with its targets in place, so the smoothers start at them. */
    void setUp (ModelFilter& filter, double sampleRate, int model, float cutoff, float resonance, float drive, float movement, float mix)
    {
        filter.enabled = true;
        filter.setModel (model);
        filter.setTargets (cutoff, resonance, drive, movement, mix);
        filter.prepare (sampleRate);
    }

    float testSignal (int i)
    {
        return 0.4f * std::sin (0.031f * (float) i) + 0.3f * std::sin (0.57f * (float) i);
    }
} // namespace

// The cutoff sits between 20 Hz and 0.45 x the host rate; with no movement it never moves.
TEST (ModelFilter, CutoffIsLimitedAndStillWithoutMovement)
{
    struct Case
    {
        double sampleRate;
        float cutoff;
        float expected;
    };
    const Case cases[] = {
        { 44100.0, 20000.0f, 19845.0f }, { 22050.0, 20000.0f, 9922.5f }, { 96000.0, 20000.0f, 20000.0f },
        { 44100.0, 5.0f, 20.0f },        { 48000.0, 1000.0f, 1000.0f },
    };
    for (const auto& test : cases)
        for (int model = 0; model <= 2; ++model)
        {
            ModelFilter filter;
            setUp (filter, test.sampleRate, model, test.cutoff, 0.5f, 0.5f, 0.0f, 1.0f);
            for (int i = 0; i < 30000; ++i)
            {
                filter.advance();
                ASSERT_NEAR (filter.getModulatedCutoff(), test.expected, 0.01f) << test.sampleRate << " Hz, model " << model;
            }
        }
}

// Sampler at full movement: the LFO is stepped into quarters, so the cutoff takes only nine values.
TEST (ModelFilter, SamplerMovementIsStepped)
{
    ModelFilter filter;
    setUp (filter, 44100.0, ModelFilter::samplerModel, 1000.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    std::set<float> seen;
    for (int i = 0; i < 44100; ++i)
    {
        filter.advance();
        const auto steps = (filter.getModulatedCutoff() / 1000.0f - 1.0f) / 0.25f * 4.0f;
        ASSERT_NEAR (steps, std::round (steps), 1e-3f);
        seen.insert (std::round (steps));
    }
    EXPECT_EQ (seen.size(), 9u);
}

// Ladder and Vintage movement sweeps the cutoff by up to a quarter of itself (sine and triangle).
TEST (ModelFilter, MovementSweepsAQuarterOfTheCutoff)
{
    for (const auto model : { ModelFilter::ladderModel, ModelFilter::vintageModel })
    {
        ModelFilter filter;
        setUp (filter, 44100.0, model, 2000.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        float lowest = 1e9f, highest = 0.0f;
        for (int i = 0; i < 44100 * 2; ++i)
        {
            filter.advance();
            lowest = std::min (lowest, filter.getModulatedCutoff());
            highest = std::max (highest, filter.getModulatedCutoff());
        }
        EXPECT_NEAR (lowest, 1500.0f, 1.0f) << model;
        EXPECT_NEAR (highest, 2500.0f, 1.0f) << model;
    }
}

// Off, or with no wet share, the filter hands the input back unchanged.
TEST (ModelFilter, DisabledOrDryPassesTheInput)
{
    for (int model = 0; model <= 2; ++model)
    {
        ModelFilter dry, off;
        setUp (dry, 44100.0, model, 800.0f, 1.0f, 1.0f, 1.0f, 0.0f);
        setUp (off, 44100.0, model, 800.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        off.enabled = false;
        for (int i = 0; i < 5000; ++i)
        {
            dry.advance();
            const auto x = testSignal (i);
            ASSERT_EQ (dry.processSample (0, x), x);
            ASSERT_EQ (off.processSample (1, x), x);
        }
    }
}

// Each model filters: a tone well above the cutoff comes out much weaker than one well below it.
TEST (ModelFilter, EveryModelIsALowPass)
{
    const auto gain = [] (int model, float hertz)
    {
        ModelFilter filter;
        setUp (filter, 44100.0, model, 500.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            filter.advance();
            const auto x = 0.1f * std::sin (6.2831853f * hertz * (float) i / 44100.0f);
            const auto y = filter.processSample (0, x);
            if (i > 11025)
            {
                in += (double) x * x;
                out += (double) y * y;
            }
        }
        return std::sqrt (out / in);
    };
    for (int model = 0; model <= 2; ++model)
    {
        EXPECT_GT (gain (model, 80.0f), 0.5) << model;
        EXPECT_LT (gain (model, 8000.0f), 0.2 * gain (model, 80.0f)) << model;
    }
}

// A ladder at full resonance driven at its cutoff stays inside the soft clip's bound.
TEST (ModelFilter, FullResonanceLadderIsBoundedBySoftClip)
{
    ModelFilter filter;
    setUp (filter, 44100.0, ModelFilter::ladderModel, 1000.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    float largest = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        filter.advance();
        largest = std::max (largest, std::abs (filter.processSample (0, std::sin (6.2831853f * 1000.0f * (float) i / 44100.0f))));
    }
    EXPECT_LT (largest, 1.0f);
    EXPECT_GT (largest, 0.6f);
}

// A non-finite sample resets the filter and passes through; the filter then carries on from silence.
TEST (ModelFilter, NonFiniteInputResetsAndPassesThrough)
{
    for (int model = 0; model <= 2; ++model)
    {
        ModelFilter filter, fresh;
        setUp (filter, 44100.0, model, 3000.0f, 0.7f, 0.5f, 0.0f, 1.0f);
        setUp (fresh, 44100.0, model, 3000.0f, 0.7f, 0.5f, 0.0f, 1.0f);
        for (int i = 0; i < 1000; ++i)
        {
            filter.advance();
            filter.processSample (0, testSignal (i));
        }
        filter.advance();
        EXPECT_TRUE (std::isnan (filter.processSample (0, std::nanf (""))));
        EXPECT_EQ (filter.getNonFiniteResets(), 1);

        for (int i = 0; i < 1000; ++i)
        {
            filter.advance();
            fresh.advance();
            ASSERT_NEAR (filter.processSample (0, testSignal (i)), fresh.processSample (0, testSignal (i)), 1e-6f) << model;
        }
    }
}
