#pragma once

#include <cmath>

namespace tharnly
{
    /** tanh of a float through one double-precision exp: within a float ulp or two of std::tanh
        (tests/unit/FastTanhTest.cpp sweeps the range) at about half the cost of the float library call.
        The double exp keeps the cancellation in e - 1 far below a float ulp for every |x| above the
        small-argument cut, and below the cut tanh (x) rounds to x itself. */
    inline float fastTanh (float x) noexcept
    {
        // Below 2^-12 the cubic term is under half an ulp of x.
        constexpr float smallArgument = 1.0f / 4096.0f;
        // Beyond this tanh rounds to one in single precision, and exp would overflow far beyond it.
        constexpr float saturated = 20.0f;

        const auto magnitude = std::abs (x);
        if (magnitude < smallArgument)
            return x;
        if (magnitude > saturated)
            return x > 0.0f ? 1.0f : -1.0f;

        const auto e = std::exp (2.0 * (double) x);
        return (float) ((e - 1.0) / (e + 1.0));
    }
} // namespace tharnly
