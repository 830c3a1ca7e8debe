#include "processor/dsp/RingRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tharnly;

TEST (RingRead, WrapStaysInsideTheRing)
{
    struct Case
    {
        float position;
        int length;
        float expected;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // Just below 0: position + length rounds to exactly the length in single precision.
        { -1.0e-7f, 4426, 0.0f },
        { -1.0e-4f, 4426, 0.0f },
        { -0.01f, 4426, 4425.99f },
        { -0.5f, 8, 7.5f },
        { 8.0f, 8, 0.0f },
        { 8.25f, 8, 0.25f },
        { -25.0f, 8, 7.0f },
        { 1.0e9f + 3.0f, 8, std::fmod (1.0e9f + 3.0f, 8.0f) },
        { nan, 8, 0.0f },
        { inf, 8, 0.0f },
        { -inf, 8, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto wrapped = wrapRingPosition (c.position, c.length);
        EXPECT_GE (wrapped, 0.0f) << c.position;
        EXPECT_LT (wrapped, (float) c.length) << c.position;
        EXPECT_NEAR (wrapped, c.expected, 1.0e-3f) << c.position;
    }
}

TEST (RingRead, TapJustBelowZeroHasAnIndexInsideAndAFractionBelowOne)
{
    // Single precision at a pitch-shifter ring length, double precision at a speed-reader ring length.
    const auto floatTap = ringTap (-1.0e-7f, 4426);
    EXPECT_EQ (floatTap.index, 0);
    EXPECT_GE (floatTap.fraction, 0.0f);
    EXPECT_LT (floatTap.fraction, 1.0f);

    const auto doubleTap = ringTap (-1.0e-12, 132304);
    EXPECT_GE (doubleTap.index, 0);
    EXPECT_LT (doubleTap.index, 132304);
    EXPECT_GE (doubleTap.fraction, 0.0f);
    EXPECT_LT (doubleTap.fraction, 1.0f);

    const auto belowEnd = ringTap (4425.75f, 4426);
    EXPECT_EQ (belowEnd.index, 4425);
    EXPECT_FLOAT_EQ (belowEnd.fraction, 0.75f);
}

TEST (RingRead, NeighboursAreTakenModuloTheRingLength)
{
    struct Case
    {
        int index, offset, length, expected;
    };
    // Near neighbours, then the edges of the quick path (an offset of a whole length either way) and what
    // lies beyond it: offsets past a length and indexes outside the ring take the general path.
    const Case cases[] = { { 0, -1, 8, 7 }, { 7, 1, 8, 0 }, { 6, 2, 8, 0 }, { 3, -512, 600, 91 }, { 0, 0, 8, 0 },
                           { 2, -8, 8, 2 }, { 2, 8, 8, 2 }, { 2, -9, 8, 1 }, { 2, 9, 8, 3 }, { 3, -20, 8, 7 },
                           { -1, 0, 8, 7 }, { 8, 1, 8, 1 }, { 5, -2147483647, 8, 6 } };
    for (const auto& c : cases)
        EXPECT_EQ (ringIndex (c.index, c.offset, c.length), c.expected) << c.index << " " << c.offset << " " << c.length;
}

TEST (RingRead, InterpolationAcrossTheSeam)
{
    // A short ring with distinct values, so any wrong neighbour shows.
    const std::vector<float> ring { 0.3f, -0.7f, 0.2f, 0.9f, -0.4f, 0.6f };
    const auto L = (int) ring.size();
    const auto at = [&] (int i) { return ring[(size_t) ((i % L + L) % L)]; };
    // Catmull-Rom halfway between y1 and y2.
    const auto midpoint = [&] (int i) { return (-at (i - 1) + 9.0f * at (i) + 9.0f * at (i + 1) - at (i + 2)) / 16.0f; };

    // Linear: the last sample's next neighbour is the first.
    EXPECT_NEAR (readRingLinear (ring.data(), L, 5.5f), 0.5f * (ring[5] + ring[0]), 1.0e-6f);
    EXPECT_NEAR (readRingLinear (ring.data(), L, -0.5f), 0.5f * (ring[5] + ring[0]), 1.0e-6f);

    // Cubic at i = 0 takes ring[L - 1] as its left neighbour; at i = L - 2 and L - 1 the right ones wrap.
    for (int i = 0; i < L; ++i)
        EXPECT_NEAR (readRingCubic (ring.data(), L, (float) i + 0.5f), midpoint (i), 1.0e-6f) << i;
    EXPECT_NEAR (readRingCubic (ring.data(), L, -0.5f), midpoint (L - 1), 1.0e-6f);
    EXPECT_NEAR (readRingCubic (ring.data(), L, -1.0e-7f), ring[0], 1.0e-6f);

    // Both interpolations pass through the samples themselves.
    for (int i = 0; i < L; ++i)
    {
        EXPECT_FLOAT_EQ (readRingLinear (ring.data(), L, (double) i), ring[(size_t) i]);
        EXPECT_FLOAT_EQ (readRingCubic (ring.data(), L, (double) i), ring[(size_t) i]);
    }
}

TEST (RingRead, CubicReproducesAStraightLine)
{
    std::vector<float> ramp (64);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.25f * (float) i;

    for (double position = 1.0; position < 60.0; position += 0.37)
        EXPECT_NEAR (readRingCubic (ramp.data(), (int) ramp.size(), position), 0.25 * position, 1.0e-5) << position;
}
