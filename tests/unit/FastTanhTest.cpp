#include "processor/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using tharnly::fastTanh;

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float fromBits (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** Distance in representable floats, across zero too. */
    std::int64_t ulpsBetween (float a, float b)
    {
        const auto ordered = [] (float x)
        {
            const auto bits = static_cast<std::int64_t> (bitsOf (x) & 0x7fffffffu);
            return std::signbit (x) ? -bits : bits;
        };
        const auto d = ordered (a) - ordered (b);
        return d < 0 ? -d : d;
    }

    /** Checks every step-th float from lo to hi and its negation; returns the worst distance from std::tanh. */
    std::int64_t worstUlpsOver (float lo, float hi, std::uint32_t step)
    {
        std::int64_t worst = 0;
        for (auto bits = bitsOf (lo); bits <= bitsOf (hi); bits += step)
        {
            const auto x = fromBits (bits);
            const auto y = fastTanh (x);
            const auto d = ulpsBetween (y, std::tanh (x));
            EXPECT_LE (d, 2) << "x = " << x;
            if (d > worst)
                worst = d;
            if (fastTanh (-x) != -y)
                ADD_FAILURE() << "not odd at x = " << x;
            if (d > 2 || fastTanh (-x) != -y)
                break; // one report is enough
        }
        return worst;
    }
} // namespace

TEST (FastTanh, StaysWithinTwoUlpsOfTheLibraryOverThePositiveRangeAndIsOdd)
{
    // A prime stride walks every exponent and a spread of mantissas, from far below the series' range to far
    // beyond saturation.
    EXPECT_LE (worstUlpsOver (1.0e-30f, 40.0f, 251), 2);
}

TEST (FastTanh, EveryFloatNearWhereItsMethodChanges)
{
    // The series hands over to the exponential at 0.3 and the exponential to saturation at 9.1; every float
    // on both sides of each.
    for (const auto edge : { 0.3f, 9.1f })
    {
        const auto bits = bitsOf (edge);
        EXPECT_LE (worstUlpsOver (fromBits (bits - 4096), fromBits (bits + 4096), 1), 2) << edge;
    }
}

TEST (FastTanh, SpecialValues)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto maxFloat = std::numeric_limits<float>::max();
    const auto tiny = std::numeric_limits<float>::denorm_min();

    struct Case
    {
        float x, expected;
    };
    const Case cases[] = { { 0.0f, 0.0f }, { inf, 1.0f }, { -inf, -1.0f }, { maxFloat, 1.0f }, { -maxFloat, -1.0f }, { 9.02f, 1.0f }, { tiny, tiny }, { -tiny, -tiny }, { 1.0e-20f, 1.0e-20f } };
    for (const auto& c : cases)
        EXPECT_EQ (fastTanh (c.x), c.expected) << c.x;

    EXPECT_TRUE (std::signbit (fastTanh (-0.0f)));
    EXPECT_FALSE (std::signbit (fastTanh (0.0f)));
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (fastTanh (-std::numeric_limits<float>::quiet_NaN())));
}
