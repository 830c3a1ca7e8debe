#include "processor/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    /** Distance in representable floats between two finite floats of the same sign. */
    int64_t ulps (float a, float b)
    {
        int32_t ia = 0, ib = 0;
        std::memcpy (&ia, &a, sizeof (ia));
        std::memcpy (&ib, &b, sizeof (ib));
        return std::llabs ((int64_t) ia - (int64_t) ib);
    }
} // namespace

// The fast tanh replaces the library call in the saturating stages, so the renders may move by a
// couple of ulps at most: sweep the whole positive range densely, with odd symmetry for the rest.
TEST (FastTanh, StaysWithinTwoUlpsOfTheLibraryAcrossTheRange)
{
    const auto first = 1.0e-30f, last = 40.0f;
    int32_t bits = 0, lastBits = 0;
    std::memcpy (&bits, &first, sizeof (bits));
    std::memcpy (&lastBits, &last, sizeof (lastBits));

    int64_t worst = 0;
    float worstAt = 0.0f;
    // A prime stride visits every exponent with varied mantissas (about 150 000 points).
    for (; bits < lastBits; bits += 7919)
    {
        float x = 0.0f;
        std::memcpy (&x, &bits, sizeof (x));
        const auto expected = std::tanh (x);
        const auto got = tharnly::fastTanh (x);
        ASSERT_EQ (tharnly::fastTanh (-x), -got) << x;
        if (const auto distance = ulps (got, expected); distance > worst)
        {
            worst = distance;
            worstAt = x;
        }
    }
    EXPECT_LE (worst, 2) << "at x = " << worstAt;
}

TEST (FastTanh, HandlesZeroInfinityAndNaN)
{
    EXPECT_EQ (tharnly::fastTanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (tharnly::fastTanh (-0.0f)));
    EXPECT_EQ (tharnly::fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (tharnly::fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ (tharnly::fastTanh (std::numeric_limits<float>::max()), 1.0f);
    EXPECT_TRUE (std::isnan (tharnly::fastTanh (std::numeric_limits<float>::quiet_NaN())));
}
