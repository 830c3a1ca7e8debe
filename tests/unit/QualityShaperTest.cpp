#include "processor/dsp/QualityShaper.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using tharnly::QualityShaper;

namespace
{
    QualityShaper makeShaper (float up, float down)
    {
        QualityShaper shaper;
        shaper.prepare (44100.0);
        shaper.upDepth = up;
        shaper.downDepth = down;
        return shaper;
    }

    void setKnobs (QualityShaper& shaper, float body, float antiThin, float smooth, float recover, float transient)
    {
        shaper.body = body;
        shaper.antiThin = antiThin;
        shaper.smooth = smooth;
        shaper.recover = recover;
        shaper.transient = transient;
    }

    /** A test signal with transients and values beyond the shaper's own ceiling. */
    float probe (int n)
    {
        const auto burst = (n % 700) < 20 ? 3.0f : 0.0f;
        return burst + 0.8f * (float) std::sin (0.05 * n) - (n % 1500 == 0 ? 7.0f : 0.0f);
    }
} // namespace

TEST (QualityShaper, WithoutAShiftItReturnsItsInputUntouched)
{
    for (const auto mode : { 0, 1, 2 })
    {
        auto shaper = makeShaper (0.0f, 0.0f);
        shaper.mode = mode;
        shaper.updateCoefficients();
        setKnobs (shaper, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        for (int n = 0; n < 4000; ++n)
            ASSERT_EQ (shaper.processSample (n % 2, probe (n)), probe (n)) << n;
    }

    // After a shift ends, the smoothed depth decays and the shaper returns to identity, unclamped.
    auto shaper = makeShaper (1.0f, 0.0f);
    setKnobs (shaper, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    bool shaped = false;
    for (int n = 0; n < 3000; ++n)
        shaped = shaped || shaper.processSample (0, probe (n)) != probe (n);
    EXPECT_TRUE (shaped);

    shaper.upDepth = 0.0f;
    // 11 ms smoothing: below 0.0005 after about 7.6 time constants (3700 samples).
    for (int n = 0; n < 4000; ++n)
        shaper.processSample (0, probe (n));
    for (int n = 0; n < 4000; ++n)
        ASSERT_EQ (shaper.processSample (0, probe (n)), probe (n)) << n;
}

TEST (QualityShaper, SectionsFollowTheDirectionAndDepthOfTheShift)
{
    struct Case
    {
        const char* name;
        float up, down;
        float body, antiThin, smooth, recover, transient;
        std::function<float (float)> expected; // for a settled depth and a static curve; empty: only clamped
    };
    const auto recoverCurve = [] (float x) { return x + (std::tanh (2.2f * x) / 2.2f - x) * 0.85f; };
    const auto clamped = [] (float x) { return juce::jlimit (-4.0f, 4.0f, x); };
    const Case cases[] = {
        // Recover at 100 % with a depth of 0.05 or more: the full soft saturation.
        { "recover, upward", 0.1f, 0.0f, 0, 0, 0, 1, 0, recoverCurve },
        { "recover, downward", 0.0f, 0.5f, 0, 0, 0, 1, 0, recoverCurve },
        // Anti-thin never runs for a downward shift; then only the clamp acts.
        { "anti-thin, downward", 0.0f, 0.5f, 0, 1, 0, 0, 0, clamped },
        { "no knobs, upward", 1.0f, 0.0f, 0, 0, 0, 0, 0, clamped },
    };

    for (const auto& c : cases)
    {
        auto shaper = makeShaper (c.up, c.down);
        setKnobs (shaper, c.body, c.antiThin, c.smooth, c.recover, c.transient);
        // Let the depth settle.
        for (int n = 0; n < 20000; ++n)
            shaper.processSample (0, 0.0f);
        for (float x = -6.0f; x <= 6.0f; x += 0.01f)
            ASSERT_NEAR (shaper.processSample (0, x), c.expected (x), 1.0e-5f) << c.name << " x " << x;
    }
}

TEST (QualityShaper, AntiThinHalvesWhatLiesAboveItsCornerOnUpwardShifts)
{
    // An alternating signal at the Nyquist frequency: the 5 kHz one-pole keeps a/(2 - a) of it, and
    // anti-thin at full depth takes away half of the rest.
    const auto a = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 5000.0 / 44100.0);
    const auto kept = a / (2.0 - a);
    const auto expectedGain = 1.0 - 0.5 * (1.0 - kept);

    auto shaper = makeShaper (1.0f, 0.0f);
    setKnobs (shaper, 0, 1, 0, 0, 0);
    float y = 0.0f;
    for (int n = 0; n < 20000; ++n)
        y = shaper.processSample (0, n % 2 == 0 ? 0.5f : -0.5f);
    EXPECT_NEAR (std::abs (y) / 0.5, expectedGain, 1.0e-3);
}

TEST (QualityShaper, ResetClearsStatesAndDepths)
{
    auto shaper = makeShaper (1.0f, 0.0f);
    setKnobs (shaper, 1, 1, 1, 1, 1);
    for (int n = 0; n < 2000; ++n)
        shaper.processSample (1, probe (n));
    shaper.reset();
    EXPECT_EQ (shaper.upDepthSmoothed[1], 0.0f);
    EXPECT_EQ (shaper.envFast[1], 0.0f);
    EXPECT_EQ (shaper.bodyLow[1], 0.0f);
    EXPECT_EQ (shaper.smoothLow[1], 0.0f);
    // The smoothing corner follows the quality mode.
    shaper.mode = 2;
    shaper.updateCoefficients();
    const auto high = shaper.coeffSmooth;
    shaper.mode = 0;
    shaper.updateCoefficients();
    EXPECT_LT (high, shaper.coeffSmooth);
    EXPECT_NEAR (shaper.coeffSmooth, 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 9000.0 / 44100.0), 1.0e-6);
}
