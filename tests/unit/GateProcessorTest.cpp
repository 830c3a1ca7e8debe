#include "processor/dsp/GateProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using tharnly::GateProcessor;

namespace
{
    constexpr double fs = 44100.0;
    constexpr float twoPi = 6.283185307f;

    float decibels (float db) { return std::pow (10.0f, db / 20.0f); }

    /** A gate at 44.1 kHz with threshold -40, hysteresis 3, release 120 ms, curve 50 and range 60. */
    struct GateFixture : ::testing::Test
    {
        GateProcessor gate;

        void SetUp() override
        {
            gate.thresholdDb = -40.0f;
            gate.hysteresisDb = 3.0f;
            gate.holdMs = 40.0f;
            gate.releaseMs = 120.0f;
            gate.attackMs = 2.0f;
            gate.rangeDb = 60.0f;
            gate.curve = 0.5f;
            gate.prepare (fs);
        }

        /** A 1 kHz tone of the given peak, one sample. */
        static float tone (int i, float peak) { return peak * std::sin (twoPi * 1000.0f * (float) i / (float) fs); }
    };
} // namespace

// The tone is switched off after the gate has opened: the gain stays 1 while the 30 ms peak follower
// falls to threshold minus hysteresis, then through the hold, then falls linearly to the floor.
TEST_F (GateFixture, StaysOpenThroughFollowerFallAndHoldThenReleasesLinearly)
{
    struct Case
    {
        float holdMs;
        int holdSamples; // samples between the drop below -43 dB and the first release step, minus one
    };
    // int(44100 x 40 / 1000) = 1764; a hold of 0 still spends one sample in Hold.
    for (const auto& c : { Case { 40.0f, 1764 }, Case { 0.0f, 1 } })
    {
        SCOPED_TRACE (c.holdMs);
        gate.holdMs = c.holdMs;
        gate.reset();

        int i = 0;
        for (; i < 22050; ++i) // half a second of tone opens the gate fully
            gate.computeGain (0, tone (i, 0.1f));
        ASSERT_FLOAT_EQ (gate.getLastGain(), 1.0f);

        const int offAt = i;
        int droppedAt = -1, firstReleased = -1, closedAt = -1;
        float previousGain = 1.0f;
        for (; i < offAt + 22050; ++i)
        {
            const auto g = gate.computeGain (0, 0.0f);
            if (droppedAt < 0 && gate.getMeterLevelDb() < -43.0f)
                droppedAt = i;
            if (firstReleased < 0 && g < 1.0f)
                firstReleased = i;
            if (closedAt < 0 && g <= decibels (-60.0f) * 1.0001f)
                closedAt = i;
            if (firstReleased >= 0 && closedAt < 0 && i > firstReleased)
            {
                EXPECT_NEAR (previousGain - g, 1.0f / 5292.0f, 1.0e-5f) << "the release is linear at 120 ms per unit";
            }
            previousGain = g;
        }

        // The peak follower takes 0.03 x ln(0.1 / 10^(-43/20)) s, about 79 ms, to fall to -43 dB.
        const auto expectedFall = 0.03 * std::log (0.1 / std::pow (10.0, -43.0 / 20.0)) * fs;
        EXPECT_NEAR (droppedAt - offAt, expectedFall, 0.02 * expectedFall);
        EXPECT_EQ (firstReleased - droppedAt, c.holdSamples + 1);
        // From 1 down to 0.001 at 1/5292 per sample: 5287 samples, the first one included.
        EXPECT_NEAR (closedAt - firstReleased + 1, 5287, 1);
        EXPECT_NEAR (gate.getLastGain(), 0.001f, 1.0e-6f);
    }
}

TEST_F (GateFixture, OpensThroughTheAttackAndStaysOpenInsideTheHysteresis)
{
    gate.hysteresisDb = 6.0f;
    gate.reset();

    // Silence first: closed at the floor.
    for (int i = 0; i < 4410; ++i)
        gate.computeGain (0, 0.0f);
    EXPECT_NEAR (gate.getLastGain(), 0.001f, 1.0e-6f);

    // A level at -38 dB opens the gate through a 2 ms attack: 88.2 samples per unit of envelope.
    int openAt = -1;
    for (int i = 0; i < 4410; ++i)
    {
        if (gate.computeGain (0, decibels (-38.0f)) >= 1.0f)
        {
            openAt = i;
            break;
        }
    }
    EXPECT_NEAR (openAt, 89, 2);

    // Wavering between -43 and -38 dB never reaches -46 dB: the gate never leaves Open.
    for (int i = 0; i < 44100; ++i)
    {
        const auto level = (i / 2205) % 2 == 0 ? decibels (-43.0f) : decibels (-38.0f);
        ASSERT_FLOAT_EQ (gate.computeGain (0, level), 1.0f) << "at sample " << i;
    }
}

TEST_F (GateFixture, InactiveSettingsPassAtUnityAndShowTheOffThreshold)
{
    struct Case
    {
        bool enabled;
        float thresholdDb;
    };
    for (const auto& c : { Case { true, -80.0f }, Case { true, -79.5f }, Case { false, -20.0f } })
    {
        SCOPED_TRACE (c.thresholdDb);
        gate.enabled = c.enabled;
        gate.thresholdDb = c.thresholdDb;
        gate.reset();
        for (int i = 0; i < 4410; ++i)
            ASSERT_FLOAT_EQ (gate.computeGain (0, tone (i, decibels (-60.0f))), 1.0f);
        EXPECT_FLOAT_EQ (gate.getMeterThresholdDb(), -80.0f);
        EXPECT_NEAR (gate.getMeterLevelDb(), -60.0f, 0.5f);
        // The openness still follows the level for the sidechains: -60 dB is below the -40 dB closed point.
        EXPECT_FLOAT_EQ (gate.getOpenness (0), 0.0f);
    }
}

// The inactive openness skips the logarithm outside -40..-20 dB: on both sides of each end, and inside,
// it must equal the formula on the level in dB, and the meter must show that level.
TEST_F (GateFixture, InactiveOpennessMatchesTheLevelFormulaAroundBothEnds)
{
    gate.thresholdDb = -80.0f;
    for (const auto level : { 0.0f, 0.000001f, 0.0098f, 0.0099f, 0.00995f, 0.01f, 0.01001f, 0.0102f, 0.05f,
                              0.0995f, 0.0997f, 0.0999f, 0.1f, 0.1005f, 0.101f, 0.102f, 0.5f, 2.0f })
    {
        SCOPED_TRACE (level);
        gate.reset();
        // A steady detector: the peak follower holds exactly the level.
        for (int i = 0; i < 3; ++i)
            ASSERT_FLOAT_EQ (gate.computeGain (0, level), 1.0f);
        const auto levelDb = level > 0.000001f ? 20.0f * std::log10 (level) : -120.0f;
        const auto expected = std::clamp ((levelDb + 40.0f) / 20.0f, 0.0f, 1.0f);
        EXPECT_NEAR (gate.getOpenness (0), expected, 1.0e-6f);
        EXPECT_NEAR (GateProcessor::inactiveOpenness (level), expected, 1.0e-6f);
        EXPECT_NEAR (gate.getMeterLevelDb(), levelDb, 1.0e-4f);
    }
}

// The gate becoming active (threshold raised above the off point, automatic threshold or the gate switched
// on) or running for the first time after a reset starts from the state the detector level implies: loud
// material stays open instead of dropping to the floor and fading back in through the attack, and
// material below the threshold starts closed, as after a reset.
TEST_F (GateFixture, BecomingActiveStartsFromTheStateTheLevelImplies)
{
    struct Case
    {
        const char* what;
        std::function<void (GateProcessor&)> makeInactive, makeActive;
        float peak;
        float firstActiveGain;
    };
    const auto thresholdOff = [] (GateProcessor& g) { g.thresholdDb = -80.0f; };
    const auto thresholdUp = [] (GateProcessor& g) { g.thresholdDb = -40.0f; };
    const std::vector<Case> cases {
        { "threshold raised, loud", thresholdOff, thresholdUp, decibels (-20.0f), 1.0f },
        { "threshold raised, below it", thresholdOff, thresholdUp, decibels (-60.0f), 0.001f },
        { "automatic threshold on, loud", thresholdOff, [] (GateProcessor& g) { g.autoThreshold = true; }, decibels (-20.0f), 1.0f },
        { "gate switched on, loud", [] (GateProcessor& g) { g.enabled = false; }, [] (GateProcessor& g) { g.enabled = true; }, decibels (-20.0f), 1.0f },
        { "first call after a reset, loud", [] (GateProcessor&) {}, [] (GateProcessor& g) { g.reset(); }, decibels (-20.0f), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gate.enabled = true;
        gate.autoThreshold = false;
        gate.thresholdDb = -40.0f;
        gate.reset();
        c.makeInactive (gate);

        // Both channels run, one sample each in turn, as in the chain; the tone starts at its peak.
        const auto level = [&c] (int i) { return c.peak * std::cos (twoPi * 1000.0f * (float) i / (float) fs); };
        int i = 0;
        for (; i < 4410; ++i)
            for (int channel = 0; channel < 2; ++channel)
                gate.computeGain (channel, level (i));

        c.makeActive (gate);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (gate.computeGain (channel, level (i)), c.firstActiveGain, 1.0e-6f) << "channel " << channel;
        if (c.firstActiveGain < 1.0f)
            continue;
        for (++i; i < 2 * 4410; ++i)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_FLOAT_EQ (gate.computeGain (channel, level (i)), 1.0f) << "sample " << i << ", channel " << channel;
    }
}

TEST_F (GateFixture, CurveBendsTheGainAtHalfOpenness)
{
    struct Case
    {
        float curve;
        float expected;
    };
    // 0.5^0.5 and 0.5^1.6.
    for (const auto& c : { Case { 1.0f, 0.70711f }, Case { 0.0f, 0.32988f }, Case { 0.5f, 0.5f } })
    {
        gate.curve = c.curve;
        EXPECT_NEAR (gate.shapeGain (0.5f), c.expected, 1.0e-4f) << "curve " << c.curve;
        EXPECT_FLOAT_EQ (gate.shapeGain (0.0f), 0.0f);
        EXPECT_FLOAT_EQ (gate.shapeGain (1.0f), 1.0f);
    }
}

TEST_F (GateFixture, AutomaticThresholdFollowsTheProgrammeAndClosesOnSilence)
{
    gate.autoThreshold = true;
    gate.thresholdDb = -80.0f; // ignored while automatic
    gate.reset();

    for (int i = 0; i < 44100; ++i)
        gate.computeGain (0, tone (i, 0.1f));
    // Peak near -20 dB and no noise seen yet: the threshold sits the full 18 dB below the peak.
    EXPECT_NEAR (gate.getMeterLevelDb(), -20.0f, 0.3f);
    EXPECT_NEAR (gate.getMeterThresholdDb(), -38.0f, 0.5f);
    EXPECT_FLOAT_EQ (gate.getLastGain(), 1.0f);

    for (int i = 0; i < 44100; ++i)
        gate.computeGain (0, 0.0f);
    EXPECT_NEAR (gate.getLastGain(), 0.001f, 1.0e-6f);
    EXPECT_GE (gate.getMeterThresholdDb(), -70.0f);
    EXPECT_LE (gate.getMeterThresholdDb(), -6.0f);
}

TEST_F (GateFixture, ListenSidechainAndNonFiniteDetector)
{
    // Closed gate on a quiet detector.
    for (int i = 0; i < 4410; ++i)
        gate.computeGain (0, 0.0f);

    EXPECT_NEAR (gate.processSample (0, 0.5f, 0.0f, 0.0f, false), 0.5f * 0.001f, 1.0e-6f) << "gated";
    EXPECT_FLOAT_EQ (gate.processSample (0, 0.5f, 0.0f, 1.0f, false), 0.5f) << "a full sidechain leaves the signal alone";
    EXPECT_NEAR (gate.processSample (0, 0.5f, 0.0f, 0.5f, false), 0.5f * (0.001f + 0.999f * 0.5f), 1.0e-6f);
    EXPECT_FLOAT_EQ (gate.processSample (0, 0.5f, 0.25f, 0.0f, true), 0.125f) << "listen plays half the detector";

    gate.reset();
    for (int i = 0; i < 4410; ++i)
    {
        const auto g = gate.computeGain (1, std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE (std::isfinite (g));
        ASSERT_GE (g, 0.001f * 0.9999f);
        ASSERT_LE (g, 1.0f);
    }
    EXPECT_FLOAT_EQ (gate.getOpenness (1), 0.0f) << "a non-finite detector counts as silence";
}
