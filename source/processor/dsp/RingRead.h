#pragma once

#include "processor/dsp/LanePair.h"

#include <cmath>
#include <type_traits>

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
        // One length out on either side (the usual case) wraps without fmod: for those positions fmod
        // returns the position itself or exactly the position minus the length, so the result is the same.
        if (position < Position (0) && position > -size)
            position += size;
        else if (position >= size && position < size + size)
            position -= size;
        else if (position >= size || position < Position (0))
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
        // The usual case, a position at most one length behind the writer, needs no general wrap: inside
        // [0, length) the whole part of a non-negative position is its truncation, as floor would give.
        const auto size = (Position) length;
        const auto inside = position < Position (0) ? position + size : position;
        if (inside >= Position (0) && inside < size)
        {
            RingTap tap;
            tap.index = (int) inside;
            tap.fraction = (float) (inside - (Position) tap.index);
            return tap;
        }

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
        // The usual case, a near neighbour of an index inside the ring, wraps without a division. In
        // unsigned arithmetic each range check is one comparison (a negative value becomes a huge one).
        const auto size = (unsigned) length;
        if ((unsigned) i < size && (unsigned) k + size <= 2u * size)
        {
            const auto j = i + k;
            return j >= length ? j - length : (j < 0 ? j + length : j);
        }
        auto j = (i + k) % length;
        return j < 0 ? j + length : j;
    }

    /** The index after i, for an i inside [0, length). */
    inline int nextRingIndex (int i, int length) noexcept
    {
        return i + 1 >= length ? 0 : i + 1;
    }

    /** Linear interpolation between the tap's sample and the next one (the next of the last is the first). */
    template <typename Position>
    float readRingLinear (const float* ring, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        const auto a = ring[tap.index];
        const auto b = ring[nextRingIndex (tap.index, length)];
        return a + (b - a) * tap.fraction;
    }

    /** The taps of two lanes' positions in rings of one length, both in the usual case of ringTap (at most one
        length behind the writer): the same indexes and fractions, worked out for both lanes at once. False,
        with nothing set, when either lane needs the general wrap; the caller then reads lane by lane. */
    template <typename Positions>
    bool ringTapLanes (Positions position, int length, LaneIndex& index, LanePair& fraction) noexcept
    {
        using Position = std::remove_cv_t<std::remove_reference_t<decltype (position[0])>>;
        const auto size = (Position) length;
        const auto inside = position < Position (0) ? position + size : position;
        if (! bothLanes ((inside >= Position (0)) & (inside < size)))
            return false;
        index = __builtin_convertvector (inside, LaneIndex);
        fraction = __builtin_convertvector (inside - __builtin_convertvector (index, Positions), LanePair);
        return true;
    }

    /** Four-point Catmull-Rom (third-order Hermite) curve through y0..y3, at the fraction f between y1 and y2;
        for a float or a pair of lanes. */
    template <typename Value>
    Value catmullRom (Value y0, Value y1, Value y2, Value y3, Value f) noexcept
    {
        const auto c1 = 0.5f * (y2 - y0);
        const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * f + c2) * f + c1) * f + y1;
    }

    /** Catmull-Rom interpolation through the samples at i - 1, i, i + 1 and i + 2 of the tap, every neighbour
        taken modulo the ring length. */
    template <typename Position>
    float readRingCubic (const float* ring, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        // The tap's index is inside the ring, so each neighbour wraps with one comparison.
        const auto next = nextRingIndex (tap.index, length);
        return catmullRom (ring[tap.index == 0 ? length - 1 : tap.index - 1], ring[tap.index], ring[next],
                           ring[nextRingIndex (next, length)], tap.fraction);
    }

    /** Writes each lane of a pair into its own ring (rings[0] the left, rings[1] the right) at one index. */
    template <typename Rings>
    void writeRingLanes (Rings& rings, int index, LanePair x) noexcept
    {
        rings[0][(size_t) index] = x[0];
        rings[1][(size_t) index] = x[1];
    }

    /** Two lanes' rings of one length, written in step, read at one position: the tap is worked out once and
        each lane gets what readRingLinear gives for its ring. */
    template <typename Position>
    LanePair readRingsLinear (const float* left, const float* right, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        const auto next = nextRingIndex (tap.index, length);
        const LanePair a { left[tap.index], right[tap.index] };
        const LanePair b { left[next], right[next] };
        return a + (b - a) * tap.fraction;
    }

    /** As readRingsLinear, with what readRingCubic gives for each ring. */
    template <typename Position>
    LanePair readRingsCubic (const float* left, const float* right, int length, Position position) noexcept
    {
        const auto tap = ringTap (position, length);
        const auto previous = tap.index == 0 ? length - 1 : tap.index - 1;
        const auto next = nextRingIndex (tap.index, length);
        const auto afterNext = nextRingIndex (next, length);
        return catmullRom (LanePair { left[previous], right[previous] }, LanePair { left[tap.index], right[tap.index] },
                           LanePair { left[next], right[next] }, LanePair { left[afterNext], right[afterNext] }, splat (tap.fraction));
    }
} // namespace tharnly
