/*
 * Runs the converter's stages one at a time: a sample-and-hold that lowers the clock, a quantiser
 * with a hard and a curved mode, and a low-pass tuned from that clock. The tests feed fresh
 * instances with ramps, sweeps or sines, and compare the output with a small model written in the
 * test or with worked numbers. The reducer and the filter get the host rate through prepare before
 * their own rate or cutoff; the quantiser takes only its mode flag and bit depth.
 */
#include "processor/dsp/AliasFilter.h"
#include "processor/dsp/BitQuantiser.h"
#include "processor/dsp/RateReducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace tharnly;

TEST (RateReducer, HoldsEachCaptureForItsPeriod)
{
    struct Case
    {
        double hostRate;
        float rate;
        // Host samples between captures once the rate is limited to 1000 to 44100 Hz: 500 Hz
        // counts as 1000, so 44100 / 1000 = 44.1.
        double period;
    };
    const Case cases[] = {
        { 44100.0, 44100.0f, 1.0 },
        { 44100.0, 26040.0f, 44100.0 / 26040.0 },
        { 96000.0, 44100.0f, 96000.0 / 44100.0 },
        { 48000.0, 60000.0f, 48000.0 / 44100.0 }, // above the converter's range
        { 44100.0, 500.0f, 44.1 },                 // below it
    };

    for (const auto& c : cases)
    {
        RateReducer reducer;
        reducer.prepare (c.hostRate);
        // A ramp input: each output names the sample that was captured.
        const auto count = 100000;
        std::vector<float> out ((size_t) count);
        for (int n = 0; n < count; ++n)
        {
            // Setting an unchanged rate before each sample must leave the accumulated phase alone,
            // or the longer periods would never complete.
            reducer.setReducedRate (c.rate);
            out[(size_t) n] = reducer.process ((float) n);
        }

        // Before the first capture the held sample is silence.
        if (c.period > 1.0)
        {
            EXPECT_EQ (out[0], 0.0f) << c.rate;
        }

        // Captures happen where the accumulated phase crosses the period: compare the first ones with
        // an exact model, then every run with the period's floor or ceiling.
        double phase = 0.0, held = 0.0;
        for (int n = 0; n < 40; ++n)
        {
            phase += 1.0;
            if (phase >= c.period)
            {
                // The remainder is kept, not zeroed, so the average spacing stays fractional. With
                // a period of 1.6935 the phase reaches 2 at n = 1 and leaves 0.3065; the next
                // captures come at n = 3, 5 and 6.
                phase -= c.period;
                held = n;
            }
            EXPECT_EQ (out[(size_t) n], (float) held) << c.rate << " n " << n;
        }

        int captures = 0, run = 1;
        for (int n = 1; n < count; ++n)
        {
            if (out[(size_t) n] != out[(size_t) n - 1])
            {
                ++captures;
                // The first change only ends the opening run of zeros, which is not a gap between
                // two captures, so its length is not checked.
                if (captures > 1)
                {
                    EXPECT_GE (run, (int) std::floor (c.period)) << c.rate;
                    EXPECT_LE (run, (int) std::ceil (c.period)) << c.rate;
                }
                run = 1;
            }
            else
            {
                ++run;
            }
        }
        // The slack covers the partial periods at both ends, and a capture of the ramp's first
        // value, 0, which shows no change.
        EXPECT_NEAR (captures, count / c.period, 2.0) << c.rate;
    }
}

TEST (RateReducer, ResetForgetsTheHeldSample)
{
    RateReducer reducer;
    reducer.prepare (44100.0);
    reducer.setReducedRate (4410.0f);
    // The period is 10 samples, so 0.7 has been held since the tenth one and the phase stands
    // halfway to the next capture.
    for (int n = 0; n < 25; ++n)
        reducer.process (0.7f);
    reducer.reset();
    EXPECT_EQ (reducer.process (0.3f), 0.0f);
}

TEST (BitQuantiser, BitDepthRoundsHalvesUpAndStaysInRange)
{
    struct Case
    {
        float depth;
        int bits;
    };
    // Halves go up, not to the even number: 2.5 gives 3 and 12.5 gives 13. Results are limited to
    // 2 to 16 bits, so 1 becomes 2 and 20 becomes 16.
    const Case cases[] = { { 12.0f, 12 }, { 12.5f, 13 }, { 12.49f, 12 }, { 2.5f, 3 }, { 1.0f, 2 }, { 20.0f, 16 }, { 16.0f, 16 } };
    for (const auto& c : cases)
        EXPECT_EQ (quantiserBitsFor (c.depth), c.bits) << c.depth;

    BitQuantiser fresh;
    // A new quantiser starts at 12 bits, with 2^11 = 2048 levels on each side of zero.
    EXPECT_EQ (fresh.levels, 2048.0f);
    fresh.setBits (13);
    EXPECT_EQ (fresh.levels, 4096.0f);
    EXPECT_EQ (fresh.invLevels, 1.0f / 4096.0f);
}

TEST (BitQuantiser, HardRoundsToEquallySpacedLevels)
{
    for (const auto bits : { 2, 8, 12, 16 })
    {
        BitQuantiser quantiser;
        quantiser.hard = true;
        quantiser.setBits (bits);
        const auto levels = std::ldexp (1.0, bits - 1);

        std::set<float> seen;
        for (float x = -1.5f; x <= 1.5f; x += 0.000731f)
        {
            const auto y = quantiser.process (x);
            const auto v = juce::jlimit (-1.0f, 1.0f, x);
            const auto code = y * levels;
            ASSERT_NEAR (code, std::round (code), 1.0e-6) << bits << " x " << x;
            // Rounding to the nearest level errs by half a step at most: at 2 bits the step is
            // 0.5, so the limit is 0.25.
            ASSERT_LE (std::abs (y - v), 0.5 / levels + 1.0e-7) << bits << " x " << x;
            seen.insert (y);
        }
        EXPECT_EQ (*seen.begin(), -1.0f);
        EXPECT_EQ (*seen.rbegin(), 1.0f);
        if (bits == 2)
        {
            EXPECT_EQ (seen, (std::set<float> { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f }));
        }
    }
}

TEST (BitQuantiser, WarmRoundsOnTheMuLawCurve)
{
    // Position of a magnitude on the curve, counted in levels; the sign is dropped and checked
    // separately. At 4 bits there are 8 levels, so 0.5 lands at ln(128.5) / ln(256) x 8, about
    // 7.0, and 1 lands at 8.
    const auto muCode = [] (double v, double levels) { return std::log1p (255.0 * std::abs (v)) / std::log (256.0) * levels; };

    for (const auto bits : { 4, 8, 12, 16 })
    {
        BitQuantiser quantiser;
        quantiser.setBits (bits);
        const auto levels = std::ldexp (1.0, bits - 1);

        for (float x = -1.3f; x <= 1.3f; x += 0.000613f)
        {
            const auto y = quantiser.process (x);
            const auto v = juce::jlimit (-1.0, 1.0, (double) x);
            // The output sits on a level of the curve, the level nearest the input's, on the input's side.
            const auto code = muCode (y, levels);
            // At 16 bits the codes reach 32768, where the float rounding of y shifts the code
            // further, hence the wider tolerance.
            ASSERT_NEAR (code, std::round (code), 0.01 * (bits > 12 ? 4 : 1)) << bits << " x " << x;
            ASSERT_LE (std::abs (code - muCode (v, levels)), 0.51) << bits << " x " << x;
            // Small inputs may round to the zero level, which has no side to compare.
            if (std::abs (y) > 0.0f)
            {
                ASSERT_EQ (y > 0.0f, v > 0.0) << bits << " x " << x;
            }
        }
        EXPECT_NEAR (quantiser.process (1.0f), 1.0f, 1.0e-5f);
        EXPECT_NEAR (quantiser.process (-4.0f), -1.0f, 1.0e-5f);
    }

    // Quiet material keeps finer steps in Warm than in Hard at the same depth.
    BitQuantiser warm, hard;
    hard.hard = true;
    double warmError = 0.0, hardError = 0.0;
    for (float x = -0.004f; x <= 0.004f; x += 0.0000131f)
    {
        warmError = juce::jmax (warmError, (double) std::abs (warm.process (x) - x));
        hardError = juce::jmax (hardError, (double) std::abs (hard.process (x) - x));
    }
    // Both quantisers keep the default 12 bits. The curve's step at zero is ln(256) / (255 x
    // 2048), about 1.06e-5, and roughly doubles by 0.004, so half a step stays near 1.07e-5.
    // Hard's half step is 1 / 4096, about 2.4e-4.
    EXPECT_LT (warmError, 1.2e-5);
    EXPECT_GT (hardError, 2.0e-4);
}

TEST (AliasFilter, CutoffFollowsTheConverterClock)
{
    struct Case
    {
        const char* name;
        float setting, speedRatio;
        bool linked;
        double hostRate;
        // Linked, the setting is multiplied by the speed ratio and limited to 1000 to 44100 Hz;
        // unlinked, it passes unchanged, even at 500. The cutoff is half the rate, at least 500 Hz
        // and at most 0.49 of the host rate: 8000 x 0.49 = 3920.
        float expectedRate, expectedCutoff;
    };
    const Case cases[] = {
        { "classic, unlinked", 26040.0f, 2.0f, false, 44100.0, 26040.0f, 13020.0f },
        { "linked, an octave down", 26040.0f, 0.5f, true, 44100.0, 13020.0f, 6510.0f },
        { "linked, an octave up: clock and cutoff clamped", 26040.0f, 2.0f, true, 44100.0, 44100.0f, 21609.0f },
        { "linked, an octave up at 96 kHz", 26040.0f, 2.0f, true, 96000.0, 44100.0f, 22050.0f },
        { "linked, slowest clock", 4000.0f, 0.0625f, true, 44100.0, 1000.0f, 500.0f },
        { "unlinked below the range", 500.0f, 1.0f, false, 44100.0, 500.0f, 500.0f },
        { "low host rate", 26040.0f, 1.0f, false, 8000.0, 26040.0f, 3920.0f },
    };

    for (const auto& c : cases)
    {
        const auto rate = reducedRateFor (c.setting, c.speedRatio, c.linked);
        EXPECT_FLOAT_EQ (rate, c.expectedRate) << c.name;
        EXPECT_NEAR (aliasCutoffFor (rate, c.hostRate), c.expectedCutoff, 0.01f) << c.name;
    }
}

TEST (AliasFilter, IsAButterworthLowPass)
{
    const auto gainAt = [] (double hertz) {
        AliasFilter filter;
        filter.prepare (44100.0);
        filter.setCutoff (6510.0f);
        double peak = 0.0;
        for (int n = 0; n < 8820; ++n)
        {
            const auto y = filter.process ((float) std::sin (juce::MathConstants<double>::twoPi * hertz * n / 44100.0));
            // Only the second tenth of a second counts, so the filter's start-up does not enter
            // the peak.
            if (n > 4410)
                peak = juce::jmax (peak, (double) std::abs (y));
        }
        return peak;
    };

    EXPECT_NEAR (gainAt (500.0), 1.0, 0.01);
    // 3 dB down at the cutoff, no resonant peak.
    EXPECT_NEAR (gainAt (6510.0), std::sqrt (0.5), 0.03);
    EXPECT_LT (gainAt (3000.0), 1.001);
    EXPECT_LT (gainAt (15000.0), 0.2);
}

// The quantiser reuses its last level for a repeated input: a change of mode or depth in between, or the
// other zero, must still give what a fresh quantiser gives.
TEST (BitQuantiser, ARepeatedInputFollowsModeAndDepthChanges)
{
    // A fresh quantiser has no earlier input to reuse, so its answer is always worked out for the
    // given mode and depth.
    const auto expected = [] (float x, bool hard, int bits)
    {
        BitQuantiser fresh;
        fresh.hard = hard;
        fresh.setBits (bits);
        return fresh.process (x);
    };

    BitQuantiser quantiser;
    const float x = 0.3337f;
    struct Step
    {
        bool hard;
        int bits;
    };
    // After one plain repeat, each step changes either the mode or the depth, never both, so a
    // level kept across either kind of change shows up.
    const Step steps[] = { { false, 12 }, { false, 12 }, { true, 12 }, { true, 4 }, { false, 4 }, { false, 16 } };
    for (const auto& step : steps)
    {
        quantiser.hard = step.hard;
        quantiser.setBits (step.bits);
        EXPECT_EQ (quantiser.process (x), expected (x, step.hard, step.bits)) << step.hard << " " << step.bits;
    }

    quantiser.hard = true;
    EXPECT_FALSE (std::signbit (quantiser.process (0.0f)));
    // The two zeros compare equal, so a reuse check by == alone would return the +0 of the call
    // before.
    EXPECT_TRUE (std::signbit (quantiser.process (-0.0f)));
}
