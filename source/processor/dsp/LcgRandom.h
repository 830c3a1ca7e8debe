#pragma once

#include "processor/dsp/LanePair.h"

#include <cstdint>

namespace tharnly
{
    /** The chain's random source: a 32-bit linear congruential generator with fixed seeds, so every
        instance fed the same input renders the same output. */
    inline std::uint32_t nextLcg (std::uint32_t& state) noexcept
    {
        // Multiplier and increment of the classic full-period 32-bit generator; wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        return state;
    }

    /** A generator state read as a signed 32-bit number scaled into -1..1. */
    inline float lcgBipolar (std::uint32_t state) noexcept
    {
        // 2^-31: one step of a signed 32-bit integer in the -1..1 range.
        constexpr float scale = 1.0f / 2147483648.0f;
        return (float) static_cast<std::int32_t> (state) * scale;
    }

    /** The top 23 bits of a state scaled into 0..1. */
    inline float lcgUnipolar (std::uint32_t state) noexcept
    {
        // 2^-23: one step of a 23-bit integer in the 0..1 range.
        constexpr float scale = 1.0f / 8388608.0f;
        return (float) (state >> 9) * scale;
    }
    /** Two generators side by side, one a lane: each steps and scales exactly as the one-lane forms. */
    using LcgPair = std::uint32_t __attribute__ ((vector_size (2 * sizeof (std::uint32_t))));

    inline LcgPair nextLcg (LcgPair& state) noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    inline LanePair lcgBipolar (LcgPair state) noexcept
    {
        constexpr float scale = 1.0f / 2147483648.0f; // as lcgBipolar's
        return __builtin_convertvector ((LaneIndex) state, LanePair) * scale;
    }

    inline LanePair lcgUnipolar (LcgPair state) noexcept
    {
        // 23 bits convert exactly as a signed number, as the one-lane form converts them unsigned.
        constexpr float scale = 1.0f / 8388608.0f; // as lcgUnipolar's
        return __builtin_convertvector ((LaneIndex) (state >> 9), LanePair) * scale;
    }
} // namespace tharnly
