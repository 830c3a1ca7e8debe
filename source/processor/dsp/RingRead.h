#pragma once

#include <cmath>

namespace tharnly
{
    /** A read position in a ring split into a whole index inside [0, length) and a fraction in [0, 1). */
    struct RingTap
    {
        int index = 0;
        float fraction = 0.0f;
    };

    /** Wraps a position into [0, length). Adding the length to a position just below 0 can round
        to exactly the length in single precision, so the wrap repeats until the position is inside. */
    template <typename Position>
    Position wrapRingPosition (Position position, int length) noexcept
    {
        const auto size = (Position) length;
        if (! std::isfinite (position))
            return Position (0);
        if (position >= size || position < Position (0))
            position = std::fmod (position, size);
        while (position < Position (0))
            position += size;
        while (position >= size)
            position -= size;
        return position;
    }

    /** The tap of a position: the fraction is taken before the index is wrapped again. */
    template <typename Position>
    RingTap ringTap (Position position, int length) noexcept
    {
        const auto wrapped = wrapRingPosition (position, length);
        const auto whole = std::floor (wrapped);
        RingTap tap;
        tap.fraction = (float) (wrapped - whole);
        tap.index = (int) whole;
        if (tap.index >= length)
            tap.index -= length;
        return tap;
    }

    /** Index of a neighbour k places from i, modulo the ring length (k may be negative). */
    inline int ringIndex (int i, int k, int length) noexcept
    {
        auto j = (i + k) % length;
        return j < 0 ? j + length : j;
    }

    /** Linear interpolation between the tap's sample and the next one (the next of the last is the first). */
    template <typename Position>
    float readRingLinear (const float* ring, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        const auto a = ring[tap.index];
        const auto b = ring[ringIndex (tap.index, 1, length)];
        return a + (b - a) * tap.fraction;
    }

    /** Four-point Catmull-Rom (third-order Hermite) interpolation through the samples at i - 1, i, i + 1
        and i + 2 of the tap, every neighbour taken modulo the ring length. */
    template <typename Position>
    float readRingCubic (const float* ring, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        const auto y0 = ring[ringIndex (tap.index, -1, length)];
        const auto y1 = ring[tap.index];
        const auto y2 = ring[ringIndex (tap.index, 1, length)];
        const auto y3 = ring[ringIndex (tap.index, 2, length)];
        const auto f = tap.fraction;

        const auto c1 = 0.5f * (y2 - y0);
        const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * f + c2) * f + c1) * f + y1;
    }
} // namespace tharnly
