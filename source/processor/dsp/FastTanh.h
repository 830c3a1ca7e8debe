#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tharnly
{
    /** tanh for the audio path: within 2 float ulps of the C library's tanhf over the whole float range, with
        no library call, so it inlines into every per-sample loop. Evaluated in double, whose spare precision
        keeps the result almost always correctly rounded. NaN stays NaN, +-inf gives +-1, -0 stays -0. */
    inline float fastTanh (float x) noexcept
    {
        const auto xd = static_cast<double> (x);
        const auto ax = std::fabs (xd);

        // Below 0.3 e^2x - 1 would lose digits: the odd Taylor series, whose next term (x^15) is under 1e-10
        // of the result there. Subnormals, zero and -0 pass through unchanged.
        if (ax < 0.3)
        {
            const auto x2 = xd * xd;
            const auto p = -1.0 / 3.0
                           + x2 * (2.0 / 15.0
                                   + x2 * (-17.0 / 315.0
                                           + x2 * (62.0 / 2835.0
                                                   + x2 * (-1382.0 / 155925.0
                                                           + x2 * (21844.0 / 6081075.0)))));
            return static_cast<float> (xd * (1.0 + x2 * p)); // a product, so -0 stays -0
        }

        // Above 13 ln 2 (9.01) 1 - tanh x is under half a float ulp of 1, so the result rounds to 1.
        if (ax < 9.1)
        {
            // e = e^2|x| = 2^k e^r with k the nearest integer to 2|x| / ln 2 and |r| <= ln 2 / 2.
            constexpr auto ln2 = 0.69314718055994530942;
            const auto y = 2.0 * ax;
            const auto k = static_cast<int> (y * (1.0 / ln2) + 0.5); // y > 0, so truncation rounds
            const auto r = y - k * ln2;

            // Taylor series of e^r to r^8: the remainder is under 3e-10 of e^r for |r| <= ln 2 / 2.
            const auto er = 1.0
                            + r * (1.0
                                   + r * (1.0 / 2.0
                                          + r * (1.0 / 6.0
                                                 + r * (1.0 / 24.0
                                                        + r * (1.0 / 120.0
                                                               + r * (1.0 / 720.0
                                                                      + r * (1.0 / 5040.0
                                                                             + r * (1.0 / 40320.0))))))));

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
} // namespace tharnly
