#include "processor/dsp/RingRead.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
    /** The textbook Catmull-Rom segment between y0 and y1 at fraction t. */
    float catmullRom (float ym, float y0, float y1, float y2, float t)
    {
        return 0.5f * (2.0f * y0 + (y1 - ym) * t + (2.0f * ym - 5.0f * y0 + 4.0f * y1 - y2) * t * t
                       + (3.0f * (y0 - y1) + y2 - ym) * t * t * t);
    }
} // namespace

// Positions at and beyond both edges of the ring: every neighbour wraps, nothing outside is read.
TEST (RingCubicRead, WrapsPositionsAndNeighboursAtBothEdges)
{
    constexpr int length = 8;
    const std::array<float, length> ring { 0.5f, -1.0f, 2.0f, 0.25f, -0.75f, 1.5f, 3.0f, -2.0f };
    const auto at = [&ring] (int i) { return ring[(size_t) ((i % length + length) % length)]; };

    struct Case
    {
        double position;
        int index;      // the sample the segment starts at
        float fraction; // and how far along it the position lies
    };
    const Case cases[] = {
        { 3.0, 3, 0.0f },
        { 2.25, 2, 0.25f },
        { 7.5, 7, 0.5f },          // between the last sample and the first
        { 0.5, 0, 0.5f },          // the previous neighbour is the last sample
        { -0.25, 7, 0.75f },       // just before the start
        { 8.0, 0, 0.0f },          // exactly one length
        { 3.0 * length + 6.75, 6, 0.75f },
        { -2.0 * length - 1.5, 6, 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto expected = catmullRom (at (c.index - 1), at (c.index), at (c.index + 1), at (c.index + 2), c.fraction);
        EXPECT_NEAR (tharnly::readRingCubic (ring.data(), length, c.position), expected, 1.0e-5f) << "at " << c.position;
    }

    // A float a hair below 0 wraps to exactly the length in single precision; the read must land on
    // the first sample, not one past the last.
    EXPECT_NEAR (tharnly::readRingCubic (ring.data(), length, -1.0e-9f), ring[0], 1.0e-5f);
    EXPECT_NEAR (tharnly::readRingCubic (ring.data(), length, std::numeric_limits<float>::quiet_NaN()), ring[0], 1.0e-6f);
}
