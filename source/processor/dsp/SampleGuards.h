#pragma once

#include "processor/dsp/LanePair.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>

namespace tharnly
{
    /** Largest magnitude a guarded stage may pass on (+27.6 dBFS): room for drive, never runaway. */
    inline constexpr float stageCeiling = 24.0f;

    /** Largest magnitude inside the echo's loop. */
    inline constexpr float echoCeiling = 4.0f;

    /** The stage guard: a non-finite sample becomes 0 and counts one fault; the zero travels on. */
    inline float guardSample (float x, std::atomic<int>& faultCounter) noexcept
    {
        // One comparison passes the usual sample; it fails for NaN, infinities and samples past the ceiling.
        if (std::abs (x) <= stageCeiling)
            return x;
        if (! std::isfinite (x))
        {
            faultCounter.fetch_add (1, std::memory_order_relaxed);
            return 0.0f;
        }
        return juce::jlimit (-stageCeiling, stageCeiling, x);
    }

    /** The stage guard over the running lanes; a pair inside the ceiling passes with one comparison. */
    template <int lanes>
    inline LanePair guardLanes (LanePair x, std::atomic<int>& faultCounter) noexcept
    {
        if constexpr (lanes == 2)
            if (bothLanes (absLanes (x) <= stageCeiling))
                return x;
        return forEachLane<lanes> (x, [&faultCounter] (int, float sample) { return guardSample (sample, faultCounter); });
    }

    /** Clamps as std::fmin (std::fmax (x, lowest), highest) does, a NaN giving the lowest value, without
        the library calls (GCC only inlines those for finite-only math). */
    inline float clampNanToLowest (float x, float lowest, float highest) noexcept
    {
        return x > lowest ? (x < highest ? x : highest) : lowest;
    }

    /** The echo's lighter guard: non-finite to 0 without counting a fault. */
    inline float sanitiseSample (float x) noexcept
    {
        return std::isfinite (x) ? juce::jlimit (-echoCeiling, echoCeiling, x) : 0.0f;
    }

    /** sanitiseSample of each lane. */
    inline LanePair sanitiseLanes (LanePair x) noexcept
    {
        return select (finiteLanes (x), limitLanes (-echoCeiling, echoCeiling, x), LanePair {});
    }
} // namespace tharnly
