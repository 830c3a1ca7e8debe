#pragma once

#include "processor/dsp/LanePair.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tharnly
{
    namespace tanhParts
    {
        /** Below 0.3 e^2x - 1 would lose digits: the odd Taylor series, whose next term (x^15) is under 1e-10
            of the result there. A product, so -0 stays -0. For a double or a pair of doubles. */
        template <typename Value>
        Value series (Value x) noexcept
        {
            const auto x2 = x * x;
            const auto p = -1.0 / 3.0
                           + x2 * (2.0 / 15.0
                                   + x2 * (-17.0 / 315.0
                                           + x2 * (62.0 / 2835.0
                                                   + x2 * (-1382.0 / 155925.0
                                                           + x2 * (21844.0 / 6081075.0)))));
            return x * (1.0 + x2 * p);
        }

        constexpr auto ln2 = 0.69314718055994530942;

        /** e^r for |r| <= ln 2 / 2: its Taylor series to r^8, whose remainder is under 3e-10 of e^r there. */
        template <typename Value>
        Value exponentialSeries (Value r) noexcept
        {
            return 1.0
                   + r * (1.0
                          + r * (1.0 / 2.0
                                 + r * (1.0 / 6.0
                                        + r * (1.0 / 24.0
                                               + r * (1.0 / 120.0
                                                      + r * (1.0 / 720.0
                                                             + r * (1.0 / 5040.0
                                                                    + r * (1.0 / 40320.0))))))));
        }
    } // namespace tanhParts

    /** tanh for the audio path: within 2 float ulps of the C library's tanhf over the whole float range, with
        no library call, so it inlines into every per-sample loop. Evaluated in double, whose spare precision
        keeps the result almost always correctly rounded. NaN stays NaN, +-inf gives +-1, -0 stays -0. */
    inline float fastTanh (float x) noexcept
    {
        const auto xd = static_cast<double> (x);
        const auto ax = std::fabs (xd);

        // Subnormals, zero and -0 pass through the series unchanged.
        if (ax < 0.3)
            return static_cast<float> (tanhParts::series (xd));

        // Above 13 ln 2 (9.01) 1 - tanh x is under half a float ulp of 1, so the result rounds to 1.
        if (ax < 9.1)
        {
            // e = e^2|x| = 2^k e^r with k the nearest integer to 2|x| / ln 2 and |r| <= ln 2 / 2.
            const auto y = 2.0 * ax;
            const auto k = static_cast<int> (y * (1.0 / tanhParts::ln2) + 0.5); // y > 0, so truncation rounds
            const auto er = tanhParts::exponentialSeries (y - k * tanhParts::ln2);

            // 2^k straight from the exponent field (1023 is the double exponent bias; 0 <= k <= 27 here).
            const auto bits = static_cast<std::uint64_t> (k + 1023) << 52;
            double twoToK;
            std::memcpy (&twoToK, &bits, sizeof (twoToK));

            const auto e = er * twoToK;
            return std::copysign (static_cast<float> ((e - 1.0) / (e + 1.0)), x);
        }

        if (std::isnan (x))
            return x;

        return std::copysign (1.0f, x);
    }

    /** fastTanh of each lane, both worked out at once in double lanes with the scalar version's very
        operations, so each lane gives exactly what fastTanh gives. A lane in saturation (or NaN) sends the pair
        lane by lane; a pair that straddles 0.3 works out both ranges and keeps each lane's own. */
    inline LanePair fastTanh (LanePair x) noexcept
    {
        using Bits = std::int64_t __attribute__ ((vector_size (2 * sizeof (std::int64_t))));
        const auto xd = __builtin_convertvector (x, DoublePair);
        Bits bits;
        std::memcpy (&bits, &xd, sizeof (bits));
        const auto magnitudeBits = bits & INT64_MAX;
        DoublePair ax;
        std::memcpy (&ax, &magnitudeBits, sizeof (ax));

        if (! bothLanes (ax < 9.1))
            return LanePair { fastTanh (x[0]), fastTanh (x[1]) };

        const auto small = ax < 0.3;
        DoublePair series {};
        if (eitherLane (small))
        {
            series = tanhParts::series (xd);
            if (bothLanes (small))
                return __builtin_convertvector (series, LanePair);
        }

        const auto y = 2.0 * ax;
        const auto k = __builtin_convertvector (y * (1.0 / tanhParts::ln2) + 0.5, LaneIndex);
        const auto er = tanhParts::exponentialSeries (y - __builtin_convertvector (k, DoublePair) * tanhParts::ln2);
        const auto exponentBits = (__builtin_convertvector (k, Bits) + 1023) << 52;
        DoublePair twoToK;
        std::memcpy (&twoToK, &exponentBits, sizeof (twoToK));
        const auto e = er * twoToK;
        // The quotient is positive: the sign comes from x, as copysign gives it.
        const auto magnitude = __builtin_convertvector ((e - 1.0) / (e + 1.0), LanePair);
        LaneMask magnitudeLanes, signLanes;
        std::memcpy (&magnitudeLanes, &magnitude, sizeof (magnitudeLanes));
        std::memcpy (&signLanes, &x, sizeof (signLanes));
        const auto signedBits = magnitudeLanes | (signLanes & INT32_MIN);
        LanePair result;
        std::memcpy (&result, &signedBits, sizeof (result));
        return eitherLane (small) ? select (__builtin_convertvector (small, LaneMask), __builtin_convertvector (series, LanePair), result)
                                  : result;
    }
} // namespace tharnly
