#include "processor/dsp/GainMatch.h"

#include <gtest/gtest.h>

#include <limits>

using tharnly::GainMatch;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    /** Runs stereo blocks whose input is a constant inputLevel and whose output (before the match) is a
        constant outputLevel, for the given seconds. Returns the gain applied to the last sample. */
    double runBlocks (GainMatch& match, bool matchOn, bool delta, float inputLevel, float outputLevel, double seconds)
    {
        const auto blocks = (int) (seconds * rate / blockSize);
        float last = outputLevel;
        for (int b = 0; b < blocks; ++b)
        {
            match.beginBlock (matchOn, delta);
            if (match.isActive())
                for (int i = 0; i < blockSize; ++i)
                    for (int channel = 0; channel < 2; ++channel)
                        last = match.processSample (outputLevel);
            const auto inputSum = 2.0 * blockSize * (double) inputLevel * (double) inputLevel;
            match.endBlock (inputSum, blockSize);
        }
        return outputLevel != 0.0f ? (double) last / (double) outputLevel : match.getGain();
    }
} // namespace

TEST (GainMatch, SettlesAtMinusSixDecibelsWhenTheChainAddsSix)
{
    GainMatch match;
    match.prepare (rate);

    // Output at twice the input level: four times the power.
    runBlocks (match, true, false, 0.25f, 0.5f, 12.0);

    EXPECT_NEAR (match.getTarget(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (match.getGain(), 0.5, 0.005);
    EXPECT_NEAR (match.getGainDb(), -6.02f, 0.1f);
}

TEST (GainMatch, SwitchedOffReturnsToExactlyUnityAndGoesIdle)
{
    GainMatch match;
    match.prepare (rate);
    runBlocks (match, true, false, 0.25f, 0.5f, 12.0);
    ASSERT_LT (match.getGain(), 0.51);

    // From 0.5 the glide reaches the snap distance after about 8.5 s of single-channel steps (4.3 s stereo).
    runBlocks (match, false, false, 0.25f, 0.5f, 6.0);

    EXPECT_EQ (match.getGain(), 1.0);
    EXPECT_EQ (match.getGainDb(), 0.0f);
    match.beginBlock (false, false);
    EXPECT_FALSE (match.isActive());
}

TEST (GainMatch, FloorsDeltaBoundsAndNonFiniteBlocks)
{
    {
        // A silent input never pulls the gain down to its lowest bound.
        GainMatch match;
        match.prepare (rate);
        runBlocks (match, true, false, 0.0f, 0.5f, 5.0);
        EXPECT_EQ (match.getTarget(), 1.0f);
        EXPECT_EQ (match.getGain(), 1.0);
    }
    {
        // Delta mode takes the stage out and freezes both target and gain.
        GainMatch match;
        match.prepare (rate);
        runBlocks (match, true, false, 0.25f, 0.5f, 3.0);
        const auto gain = match.getGain();
        const auto target = match.getTarget();
        runBlocks (match, true, true, 0.5f, 0.01f, 3.0);
        EXPECT_EQ (match.getGain(), gain);
        EXPECT_EQ (match.getTarget(), target);
        match.beginBlock (true, true);
        EXPECT_FALSE (match.isActive());
    }
    {
        // A huge rise in power is matched no further than -12 dB.
        GainMatch match;
        match.prepare (rate);
        runBlocks (match, true, false, 0.01f, 1.0f, 20.0);
        EXPECT_EQ (match.getTarget(), GainMatch::lowestTarget);
    }
    {
        // One non-finite block is left out instead of poisoning the measurement for good.
        GainMatch match;
        match.prepare (rate);
        match.beginBlock (true, false);
        match.processSample (std::numeric_limits<float>::quiet_NaN());
        match.endBlock (std::numeric_limits<double>::infinity(), blockSize);
        runBlocks (match, true, false, 0.25f, 0.5f, 12.0);
        EXPECT_NEAR (match.getGain(), 0.5, 0.005);
    }
}
