#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tharnly
{
    /** One sample of each lane of the chain, left and right side by side, as the compiler's two-lane float
        vector: arithmetic on a pair runs both lanes in one SSE instruction, and each lane gets exactly what
        the same scalar operation would give (no reassociation, no fused multiply-add). A mono block runs the
        first lane only; the second then stays unused. Elements are read and written as x[0] and x[1]. */
    using LanePair = float __attribute__ ((vector_size (2 * sizeof (float))));

    /** The result of comparing two pairs: all bits set in a lane where the comparison holds. */
    using LaneMask = std::int32_t __attribute__ ((vector_size (2 * sizeof (std::int32_t))));

    /** A whole number per lane, such as a ring index. */
    using LaneIndex = std::int32_t __attribute__ ((vector_size (2 * sizeof (std::int32_t))));

    /** Two lanes in double precision, for ring positions kept in double. */
    using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));

    inline LanePair splat (float value) noexcept { return LanePair { value, value }; }

    /** A pair from two floats stored side by side, and back. */
    inline LanePair loadLanes (const std::array<float, 2>& values) noexcept
    {
        LanePair x;
        std::memcpy (&x, values.data(), sizeof (x));
        return x;
    }

    inline void storeLanes (std::array<float, 2>& values, LanePair x) noexcept
    {
        std::memcpy (values.data(), &x, sizeof (x));
    }

    /** a where the mask is set, b elsewhere. */
    inline LanePair select (LaneMask mask, LanePair a, LanePair b) noexcept { return mask ? a : b; }

    /** Whether a comparison of pairs (of floats or doubles) holds in both lanes, or in either. */
    template <typename Mask>
    inline bool bothLanes (Mask mask) noexcept { return (mask[0] & mask[1]) != 0; }
    template <typename Mask>
    inline bool eitherLane (Mask mask) noexcept { return (mask[0] | mask[1]) != 0; }

    /** std::abs of a float, so that code written for either a float or a pair can call absLanes. */
    inline float absLanes (float x) noexcept { return std::abs (x); }

    /** std::abs of each lane: the sign bit cleared (a NaN stays NaN). */
    inline LanePair absLanes (LanePair x) noexcept
    {
        LaneMask bits;
        std::memcpy (&bits, &x, sizeof (bits));
        bits &= 0x7fffffff;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** std::isfinite lane by lane: not NaN and not infinite. */
    inline LaneMask finiteLanes (LanePair x) noexcept { return absLanes (x) <= std::numeric_limits<float>::max(); }

    /** juce::jmin (a, b) and juce::jmax (a, b) lane by lane: b < a ? b : a, and a < b ? b : a. */
    inline LanePair minLanes (LanePair a, LanePair b) noexcept { return b < a ? b : a; }
    inline LanePair maxLanes (LanePair a, LanePair b) noexcept { return a < b ? b : a; }

    /** juce::jlimit (lowest, highest, x) lane by lane: a NaN passes through as jlimit lets it. */
    inline LanePair limitLanes (float lowest, float highest, LanePair x) noexcept
    {
        return x < lowest ? splat (lowest) : (highest < x ? splat (highest) : x);
    }

    /** clampNanToLowest (SampleGuards.h) lane by lane: std::fmin (std::fmax (x, lowest), highest), a NaN
        giving the lowest value. */
    inline LanePair clampNanToLowestLanes (LanePair x, float lowest, float highest) noexcept
    {
        return x > lowest ? (x < highest ? x : splat (highest)) : splat (lowest);
    }

    /** The float forms of the pair helpers, so that a step can be written once for one lane (a float) or
        both (a pair): a comparison of floats gives a bool where one of pairs gives a mask. */
    inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
    inline LanePair select (LaneMask mask, float a, float b) noexcept { return mask ? splat (a) : splat (b); }
    inline bool bothLanes (bool condition) noexcept { return condition; }
    inline bool eitherLane (bool condition) noexcept { return condition; }
    inline bool finiteLanes (float x) noexcept { return std::isfinite (x); }
    inline float minLanes (float a, float b) noexcept { return b < a ? b : a; }
    inline float maxLanes (float a, float b) noexcept { return a < b ? b : a; }
    inline float limitLanes (float lowest, float highest, float x) noexcept
    {
        return x < lowest ? lowest : (highest < x ? highest : x);
    }

    /** For a step written once for one lane (a float) or both (a pair) over state kept in pairs: the state of
        that lane, or the whole pair. */
    template <typename Value>
    inline Value laneOf (LanePair state, size_t lane) noexcept
    {
        if constexpr (std::is_same_v<Value, float>)
            return state[lane];
        else
            return state;
    }
    inline void setLane (LanePair& state, size_t lane, float value) noexcept { state[lane] = value; }
    inline void setLane (LanePair& state, size_t, LanePair value) noexcept { state = value; }

    /** Runs a scalar step (lane, sample) over the running lanes: the first, or both for `lanes` = 2. */
    template <int lanes, typename Step>
    inline LanePair forEachLane (LanePair x, Step&& step) noexcept
    {
        static_assert (lanes == 1 || lanes == 2);
        x[0] = step (0, x[0]);
        if constexpr (lanes == 2)
            x[1] = step (1, x[1]);
        return x;
    }
} // namespace tharnly
